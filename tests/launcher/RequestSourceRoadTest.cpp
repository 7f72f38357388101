// The source a request names ("InputSource" of its scan settings), on the shipped scanners: the
// feeder's sheets whole, front then back, with no frame to pick; the platen for any value that
// names no feeder or film; and a source the scanner lacks refused once, before any scan, with
// the run ending in failure.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

constexpr int kSourceResolution = 100;

// A request without the main window for `inputSource` at 100 dpi, its files in `folder`.
fnd::Dictionary sourceRequest(int inputSource, const fs::path& folder) {
  return fnd::Dictionary{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", 1}, {"SaveFilePath", folder.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", inputSource},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", kSourceResolution}}}}}}};
}

class RequestSourceRoad : public RequestRoad {
 protected:
  // The outward requests of the user interface, by name, while the test runs.
  void watchRequests() {
    token_ = fnd::NotificationCenter::defaultCenter().observe(
        Quirel_PostNotification::kOverrideNotification, nullptr, [this](const fnd::Notification& n) {
          if (n.userInfo) asked.push_back(n.userInfo->string(Quirel_PostNotification::kOverrideNotificationName));
        });
  }
  bool asked_(const std::string& name) const { return std::find(asked.begin(), asked.end(), name) != asked.end(); }
  // After one run: the program's state goes for the next case.
  void endCase() {
    endRun();
    texts.clear();
    asked.clear();
  }
  static std::vector<fs::path> sortedFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::vector<std::string> texts;
  std::vector<std::string> asked;

 private:
  std::optional<fnd::NotificationCenter::Token> token_;
};

// The scanner with a two-sided feeder, three sheets in it: a one-sided request saves each sheet
// whole, a two-sided one each sheet's front and then its back, each the size the main window's
// feeder sources save (the whole sheet); no frame-select dialog comes first, and the run ends
// well.
TEST_F(RequestSourceRoad, FeederRequestsSaveWholeSheetsFrontThenBack) {
  constexpr int kSheets = 3;
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAloneWithPages("Vantrel TS-500 Virtual", kSheets));
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", "Vantrel TS-500 Virtual"}});
  const unsigned sheetWidth = unsigned(model.feederWidth * kSourceResolution), sheetHeight = unsigned(model.feederHeight * kSourceResolution);
  for (const int source : {1, 2}) {
    SCOPED_TRACE(source);
    const bool twoSided = source == 2;
    const fs::path folder = testenv::freshFolder("request-feeder-" + std::to_string(source));
    collectEveryMessage(texts);
    watchRequests();
    launchWithRequest(sourceRequest(source, folder));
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
    launchWithRequest(sourceRequest(c.source, folder));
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

// "InputSource" values that name neither the feeder nor film (8, 10, 11, or none) are the
// platen: the documents found on it are offered and saved as they lie there, never a film frame.
TEST_F(RequestSourceRoad, AnyOtherSourceIsThePlaten) {
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(kVirtualRoadScanner));
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  std::vector<velmor::Scene::Area> onPlaten;
  for (const auto& d : scene.documents()) onPlaten.push_back({d.x, d.y, d.width, d.height});
  onPlaten.push_back(scene.documentsArea());
  for (const int source : {8, 10, 11, -1}) {
    SCOPED_TRACE(source);
    const fs::path folder = testenv::freshFolder("request-other-source");
    fnd::Dictionary request = sourceRequest(source, folder);
    if (source < 0) {
      fnd::Dictionary scan = request.dictionary("ScanDic");
      scan.remove("InputSource");
      request.set("ScanDic", scan);
    }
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
        return std::abs(int(saved.width) - int(a.width * kSourceResolution)) <= 2 &&
               std::abs(int(saved.height) - int(a.height * kSourceResolution)) <= 2;
      });
      EXPECT_TRUE(aDocument) << f << ": " << saved.width << " x " << saved.height << " px is no document on the platen";
    }
    EXPECT_EQ(delegate->exitStatus(), 0);
    endCase();
  }
}

}  // namespace
}  // namespace launchertest
