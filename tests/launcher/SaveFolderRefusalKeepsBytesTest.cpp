// A save folder that refuses a JPEG's final file (the open of its partial file, a write, its flush;
// once, or for good; full, read-only, an input/output error) while the picture's complete bytes lie
// in the run's working folder: those bytes are never removed with that folder. Either the save
// gets past the refusal and the picture is on its name (status 0), or its bytes are kept under a
// visible name outside the working folder, pixel for pixel the picture a clean run saves, and said
// with the picture, the folder, the cause and where they are (status 1). A folder that refuses every
// name leaves the picture whole under its hidden name: a copy is kept in sight the same way.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "BasicModeRoadSupport.h"
#include "ErrorOutput.h"
#include "RequestRoadSupport.h"
#include "SavedPixels.h"
#include "TestEnvironment.h"
#include "TransferTestSupport.h"
#include "capture/Constants.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFileSteps.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using Kind = fnd::WorkingFileSteps::Kind;

struct SaveRefusal {
  const char* name;
  Kind kind;     // the step of the final file refused: its open, a write, its flush
  bool forGood;  // every later step of that kind in the save folder too
};

void PrintTo(const SaveRefusal& c, std::ostream* os) { *os << c.name; }

class SaveFolderRefusalKeepsBytes : public RequestSourceRoad, public testing::WithParamInterface<SaveRefusal> {
 protected:
  struct Run {
    int status = -1;
    std::string said;
    std::vector<fs::path> pictures;  // visible files in the save folder
    std::vector<fs::path> kept;      // visible files kept in the temporary folder (moved aside)
    std::vector<std::string> keptSaid;  // where the run kept them
    fs::path folder;
    bool refused = false;
  };

  // One JPEG request at 50 dpi; `fault` (none when 0) refuses the step of `c`.
  Run runOnce(const SaveRefusal& c, int fault) {
    Run run;
    run.folder = testenv::freshFolder("refused-save");
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable,
                                     roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1)));
    std::mutex mutex;
    bool refusing = false;
    const std::string folder = run.folder.lexically_normal().string();
    fnd::WorkingFileSteps::setWatcher(
        [&](std::uint64_t, Kind kind, const std::string& path) {
          std::lock_guard lock(mutex);
          if (fault == 0 || kind != c.kind || fs::path(path).parent_path().lexically_normal().string() != folder) return 0;
          // The final file's own steps: a probe of the folder is no picture's.
          if (fs::path(path).filename().string().find(".jpg") == std::string::npos) return 0;
          if (refusing && !c.forGood) return 0;
          refusing = true;
          run.refused = true;
          return fault;
        },
        folder);
    texts.clear();
    collectEveryMessage(texts);
    const EndAndSaid ran = runRequestToItsEnd(uiLessRequestSavingAs(0, 1, run.folder, 50));
    EXPECT_TRUE(ran.ended) << "the program ended";
    run.said = ran.said;
    fnd::WorkingFileSteps::setWatcher({});
    for (const std::string& text : texts) run.said += text + "\n";
    run.status = delegate->exitStatus();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(run.folder, ec))
      if (e.path().filename().string().rfind('.', 0) != 0) run.pictures.push_back(e.path());
    run.kept = picturesKeptAside();
    endRun();
    fnd::RunTempFolder::remove();
    // What this run kept is looked at where it is said to be; the next run finds none of it.
    for (const fs::path& kept : run.kept) {
      run.keptSaid.push_back(kept.string());
      fs::rename(kept, run.folder.parent_path() / ("kept-" + kept.filename().string()), ec);
    }
    for (fs::path& kept : run.kept) kept = run.folder.parent_path() / ("kept-" + kept.filename().string());
    return run;
  }
};

TEST_P(SaveFolderRefusalKeepsBytes, ThePictureIsSavedOrItsBytesKeptVisiblyAndNamed) {
  const SaveRefusal& c = GetParam();
  const Run clean = runOnce(c, 0);
  ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.said;
  ASSERT_EQ(clean.pictures.size(), 1u) << clean.said;
  const std::string picture = clean.pictures[0].filename().string();
  const SavedPixels scanned = savedPixels(clean.pictures[0]);
  ASSERT_TRUE(scanned.ok) << scanned.why;
  for (const int fault : {ENOSPC, EROFS, EIO}) {
    SCOPED_TRACE(std::strerror(fault));
    const Run run = runOnce(c, fault);
    ASSERT_TRUE(run.refused) << "the step was never reached";
    if (run.status == Zorvik_AppDelegate::kExitSaved) {
      // The save got past a refusal once: the picture is on its name, nothing kept aside.
      EXPECT_FALSE(c.forGood) << "saved in a folder that refuses for good\n" << run.said;
      ASSERT_EQ(run.pictures.size(), 1u) << run.said;
      EXPECT_EQ(pixelDifference(savedPixels(run.pictures[0]), scanned), "");
      EXPECT_TRUE(run.kept.empty()) << run.said;
      continue;
    }
    EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitFailed) << "(-1: it did not end)\n" << run.said;
    EXPECT_TRUE(run.pictures.empty()) << run.said;
    // Kept, visible, outside the run's working folder, the picture the scan made.
    ASSERT_EQ(run.kept.size(), 1u) << "the picture's bytes were removed\n" << run.said;
    EXPECT_EQ(pixelDifference(savedPixels(run.kept[0]), scanned), "") << run.kept[0];
    // Said with the picture, its folder, the cause and where its bytes are.
    EXPECT_GE(occurrences(run.said, "“" + picture + "”"), 1u) << run.said;
    EXPECT_GE(occurrences(run.said, "“" + run.folder.string() + "”"), 1u) << run.said;
    EXPECT_GE(occurrences(run.said, std::strerror(fault)), 1u) << run.said;
    EXPECT_EQ(occurrences(run.said, "“" + run.keptSaid[0] + "”"), 1u) << run.said;
  }
}

INSTANTIATE_TEST_SUITE_P(FinalFile, SaveFolderRefusalKeepsBytes,
                         testing::Values(SaveRefusal{"OpenOnce", Kind::Open, false},
                                         SaveRefusal{"OpenForGood", Kind::Open, true},
                                         SaveRefusal{"WriteOnce", Kind::Write, false},
                                         SaveRefusal{"WriteForGood", Kind::Write, true},
                                         SaveRefusal{"FlushOnce", Kind::Flush, false},
                                         SaveRefusal{"FlushForGood", Kind::Flush, true},
                                         // Every name refused, its hidden one's too: the picture,
                                         // whole under its hidden name, is copied into sight.
                                         SaveRefusal{"RenameForGood", Kind::Rename, true}),
                         [](const testing::TestParamInfo<SaveRefusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
