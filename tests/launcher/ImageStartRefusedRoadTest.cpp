// A feeder request whose working folder refuses a step of an image's start (the look whether the
// folder takes the working TIFF, its open, its first write), once or for good: met as a refused
// write is, the folder given up for the fallback and the image made there, so that every sheet is
// saved with the pixels of a clean run and the folder given up is said once; where the fallback
// refuses too, the sheet is named lost and the sheets never scanned said so. Beside it, the same
// road losing one sheet to its save folder names that sheet, the sheets after it keeping their own
// numbers; and a final pass whose working folder turns read-only after its picture is placed runs
// once.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ErrorOutput.h"
#include "RequestRoadSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"
#include "foundation/WorkingFileSteps.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using Step = fnd::WorkingFileSteps::Kind;

constexpr int kSheets = 3;

// What the user hears of the folder given up: which, why, the folder used instead, and what would
// let it be used at the next start.
std::string givenUpAtStartText(const fs::path& given, int why) {
  return fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
                           {given.string(), fnd::RunTempFolder::reasonText(why), fnd::Paths::configDir() + "/temp",
                            fnd::RunTempFolder::nextStartAdviceText(why, given.string())});
}

std::string bareLossText() { return fnd::Bundle::main().localizedString("IDS_ERROR_08", "", "Message"); }

// The sheet's working TIFF, as every step on it names it (its own name, or its hidden sibling's).
std::string workingTiffOf(int sheet) { return fnd::stringWithFormat("PVTO_tmpTF%03d.TIF", sheet - 1); }

class ImageStartRefused : public RequestRoad {
 protected:
  struct Case {
    const char* what;
    Step kind;
    int sheet;
    int fault;
    bool lasting;
  };
  void everySheetSavedDespite(const std::vector<Case>& cases);
  struct Run {
    int status = -1;
    std::string said;  // the error output and every message
    std::map<std::string, std::vector<std::uint8_t>> pictures;  // by name, decoded
    std::vector<std::string> names;
    fs::path chosen;
    bool refused = false;  // the step asked for was reached
  };
  // The preferences name a temporary folder of the test's own; its fallback is "temp" in the
  // settings folder.
  fs::path chooseTheTemporaryFolder() {
    const fs::path chosen = testenv::freshFolder("start-chosen");
    fs::create_directories(fs::path(fnd::Paths::configDir()) / "temp");
    writePreferencesNamingTemporaryFolder(chosen);
    return chosen;
  }
  // One run of the feeder request; `beforeLaunch` may set the save module's passes.
  Run runRequest(const fs::path& chosen, const std::function<void()>& beforeLaunch = {}) {
    Run run;
    run.chosen = chosen;
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable,
                                     roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", kSheets)));
    const fs::path folder = testenv::freshFolder("start-saved");
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    {
      ErrorOutput errors;
      delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
      // A feeder request at 100 dpi (three blocks a sheet), saved as JPEG.
      delegate->setRequest(uiLessRequestSavingAs(0, 1, folder));
      if (beforeLaunch) beforeLaunch();
      kit::Application::shared().setDelegate(delegate.get());
      launch();
      const bool ended = runUntil([&] { return kit::Application::shared().isTerminated() && !delegate->isTransferring(); }, 2400);
      run.said = errors.text();
      EXPECT_TRUE(ended) << "the program ended";
    }
    for (const std::string& text : texts) run.said += text + "\n";
    run.status = delegate->exitStatus();
    for (const auto& e : fs::directory_iterator(folder)) run.names.push_back(e.path().filename().string());
    std::sort(run.names.begin(), run.names.end());
    for (const std::string& name : run.names) {
      const SavedImage saved = readSavedImage(folder / name);
      EXPECT_TRUE(saved.ok) << name;
      run.pictures[name] = saved.pixels;
    }
    endRun();
    fnd::RunTempFolder::remove();
    return run;
  }
  // The run with the step `kind` of sheet `sheet`'s working TIFF refused with `fault`: its first
  // such step only, or, `lasting`, every step in the chosen folder from then on.
  Run runRefusing(Step kind, int sheet, int fault, bool lasting) {
    const fs::path chosen = chooseTheTemporaryFolder();
    std::atomic<bool> refusing{false};
    std::atomic<bool> reached{false};
    fnd::WorkingFileSteps::setWatcher([&, chosen](std::uint64_t, Step step, const std::string& path) {
      if (refusing) return path.rfind(chosen.string(), 0) == 0 ? fault : 0;
      if (reached || step != kind || path.find(workingTiffOf(sheet)) == std::string::npos) return 0;
      reached = true;
      if (lasting) refusing = true;
      return fault;
    });
    Run run = runRequest(chosen);
    fnd::WorkingFileSteps::setWatcher({});
    run.refused = reached.load();
    return run;
  }
};

// Every sheet saved, pixel for pixel as in a clean run, the folder given up said once, for each
// of `cases`.
void ImageStartRefused::everySheetSavedDespite(const std::vector<Case>& cases) {
  const Run clean = runRequest(chooseTheTemporaryFolder());
  ASSERT_EQ(clean.names.size(), std::size_t(kSheets)) << clean.said;
  ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.said;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Run run = runRefusing(c.kind, c.sheet, c.fault, c.lasting);
    ASSERT_TRUE(run.refused) << "the step was reached";
    EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitSaved) << run.said;
    // Pixel for pixel the pictures of the clean run, under the same numbers.
    ASSERT_EQ(run.names, clean.names) << run.said;
    for (const auto& [name, pixels] : clean.pictures) EXPECT_TRUE(run.pictures.at(name) == pixels) << name;
    // The folder given up is said once, and nothing else.
    EXPECT_EQ(occurrences(run.said, givenUpAtStartText(run.chosen, c.fault)), 1u) << run.said;
    EXPECT_EQ(occurrences(run.said, std::strerror(c.fault)), 1u) << run.said;
    EXPECT_EQ(occurrences(run.said, bareLossText()), 0u) << run.said;
  }
}

TEST_F(ImageStartRefused, ARefusedLookOrOpenAtAnImagesStartGoesOnInTheFallbackAndSavesEverySheet) {
  everySheetSavedDespite({
      {"the first sheet's probe, once", Step::Probe, 1, ENOSPC, false},
      {"the second sheet's probe, once", Step::Probe, 2, ENOSPC, false},
      {"the second sheet's probe, for good", Step::Probe, 2, EROFS, true},
      {"the first sheet's open, once", Step::Open, 1, ENOSPC, false},
      {"the third sheet's open, once", Step::Open, 3, EROFS, false},
      {"the second sheet's open, for good", Step::Open, 2, ENOSPC, true},
  });
}

// The working TIFF's first strip refused: nothing of the picture is on the disk, every row comes
// from the blocks kept.
TEST_F(ImageStartRefused, ARefusedFirstWriteGoesOnInTheFallbackAndSavesEverySheet) {
  everySheetSavedDespite({
      {"the second sheet's first write, once", Step::Write, 2, ENOSPC, false},
      {"the first sheet's first write, for good", Step::Write, 1, EROFS, true},
  });
}

// The second sheet's working TIFF is refused in the chosen folder and, from then on, in the
// fallback too: that sheet is lost, the one before saved, and the batch stops there, since no
// folder takes a later sheet's working files either. One message names the sheet lost, the folder
// and why; the third sheet, never scanned, is said to be so and never named as lost; status 1.
TEST_F(ImageStartRefused, ASheetTheFallbackRefusesTooIsNamedAndTheSheetsAfterItSaidNotScanned) {
  const fs::path chosen = chooseTheTemporaryFolder();
  const std::string fallback = (fs::path(fnd::Paths::configDir()) / "temp").string();
  std::atomic<bool> refusing{false};
  fnd::WorkingFileSteps::setWatcher([&](std::uint64_t, Step step, const std::string& path) {
    if (step == Step::Open && path.find(workingTiffOf(2)) != std::string::npos) refusing = true;
    return refusing && (path.rfind(chosen.string(), 0) == 0 || path.rfind(fallback, 0) == 0) ? EROFS : 0;
  });
  const Run run = runRequest(chosen);
  fnd::WorkingFileSteps::setWatcher({});
  ASSERT_TRUE(refusing.load());
  ASSERT_EQ(run.names.size(), 1u) << run.said;
  const std::string stem = run.names[0].substr(0, run.names[0].size() - 8);
  EXPECT_EQ(run.names[0], stem + "0001.jpg");
  EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitFailed) << run.said;
  const auto text = [](const char* key, const fnd::Array& values) {
    return fnd::formatString(fnd::Bundle::main().localizedString(key, "", "PictavoTrivo"), values);
  };
  // (Up to the advice, which is the folder's message's own.)
  std::string lost =
      text("PVTO_ERROR_TEMP_LOST", {stem + "0002.jpg", chosen.string(), fnd::RunTempFolder::reasonText(EROFS), ""});
  lost.pop_back();
  EXPECT_EQ(occurrences(run.said, lost), 1u) << lost << "\n" << run.said;
  EXPECT_EQ(occurrences(run.said, text("PVTO_ERROR_REST_NOT_SCANNED", {stem + "0002.jpg"})), 1u) << run.said;
  // Named in the lost message and as the sheet the scan stopped after: nowhere else.
  EXPECT_EQ(occurrences(run.said, stem + "0002.jpg"), 2u) << run.said;
  EXPECT_EQ(occurrences(run.said, stem + "0003.jpg"), 0u) << run.said;
  EXPECT_EQ(occurrences(run.said, bareLossText()), 0u) << run.said;
}

TEST_F(ImageStartRefused, ASheetLostToTheSaveFolderIsNamedOnceAndTheNextKeepsItsNumber) {
  int pass = 0;
  const Run run = runRequest(chooseTheTemporaryFolder(), [&] {
    // The second sheet's final pass finds its save folder full; the others are saved.
    delegate->saveModule().SetFilePasses(
        &SaveModuleCore::RunConversionPass,
        [&](ImageToImageXform& writer, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image,
            const ISM_OPTION_INFO* option) -> CMResult {
          if (++pass == 2) return CM_ERR_DISK_FULL;
          return SaveModuleCore::RunExifJpegPass(writer, xform, image, option);
        });
  });
  ASSERT_EQ(run.names.size(), 2u) << run.said;
  const std::string first = run.names[0];
  ASSERT_GE(first.size(), 8u);
  const std::string stem = first.substr(0, first.size() - 8);  // "sheet_YYYYMMDD_"
  EXPECT_EQ(run.names, (std::vector<std::string>{stem + "0001.jpg", stem + "0003.jpg"}));
  EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitFailed) << run.said;
  // One message: the sheet, its folder and why.
  EXPECT_EQ(occurrences(run.said, stem + "0002.jpg"), 1u) << run.said;
  EXPECT_EQ(occurrences(run.said, std::strerror(ENOSPC)), 1u) << run.said;
  EXPECT_EQ(occurrences(run.said, bareLossText()), 0u) << run.said;
}

TEST_F(ImageStartRefused, AFinalPassWhoseWorkingFolderTurnsReadOnlyAfterItsPictureRunsOnce) {
  const fs::path chosen = chooseTheTemporaryFolder();
  {
    testenv::ReadOnlyOver probe;
    probe.put(testenv::freshFolder("start-mount-probe"));
    if (!probe.mounted) GTEST_SKIP() << "no read-only mount can be made here: " << std::strerror(errno);
  }
  testenv::ReadOnlyOver readOnly;
  std::atomic<int> passes{0};
  const Run run = runRequest(chosen, [&] {
    // Once the first sheet's picture is placed, before its working file is removed, the chosen
    // folder turns read-only: the file stays (kept aside through the pass and put back, as the
    // removal at the pass's end found the folder read-only).
    delegate->saveModule().SetFilePasses(
        &SaveModuleCore::RunConversionPass,
        [&](ImageToImageXform& writer, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image,
            const ISM_OPTION_INFO* option) -> CMResult {
          const bool first = ++passes == 1;
          const fs::path input = *image->GetInputPath();
          const fs::path aside = testenv::freshFolder("start-aside") / "input";
          if (first) fs::copy_file(input, aside);
          const CMResult rc = SaveModuleCore::RunExifJpegPass(writer, xform, image, option);
          if (first && rc == CM_OK) {
            fs::copy_file(aside, input, fs::copy_options::overwrite_existing);
            readOnly.put(chosen);
          }
          return rc;
        });
  });
  ASSERT_TRUE(readOnly.mounted);
  // Each sheet's final pass ran once: one picture each, under its own number.
  EXPECT_EQ(passes.load(), kSheets);
  ASSERT_EQ(run.names.size(), std::size_t(kSheets)) << run.said;
  for (int sheet = 1; sheet <= kSheets; ++sheet)
    EXPECT_NE(run.names[std::size_t(sheet - 1)].find(fnd::stringWithFormat("_%04d.jpg", sheet)), std::string::npos);
  EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitSaved) << run.said;
}

}  // namespace
}  // namespace launchertest
