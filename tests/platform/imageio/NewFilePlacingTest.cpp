// A new file whose name another program takes between the file's flush and its placing: it goes
// to the next name its caller gives, or, with none left, is kept beside under a visible name of
// its own; the other file is never touched and nothing written whole is removed. The same on a
// file system whose rename takes no flags and that has no hard links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "imageio/AtomicFile.h"
#include "foundation/NoReplaceRename.h"
#include "imageio/NoReplacePlacing.h"

namespace {

namespace fs = std::filesystem;

// Stands in for another program: files made at these names once the new file is flushed.
struct OtherProgram {
  explicit OtherProgram(std::vector<fs::path> takes) : takes_(std::move(takes)) {
    imageio::setSyncWatcher([this](const char* step, const std::string&) {
      if (std::string(step) != "file") return;
      for (const fs::path& p : takes_) std::ofstream(p) << "another program's " << p.filename().string();
    });
  }
  ~OtherProgram() { imageio::setSyncWatcher({}); }
  std::vector<fs::path> takes_;
};

// A file system without a rename that never replaces and without hard links, as NFS, SMB and
// many FUSE file systems are: both calls answer as theirs do.
struct NoFlagsNoLinks {
  NoFlagsNoLinks() {
    fnd::NoReplaceCalls calls;
    calls.renameat2 = [](int, const char*, int, const char*, unsigned) {
      errno = EINVAL;
      return -1;
    };
    calls.linkat = [](int, const char*, int, const char*, int) {
      errno = EPERM;
      return -1;
    };
    fnd::setNoReplaceCalls(std::move(calls));
  }
  ~NoFlagsNoLinks() { fnd::setNoReplaceCalls({}); }
};

struct PlacingCase {
  const char* name;
  bool noFlagsNoLinks;
  int takenAtTheEnd;   // how many of the names scan_0001, scan_0002, ... another program takes
  int namesGiven;      // how many names after scan_0001 the caller has (then none)
  const char* placed;  // where the file ends, "" for kept aside
};

void PrintTo(const PlacingCase& c, std::ostream* os) { *os << c.name; }

class NewFilePlacing : public ::testing::TestWithParam<PlacingCase> {};

TEST_P(NewFilePlacing, TakesTheNextFreeNameOrIsKeptAsideAndNeverTouchesTheOtherFile) {
  const PlacingCase& c = GetParam();
  const fs::path folder = testenv::freshFolder(std::string("placing-") + c.name);
  auto nameOf = [&](int n) { return folder / ("scan_000" + std::to_string(n) + ".jpg"); };
  std::vector<fs::path> taken;
  for (int n = 1; n <= c.takenAtTheEnd; ++n) taken.push_back(nameOf(n));
  std::optional<NoFlagsNoLinks> fileSystem;
  if (c.noFlagsNoLinks) fileSystem.emplace();

  std::mutex m;
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  names.next = [&](const std::string& was) {
    const int n = was[was.size() - 5] - '0';
    return n < 1 + c.namesGiven ? nameOf(n + 1).string() : std::string();
  };
  names.placed = [&](const imageio::Placing& p) {
    std::lock_guard lock(m);
    told.push_back(p);
  };
  const std::string picture = "every byte of the picture";
  {
    OtherProgram other(taken);
    imageio::AtomicFile file(nameOf(1).string());
    file.setFreeNames(names);
    ASSERT_TRUE(file.open()) << file.errorMessage();
    ASSERT_EQ(::write(file.fd(), picture.data(), picture.size()), ssize_t(picture.size()));
    ASSERT_TRUE(file.commitNew()) << file.errorMessage();
    if (*c.placed) {
      EXPECT_EQ(file.placedPath(), (folder / c.placed).string());
    }
  }
  for (const fs::path& p : taken)
    EXPECT_EQ(testenv::readFile(p), "another program's " + p.filename().string()) << "the other file is untouched";
  std::vector<std::string> expected;
  for (const fs::path& p : taken) expected.push_back(p.filename().string());
  if (*c.placed) {
    EXPECT_EQ(testenv::readFile(folder / c.placed), picture);
    expected.push_back(c.placed);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testenv::sortedNamesIn(folder), expected) << "nothing else is left";
    ASSERT_EQ(told.size(), c.takenAtTheEnd > 0 ? 1u : 0u);
    if (!told.empty()) {
      EXPECT_EQ(told[0].wanted, nameOf(1).string());
      EXPECT_EQ(told[0].placed, (folder / c.placed).string());
      EXPECT_FALSE(told[0].keptAside);
    }
    return;
  }
  // Kept aside: visible (no leading dot), with the picture's extension, the picture whole.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].keptAside);
  const fs::path kept = told[0].placed;
  EXPECT_EQ(kept.parent_path(), folder);
  EXPECT_NE(kept.filename().string()[0], '.');
  EXPECT_EQ(kept.extension(), ".jpg");
  EXPECT_EQ(testenv::readFile(kept), picture);
  expected.push_back(kept.filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testenv::sortedNamesIn(folder), expected) << "nothing else is left";
}

INSTANTIATE_TEST_SUITE_P(
    Names, NewFilePlacing,
    ::testing::Values(PlacingCase{"free", false, 0, 3, "scan_0001.jpg"},
                      PlacingCase{"taken", false, 1, 3, "scan_0002.jpg"},
                      PlacingCase{"twoTaken", false, 2, 3, "scan_0003.jpg"},
                      PlacingCase{"noNameLeft", false, 2, 1, ""},
                      PlacingCase{"noNamesAtAll", false, 1, 0, ""},
                      PlacingCase{"freeWithoutFlagsOrLinks", true, 0, 3, "scan_0001.jpg"},
                      PlacingCase{"takenWithoutFlagsOrLinks", true, 1, 3, "scan_0002.jpg"},
                      PlacingCase{"twoTakenWithoutFlagsOrLinks", true, 2, 3, "scan_0003.jpg"},
                      PlacingCase{"noNameLeftWithoutFlagsOrLinks", true, 2, 1, ""}),
    [](const ::testing::TestParamInfo<PlacingCase>& info) { return std::string(info.param.name); });

// A file meant to replace its name (a settings file) still replaces it there.
TEST(NewFilePlacingWithoutFlagsOrLinks, AFileThatIsNotNewReplacesItsNameAsBefore) {
  const NoFlagsNoLinks fileSystem;
  const fs::path folder = testenv::freshFolder("placing-replace");
  const fs::path target = folder / "settings.xml";
  std::ofstream(target) << "old";
  imageio::AtomicFile file(target.string());
  ASSERT_TRUE(file.open());
  ASSERT_EQ(::write(file.fd(), "new", 3), 3);
  ASSERT_TRUE(file.commit()) << file.errorMessage();
  EXPECT_EQ(testenv::readFile(target), "new");
  EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{"settings.xml"});
}

}  // namespace
