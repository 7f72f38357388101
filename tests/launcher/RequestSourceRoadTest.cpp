// The source a request names ("InputSource" of its scan settings), on the shipped scanners: the
// feeder's sheets whole, front then back, with no frame to pick; the platen for any value that
// names no feeder or film; and a source the scanner lacks refused once, before any scan, with
// the run ending in failure.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "capture/Constants.h"
#include "RequestRoadSupport.h"
#include "foundation/Bundle.h"
#include "foundation/StringFormat.h"
#include "kit/Application.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/Scene.h"
#include "ui/base/PostNotification.h"
#include "ui/windows/MessageBoxWindow.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// The scanner with a two-sided feeder, three sheets in it: a one-sided request saves each sheet
// whole, a two-sided one each sheet's front and then its back, each the size the main window's
// feeder sources save (the whole sheet); no frame-select dialog comes first, and the run ends
// well.
TEST_F(RequestSourceRoad, FeederRequestsSaveWholeSheetsFrontThenBack) {
  constexpr int kSheets = 3;
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAloneWithPages("Vantrel TS-500 Virtual", kSheets));
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", "Vantrel TS-500 Virtual"}});
  const unsigned sheetWidth = unsigned(model.feederWidth * kUiLessResolution), sheetHeight = unsigned(model.feederHeight * kUiLessResolution);
  for (const int source : {1, 2}) {
    SCOPED_TRACE(source);
    const bool twoSided = source == 2;
    const fs::path folder = testenv::freshFolder("request-feeder-" + std::to_string(source));
    collectEveryMessage(texts);
    watchRequests();
    launchWithRequest(uiLessRequest(source, folder));
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "saved, ended";
    EXPECT_FALSE(asked_("Preview_Scan")) << "no preview of the feeder";
    EXPECT_TRUE(asked_("UILessMode_Scan"));
    EXPECT_EQ(texts, std::vector<std::string>{}) << "no box on the way";
    const std::vector<fs::path> files = sortedFiles(folder);
    ASSERT_EQ(files.size(), std::size_t(kSheets) * (twoSided ? 2 : 1));
    std::vector<SavedImage> saved;
    for (const fs::path& f : files) {
      SCOPED_TRACE(f.filename().string());
      saved.push_back(readSavedImage(f));
      ASSERT_TRUE(saved.back().ok);
      EXPECT_EQ(saved.back().width, sheetWidth) << "the whole sheet";
      EXPECT_EQ(saved.back().height, sheetHeight) << "the whole sheet";
    }
    // The sides by their pixels: a back has the grey ramp where a front has text.
    for (std::size_t i = 0; i < saved.size(); ++i) {
      SCOPED_TRACE(files[i].filename().string());
      if (twoSided && i % 2 == 1) {
        EXPECT_GT(savedImageDifference(saved[i - 1], saved[i]), 5.0) << "the back is its front again";
        EXPECT_GT(savedImageRampRise(saved[i]), 80.0) << "not a back";
      } else {
        EXPECT_LT(std::abs(savedImageRampRise(saved[i])), 40.0) << "not a front";
      }
    }
    EXPECT_EQ(delegate->exitStatus(), 0);
    endCase();
  }
}

// A source the scanner lacks: the feeder (either side) on the scanner without one, both sides
// on a feeder that reads one, film on a scanner without a film holder. One message names the
// source and the scanner; nothing is previewed or scanned; the run ends and says it failed.
TEST_F(RequestSourceRoad, ASourceTheScannerLacksIsRefusedOnceBeforeAnyScan) {
  struct Case {
    const char* what;
    const char* scanner;
    const char* key;  // of the scanner's model, changed from the shipped file; none: as shipped
    fnd::Value value;
    int source;
    const char* sourceWords;
  };
  const Case cases[] = {
      {"the feeder, on a scanner without one", "Vantrel TS-800 Virtual", nullptr, {}, 1, "UILESS_SOURCE_FEEDER"},
      {"both sides, on a scanner without a feeder", "Vantrel TS-800 Virtual", nullptr, {}, 2, "UILESS_SOURCE_FEEDER"},
      {"both sides, on a one-sided feeder", "Vantrel TS-500 Virtual", "FeederTwoSided", fnd::Value(false), 2,
       "UILESS_SOURCE_BOTH_SIDES"},
      {"film, on a scanner without a film holder", "Vantrel TS-800 Virtual", "FilmFrames", fnd::Value(0), 4,
       "UILESS_SOURCE_FILM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable,
                                     c.key ? roadScannerAloneWith(c.scanner, "Model", c.key, c.value) : roadScannerAlone(c.scanner));
    const fs::path folder = testenv::freshFolder("request-lacking");
    collectEveryMessage(texts);
    watchRequests();
    launchWithRequest(uiLessRequest(c.source, folder));
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated(); }, 1200)) << "the program ended";
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    const std::string words = fnd::Bundle::main().localizedString(c.sourceWords, "", "UserInterface");
    EXPECT_NE(words, c.sourceWords) << "the words are in the string table";
    EXPECT_NE(texts[0].find(words), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(c.scanner), std::string::npos) << "names this scanner: " << texts[0];
    EXPECT_FALSE(asked_("Preview_Scan")) << "nothing previewed";
    EXPECT_FALSE(asked_("UILessMode_Scan")) << "nothing scanned";
    EXPECT_EQ(filesIn(folder), 0u);
    EXPECT_NE(delegate->exitStatus(), 0);
    endCase();
  }
}

// "InputSource" values that name neither the feeder nor film (8, 10, 11, -1, values past 32 bits
// whose low bits read 1 or 2, or none) are the platen, on both scanners and for every reader:
// the documents found on it are offered and saved as they lie there, and every request sent to
// the scan module names the platen, never the feeder or a film frame.
TEST_F(RequestSourceRoad, AnyOtherSourceIsThePlaten) {
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  std::vector<velmor::Scene::Area> onPlaten;
  for (const auto& d : scene.documents()) onPlaten.push_back({d.x, d.y, d.width, d.height});
  onPlaten.push_back(scene.documentsArea());
  const struct {
    const char* scanner;
    std::optional<long long> source;  // none: the key is missing
  } cases[] = {{kVirtualRoadScanner, 8},
               {kVirtualRoadScanner, 10},
               {kVirtualRoadScanner, 11},
               {kVirtualRoadScanner, std::nullopt},
               {"Vantrel TS-800 Virtual", 4294967297LL},
               {"Vantrel TS-500 Virtual", 4294967298LL},
               {"Vantrel TS-500 Virtual", -1},
               {"Vantrel TS-800 Virtual", -4294967295LL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scanner) + ", " + (c.source ? std::to_string(*c.source) : "none"));
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(c.scanner));
    const fs::path folder = testenv::freshFolder("request-other-source");
    fnd::Dictionary request = uiLessRequest(fnd::Value(c.source.value_or(0)), folder);
    if (!c.source) {
      fnd::Dictionary scan = request.dictionary("ScanDic");
      scan.remove("InputSource");
      request.set("ScanDic", scan);
    }
    watchRequests();
    launchWithRequest(request);
    ASSERT_TRUE(scanTheOfferedFrames([&] {
      EXPECT_TRUE(controller()->getUILessMode()->isPlatenRequest());
      for (const auto& t : controller()->getUILessMode()->getThumbnailList()) t->setChecked(true);
    })) << "the documents found are offered";
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "saved, ended";
    const std::vector<fs::path> files = sortedFiles(folder);
    ASSERT_EQ(files.size(), onPlaten.size()) << "each document, and the area round them all";
    for (const fs::path& f : files) {
      const SavedImage saved = readSavedImage(f);
      ASSERT_TRUE(saved.ok) << f;
      const bool aDocument = std::any_of(onPlaten.begin(), onPlaten.end(), [&](const velmor::Scene::Area& a) {
        return std::abs(int(saved.width) - int(a.width * kUiLessResolution)) <= 2 &&
               std::abs(int(saved.height) - int(a.height * kUiLessResolution)) <= 2;
      });
      EXPECT_TRUE(aDocument) << f << ": " << saved.width << " x " << saved.height << " px is no document on the platen";
    }
    const std::vector<long long> sources = sourcesSent();
    EXPECT_EQ(sources.size(), 2u) << "one preview, one scan";
    EXPECT_EQ(std::count(sources.begin(), sources.end(), 0LL), std::ptrdiff_t(sources.size())) << "each names the platen";
    EXPECT_EQ(delegate->exitStatus(), 0);
    endCase();
  }
}

}  // namespace
}  // namespace launchertest
