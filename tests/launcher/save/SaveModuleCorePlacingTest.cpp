// A TIFF written straight into its final file with its flush and placing left to a worker
// (SetPlacesOnWorkers): its close returns once every byte is in, whatever the disk does with the
// flush; the picture takes its name, and counts as finished, once its worker has placed it; a
// picture whose every name the folder refuses is kept whole under its working name, and said; a
// picture written whole is never deleted for an error recorded elsewhere.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "SaveModuleCoreDriver.h"
#include "foundation/NoReplaceRename.h"

using namespace savecoretest;

namespace {

struct WriterCase {
  const char* name;
  std::uint32_t writerFormat;
  std::uint32_t outFormat;
  // The driver's options that write with this writer.
  Options options() const {
    Options o;
    o.writerFormat = writerFormat;
    o.outFormat = outFormat;
    return o;
  }
};
const WriterCase kWriters[] = {{"image writer", SM_FORMAT_TIFF, SM_FORMAT_TIFF},
                               {"strip writer", SM_FORMAT_LARGE_TIFF, SM_FORMAT_LARGE_TIFF}};

// The hidden files in a folder: a picture's working file left behind.
std::vector<std::string> hiddenIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind('.', 0) == 0) found.push_back(e.path().filename().string());
  return found;
}

// Holds every flush of a file in `folder` until released (bounded: a minute).
struct FlushHold {
  explicit FlushHold(const fs::path& folder) {
    imageio::setSyncWatcher([this, folder](const char* step, const std::string& path) {
      if (std::string(step) != "flushing" || fs::path(path).parent_path() != folder) return;
      std::unique_lock lock(mutex);
      held = true;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::minutes(1), [this] { return released; });
    });
  }
  ~FlushHold() {
    release();
    imageio::setSyncWatcher({});
  }
  bool waitHeld() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [this] { return held; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool released = false;
};

TEST(SaveModuleCorePlacing, TheCloseReturnsWhileTheFlushIsHeldAndTheWorkerPlacesThePicture) {
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.name);
    Driver d(std::string("placing-") + std::to_string(c.writerFormat));
    d.core.SetPlacesOnWorkers(true);
    FlushHold hold(d.saveFolder);
    const Scan scan(33, 70, 24);
    const fs::path file = d.saveFolder / "scan_0001.tif";
    const Options o = c.options();
    // Closed with every byte in while its worker holds its flush: not on its name, not finished.
    ASSERT_EQ(d.transfer(scan, file, o), CM_OK);
    ASSERT_TRUE(hold.waitHeld());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(hiddenIn(d.saveFolder).size(), 1u) << "its bytes, under its working name";
    EXPECT_TRUE(d.core.LastClosedImageUnfinished());
    EXPECT_EQ(d.core.GetTotalImgCount(), 1u);
    EXPECT_EQ(d.core.GetFinishedImgCount(), 0u);
    EXPECT_GE(d.core.GetBusyWorkerCount(), 1u) << "the worker that holds the flush";
    EXPECT_TRUE(d.core.LastClosedImageUnfinished());
    EXPECT_FALSE(fs::exists(file));
    // Back from its flush, the worker puts it on its name and counts it.
    hold.release();
    ASSERT_TRUE(d.settle());
    EXPECT_FALSE(d.core.LastClosedImageUnfinished());
    EXPECT_EQ(d.core.GetFinishedImgCount(), 1u);
    EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
    EXPECT_TRUE(savetest::readTiff(file).bytes == scan.bytes);
    EXPECT_EQ(hiddenIn(d.saveFolder), std::vector<std::string>{});
  }
}

TEST(SaveModuleCorePlacing, APictureWhoseNamesTheFolderRefusesIsKeptWholeWhereItsBytesAreAndSaid) {
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.name);
    Driver d(std::string("placing-refused-") + std::to_string(c.writerFormat));
    d.core.SetPlacesOnWorkers(true);
    const Scan scan(21, 40, 24);
    const fs::path file = d.saveFolder / "scan_0001.tif";
    const Options o = c.options();
    std::vector<imageio::Placing> told;
    imageio::FreeNames names;
    names.placed = [&told](const imageio::Placing& placing) { told.push_back(placing); };
    d.core.SetFreeNames(names);
    // The folder takes no name (a disk gone bad).
    fnd::NoReplaceCalls refused;
    refused.renameat2 = [](int, const char*, int, const char*, unsigned) {
      errno = EIO;
      return -1;
    };
    refused.linkat = [](int, const char*, int, const char*, int) {
      errno = EIO;
      return -1;
    };
    fnd::setNoReplaceCalls(refused);
    const CMResult closed = d.transfer(scan, file, o);
    const bool settled = d.settle();
    fnd::setNoReplaceCalls({});
    ASSERT_EQ(closed, CM_OK) << "the close itself is whole";
    ASSERT_TRUE(settled);
    EXPECT_FALSE(d.core.LastClosedImageUnfinished());
    EXPECT_EQ(d.core.GetFinishedImgCount(), d.core.GetTotalImgCount());
    EXPECT_FALSE(fs::exists(file));
    // Never removed: whole under its working name, and its caller told where and why (the
    // caller, not the driver, says the picture was not saved as asked).
    const std::vector<std::string> hidden = hiddenIn(d.saveFolder);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(savetest::readTiff(d.saveFolder / hidden[0]).bytes == scan.bytes);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].wanted, file.string());
    EXPECT_EQ(told[0].placed, (d.saveFolder / hidden[0]).string());
    EXPECT_TRUE(told[0].keptAside);
    EXPECT_EQ(told[0].refused, EIO);
  }
}

// Another image's failure (a worker's) is recorded while this one is written: the picture its
// writer wrote whole takes its name all the same, placed by the close or by its worker, and
// counts as finished; nothing of it is deleted, and the error stays recorded for its own road.
TEST(SaveModuleCorePlacing, APictureWrittenWholeIsPlacedWhateverErrorWasRecordedElsewhere) {
  for (const bool onWorkers : {false, true}) {
    for (const WriterCase& c : kWriters) {
      SCOPED_TRACE(std::string(c.name) + (onWorkers ? ", placed by a worker" : ", placed by the close"));
      Driver d(std::string("placing-other-error-") + std::to_string(c.writerFormat) + (onWorkers ? "-w" : ""));
      d.core.SetPlacesOnWorkers(onWorkers);
      const Scan scan(27, 50, 24);
      const fs::path file = d.saveFolder / "scan_0001.tif";
      const Options o = c.options();
      d.core.SetErrorMessage(SM_ERR_IMAGE);
      EXPECT_EQ(d.transfer(scan, file, o), CM_OK) << "its close answers for this picture";
      ASSERT_TRUE(d.settle());
      EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_IMAGE);
      EXPECT_EQ(d.core.GetTotalImgCount(), 1u);
      EXPECT_EQ(d.core.GetFinishedImgCount(), 1u);
      EXPECT_TRUE(fs::exists(file));
      EXPECT_TRUE(savetest::readTiff(file).bytes == scan.bytes);
      EXPECT_EQ(hiddenIn(d.saveFolder), std::vector<std::string>{});
    }
  }
}

}  // namespace
