// A new file whose bytes are all written is a picture to keep, whatever becomes of its writer: an
// ordinary end that gives up on a flush that does not come back puts it on its name (or the next,
// or aside under a visible name) and the writer, back later, takes that placing as its own; a
// later run's sweep of abandoned working files puts one its writer left marked whole (flushed)
// under a visible name and says so, and removes those never marked.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SmallPicture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "imageio/AtomicFile.h"

namespace writtenkept {

namespace fs = std::filesystem;

// Holds every writer of `folder` in its flush until released, as a file system that stopped
// answering would.
class HeldFlush {
 public:
  explicit HeldFlush(const fs::path& folder) {
    imageio::setSyncWatcher([this, folder](const char* step, const std::string& path) {
      if (std::string(step) != "flushing" || fs::path(path).parent_path() != folder) return;
      std::unique_lock lock(mutex_);
      held_ = true;
      changed_.notify_all();
      // Bounded, so that a test that fails never hangs.
      changed_.wait_for(lock, std::chrono::minutes(2), [this] { return released_; });
    });
  }
  ~HeldFlush() {
    release();
    imageio::setSyncWatcher({});
  }
  bool waitUntilHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(2), [this] { return held_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

struct EndCase {
  const char* name;
  bool nameTaken;      // another program's file at scan_0001.jpg as the writer is held
  bool nextGiven;      // the caller names scan_0002.jpg after it
  const char* placed;  // where the picture ends (kept aside: under a visible name of its own)
  bool keptAside;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WrittenFilesAtAnEnd : public ::testing::TestWithParam<EndCase> {};

// The writer held in its flush past any wait: the end places its file as the writer would, the
// writer back from its flush answers that placing (not a failure), and nothing is placed twice,
// removed or left hidden.
TEST_P(WrittenFilesAtAnEnd, AFileInAFlushThatDoesNotComeBackTakesItsNameForItsWriter) {
  const EndCase& c = GetParam();
  const fs::path folder = testenv::freshFolder("written-at-an-end");
  const fs::path target = folder / "scan_0001.jpg";
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  if (c.nextGiven)
    names.next = [&](const std::string& taken) {
      return taken == target.string() ? (folder / "scan_0002.jpg").string() : std::string();
    };
  names.placed = [&](const imageio::Placing& p) { told.push_back(p); };
  HeldFlush held(folder);
  imageio::AtomicFile file(target.string());
  file.setFreeNames(names);
  ASSERT_TRUE(file.open()) << file.errorMessage();
  const std::string part = fs::path(file.tempPath()).filename().string();
  const std::string bytes = "every byte of a picture";
  ASSERT_EQ(::write(file.fd(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
  std::atomic<bool> committed{false};
  std::thread writer([&] { committed = file.commitNew(); });
  ASSERT_TRUE(held.waitUntilHeld());
  // Not marked whole on the disk while its bytes may still be lost: only once they are flushed.
  EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{part});
  if (c.nameTaken) std::ofstream(target) << "another program's file";
  EXPECT_EQ(imageio::placeWrittenFiles(), 1);
  std::vector<std::string> visible;
  for (const std::string& name : testenv::sortedNamesIn(folder))
    if (name[0] != '.' && !(c.nameTaken && name == "scan_0001.jpg")) visible.push_back(name);
  ASSERT_EQ(visible.size(), 1u) << "the picture is on one visible name, before its writer is back";
  if (c.keptAside) {
    EXPECT_EQ(visible[0].rfind("scan_0001.trivolan-", 0), 0u) << visible[0];
  } else {
    EXPECT_EQ(visible[0], c.placed);
  }
  const fs::path placed = folder / visible[0];
  EXPECT_EQ(testenv::readFile(placed), bytes) << "the picture is not whole at " << placed;
  held.release();
  writer.join();
  EXPECT_TRUE(committed.load()) << file.errorMessage() << ": the writer called a placed picture failed";
  EXPECT_EQ(file.placedPath(), placed.string());
  EXPECT_EQ(file.keptAside(), c.keptAside);
  EXPECT_EQ(imageio::unfinishedFileCount(), 0u);
  std::vector<std::string> expected{visible[0]};
  if (c.nameTaken) expected.push_back("scan_0001.jpg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testenv::sortedNamesIn(folder), expected) << "a picture placed twice, removed, or a working file left";
  if (c.nameTaken) {
    EXPECT_EQ(testenv::readFile(target), "another program's file");
    ASSERT_EQ(told.size(), 1u) << "the placing elsewhere is told once";
    EXPECT_EQ(told[0].placed, placed.string());
  } else {
    EXPECT_TRUE(told.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, WrittenFilesAtAnEnd,
    ::testing::Values(EndCase{"OnItsName", false, true, "scan_0001.jpg", false},
                      EndCase{"UnderTheNextNumber", true, true, "scan_0002.jpg", false},
                      EndCase{"KeptAsideWithNoNumberLeft", true, false, "", true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Leaves in `folder` what a writer killed at `step` leaves: a working file of scan_0001.jpg with
// `bytes`, held by no one. Run in a child process, which ends there.
void leaveAWorkingFile(const fs::path& folder, const char* step, const std::string& bytes) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    imageio::setSyncWatcher([step](const char* at, const std::string&) {
      if (std::string(at) == step) ::_exit(0);
    });
    imageio::AtomicFile file((folder / "scan_0001.jpg").string());
    file.setFreeNames({});
    if (!file.open() || ::write(file.fd(), bytes.data(), bytes.size()) != ssize_t(bytes.size())) ::_exit(2);
    // Cut short: killed before its last bytes.
    if (std::string(step) == "none") ::_exit(0);
    file.commitNew();
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

struct SweepCase {
  const char* name;
  // "whole": flushed and marked whole; "file": flushed, not yet marked; "flushing": in its flush,
  // every byte in; "none": before its last bytes
  const char* killedAt;
  bool nameTaken;         // scan_0001.jpg is another file's
  bool nextGiven;         // the caller names scan_0002.jpg after it
  const char* kept;       // where the picture is after the sweep, "" when removed
  const char* keptPrefix; // or the start of a visible kept-aside name
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class WrittenFilesAtASweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(WrittenFilesAtASweep, AWorkingFileWithAllItsBytesIsKeptAndSaidOneCutShortGoes) {
  const SweepCase& c = GetParam();
  const fs::path folder = testenv::freshFolder("written-at-a-sweep");
  const std::vector<std::uint8_t> picture = testenv::smallPictureBytes(imageio::ImageType::JPEG);
  ASSERT_FALSE(picture.empty());
  const bool cutShort = std::string(c.killedAt) == "none";
  // Killed before its last bytes: its first half.
  const std::string bytes(picture.begin(), picture.begin() + std::ptrdiff_t(picture.size() / (cutShort ? 2 : 1)));
  leaveAWorkingFile(folder, c.killedAt, bytes);
  if (c.nameTaken) std::ofstream(folder / "scan_0001.jpg") << "another program's file";
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  if (c.nextGiven)
    names.next = [&](const std::string& taken) {
      return taken == (folder / "scan_0001.jpg").string() ? (folder / "scan_0002.jpg").string() : std::string();
    };
  names.placed = [&](const imageio::Placing& p) { told.push_back(p); };
  // Only a file marked whole (its bytes flushed) takes a picture's name; one never marked whose
  // bytes are all there is kept whole beside, and said so; one cut short is no one's any more.
  const bool marked = std::string(c.killedAt) == "whole";
  EXPECT_EQ(imageio::removeAbandonedSiblings(folder.string(), names), cutShort ? 1 : 0);
  std::vector<std::string> left;
  for (const std::string& name : testenv::sortedNamesIn(folder))
    if (!(c.nameTaken && name == "scan_0001.jpg")) left.push_back(name);
  if (cutShort) {
    EXPECT_TRUE(left.empty()) << "a working file cut short was left";
    EXPECT_TRUE(told.empty());
    return;
  }
  ASSERT_EQ(left.size(), 1u) << "the picture is kept, once";
  const std::string kept = left[0];
  EXPECT_NE(kept[0], '.') << "kept under a hidden name: " << kept;
  if (*c.kept) {
    EXPECT_EQ(kept, c.kept);
  }
  if (*c.keptPrefix) {
    EXPECT_EQ(kept.rfind(c.keptPrefix, 0), 0u) << kept;
  }
  EXPECT_EQ(testenv::readFile(folder / kept), bytes);
  if (c.nameTaken) {
    EXPECT_EQ(testenv::readFile(folder / "scan_0001.jpg"), "another program's file");
  }
  ASSERT_EQ(told.size(), 1u) << "the picture found is said";
  EXPECT_TRUE(told[0].found);
  EXPECT_FALSE(told[0].incomplete || told[0].notChecked) << "a whole picture said as not whole";
  if (!marked) {
    EXPECT_TRUE(told[0].keptAside) << "only a picture marked whole takes a picture's name";
  }
  EXPECT_EQ(told[0].placed, (folder / kept).string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenFilesAtASweep,
    ::testing::Values(SweepCase{"WholeOnItsName", "whole", false, true, "scan_0001.jpg", ""},
                      SweepCase{"WholeUnderTheNextNumber", "whole", true, true, "scan_0002.jpg", ""},
                      SweepCase{"WholeKeptAsideWithNoNumberLeft", "whole", true, false, "", "scan_0001.trivolan-"},
                      SweepCase{"FlushedNotMarkedKeptWholeBeside", "file", false, true, "",
                                "scan_0001.trivolan-"},
                      SweepCase{"InItsFlushKeptWholeBeside", "flushing", false, true, "", "scan_0001.trivolan-"},
                      SweepCase{"CutShortRemoved", "none", false, true, "", ""}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// A working file written whole that its writer still holds (another program's run, in its
// flush) is its writer's: the sweep leaves it as it is.
TEST(WrittenFilesAtASweep, AHeldWholeFileIsLeftToItsWriter) {
  const fs::path folder = testenv::freshFolder("written-held-at-a-sweep");
  const fs::path whole = folder / imageio::wholeSiblingName(imageio::temporarySiblingName("scan_0001.jpg", "9-other"));
  std::ofstream(whole) << "a picture another run flushes";
  const int lock = ::open(whole.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  names.placed = [&](const imageio::Placing& p) { told.push_back(p); };
  EXPECT_EQ(imageio::removeAbandonedSiblings(folder.string(), names), 0);
  ::close(lock);
  EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{whole.filename().string()});
  EXPECT_TRUE(told.empty());
}

}  // namespace writtenkept
