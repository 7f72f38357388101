// A working TIFF whose temporary folder refuses one of its writes (a disk at the edge of full: the
// large write of a row block finds no room, the small ones after it do): the picture goes on in the
// fallback from the rows the file took whole and the recent blocks, and the picture saved is the
// picture scanned, pixel for pixel the one a run without the refusal saves, status 0.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "foundation/StringFormat.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFileSteps.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// A read back held as a folder that stopped answering holds it: until the test lets it go, or a
// while far past any bound of the program (so that a run that waits for it still ends).
struct HeldRead {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  std::atomic<bool> cameBack{false};
  void hold() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(60), [&] { return open; });
    cameBack = true;
  }
  void letGo() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

class WorkingRowsReadBack : public RequestRoad {
 protected:
  struct Run {
    int tiffWrites = 0;  // the writes of the image's first working TIFF
    bool refused = false;
    bool readRefused = false;
    int status = -1;
    std::vector<SavedImage> saved;
    std::vector<std::string> names;
    std::string said;
    fs::path chosen;
  };
  // One run; the working TIFF's write `refuse` (0: none) refused once with `fault` (no room, a
  // read-only disk, a failing one), the next one let through; the first read back of its rows
  // refused with `readFault` (0: none), or, with `readHeld` given, held until it is let go.
  Run runOnce(int dpi, int refuse, int fault = ENOSPC, int readFault = 0, const std::shared_ptr<HeldRead>& readHeld = {}) {
    Run run;
    const fs::path chosen = testenv::freshFolder("rows-chosen");
    // The preferences name the temporary folder: it may be given up for the fallback.
    writePreferencesNamingTemporaryFolder(chosen);
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1));
    const fs::path folder = testenv::freshFolder("rows-saved");
    std::atomic<int> writes{0};
    std::atomic<bool> refused{false};
    std::atomic<bool> readRefused{false};
    fnd::WorkingFileSteps::setWatcher([&, readHeld](std::uint64_t, fnd::WorkingFileSteps::Kind kind, const std::string& path) {
      if (kind == fnd::WorkingFileSteps::Kind::Read && readHeld && !readRefused.exchange(true)) {
        // Nothing of the run is touched from here: the read may outlive it.
        readHeld->hold();
        return 0;
      }
      if (kind == fnd::WorkingFileSteps::Kind::Read) return readFault != 0 && !readRefused.exchange(true) ? readFault : 0;
      // The first working TIFF only: once given up, the one in the fallback takes every write.
      if (kind != fnd::WorkingFileSteps::Kind::Write || refused || path.find("PVTO_tmpTF") == std::string::npos ||
          path.rfind(chosen.string(), 0) != 0)
        return 0;
      if (++writes != refuse) return 0;
      refused = true;
      return fault;
    });
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    {
      ErrorOutput errors;
      launchWithRequest(uiLessRequestSavingAs(0, 1, folder, dpi));  // one sheet, as JPEG
      EXPECT_TRUE(runUntil([&] { return kit::Application::shared().isTerminated() && !delegate->isTransferring(); }, 2400))
          << "the program ended";
      run.said = errors.text();
    }
    fnd::WorkingFileSteps::setWatcher({});
    for (const std::string& text : texts) run.said += text + "\n";
    run.tiffWrites = writes.load();
    run.refused = refused.load();
    run.readRefused = readRefused.load();
    run.status = delegate->exitStatus();
    for (const auto& e : fs::directory_iterator(folder)) {
      run.saved.push_back(readSavedImage(e.path()));
      run.names.push_back(e.path().filename().string());
    }
    run.chosen = chosen;
    endRun();
    fnd::RunTempFolder::remove();
    return run;
  }
};

// The first row where two pictures differ, or -1.
int firstRowApart(const SavedImage& a, const SavedImage& b) {
  for (std::size_t y = 0; y < a.height; ++y) {
    const auto row = a.pixels.begin() + std::ptrdiff_t(y * a.bytesPerRow);
    if (!std::equal(row, row + std::ptrdiff_t(a.bytesPerRow), b.pixels.begin() + std::ptrdiff_t(y * b.bytesPerRow)))
      return int(y);
  }
  return -1;
}

TEST_F(WorkingRowsReadBack, ARefusedRowBlockCostsNoRowOfThePicture) {
  struct Case {
    int dpi;
    int fault;
  };
  for (const Case c : {Case{150, ENOSPC}, Case{300, ENOSPC}, Case{150, EROFS}, Case{150, EIO}}) {
    const int dpi = c.dpi;
    SCOPED_TRACE(std::to_string(dpi) + " dpi, " + std::strerror(c.fault));
    const Run clean = runOnce(dpi, 0);
    ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.said;
    ASSERT_EQ(clean.saved.size(), 1u) << clean.said;
    ASSERT_TRUE(clean.saved[0].ok);
    ASSERT_GE(clean.tiffWrites, 3) << "the working TIFF is written in several blocks";
    // The first block, the second, one in the middle, the last.
    for (const int refuse : {1, 2, clean.tiffWrites / 2 + 1, clean.tiffWrites}) {
      SCOPED_TRACE("write " + std::to_string(refuse) + " of " + std::to_string(clean.tiffWrites) + " refused");
      const Run run = runOnce(dpi, refuse, c.fault);
      ASSERT_TRUE(run.refused) << "the write was reached";
      EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitSaved) << run.said;
      ASSERT_EQ(run.saved.size(), 1u) << run.said;
      const SavedImage& picture = run.saved[0];
      ASSERT_TRUE(picture.ok);
      ASSERT_EQ(picture.width, clean.saved[0].width);
      ASSERT_EQ(picture.height, clean.saved[0].height);
      ASSERT_EQ(picture.bytesPerRow, clean.saved[0].bytesPerRow);
      EXPECT_EQ(firstRowApart(picture, clean.saved[0]), -1) << "the picture saved is the one scanned";
    }
  }
}

// The rows the working TIFF took whole cannot be read back (its disk fails as they are read): the
// picture is lost, said as a read back that failed in the folder it was written to, with the
// read's own cause, never as a fallback that refused it too; status 1.
TEST_F(WorkingRowsReadBack, ARowReadBackThatFailsIsSaidAsSuch) {
  const Run clean = runOnce(150, 0);
  ASSERT_EQ(clean.names.size(), 1u) << clean.said;
  // A block in the middle: those before it are on the disk, to be read back.
  const Run run = runOnce(150, clean.tiffWrites / 2 + 1, ENOSPC, EIO);
  ASSERT_TRUE(run.refused) << "the write was reached";
  ASSERT_TRUE(run.readRefused) << "the rows were read back";
  EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitFailed) << run.said;
  EXPECT_TRUE(run.saved.empty()) << run.said;
  const std::string expected = fnd::formatString(
      fnd::Bundle::main().localizedString("PVTO_ERROR_TEMP_READ_BACK", "", "PictavoTrivo"),
      {clean.names[0], run.chosen.string(), fnd::RunTempFolder::reasonText(EIO),
       fnd::RunTempFolder::adviceText(EIO, run.chosen.string())});
  EXPECT_EQ(occurrences(run.said, expected), 1u) << run.said;
  EXPECT_EQ(run.said.find("nor to its fallback"), std::string::npos) << run.said;
}

// The rows the working TIFF took whole are held as they are read back (its folder, on a share,
// stopped answering once it had refused the write): the read is given up at the save's bound and
// left to the system, the run ends, and the picture is named once, lost with the folder it was
// written to and that cause; status 1.
TEST_F(WorkingRowsReadBack, ARowReadBackHeldPastTheBoundIsGivenUpAndSaidOnce) {
  const Run clean = runOnce(150, 0);
  ASSERT_EQ(clean.names.size(), 1u) << clean.said;
  const testenv::ScopedEnv bound("TRIVOLAN_FLUSH_BOUND_SECONDS", "5");
  const auto held = std::make_shared<HeldRead>();
  const Run run = runOnce(150, clean.tiffWrites / 2 + 1, ENOSPC, 0, held);
  const bool cameBack = held->cameBack.load();
  held->letGo();
  ASSERT_TRUE(run.refused) << "the write was reached";
  ASSERT_TRUE(run.readRefused) << "the rows were read back";
  EXPECT_FALSE(cameBack) << "the run waited for the held read";
  EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitFailed) << run.said;
  EXPECT_TRUE(run.saved.empty()) << run.said;
  const std::string cause = fnd::Bundle::main().localizedString("PVTO_CAUSE_STOPPED_ANSWERING", "", "PictavoTrivo");
  const std::string expected = fnd::formatString(
      fnd::Bundle::main().localizedString("PVTO_ERROR_TEMP_READ_BACK", "", "PictavoTrivo"),
      {clean.names[0], run.chosen.string(), cause, fnd::RunTempFolder::adviceForReason(cause, run.chosen.string())});
  EXPECT_EQ(occurrences(run.said, expected), 1u) << run.said;
  EXPECT_EQ(occurrences(run.said, clean.names[0]), 1u) << run.said;
}

}  // namespace
}  // namespace launchertest
