// A file moved onto a name that must stay free (a settings file set aside, the scan module's
// finished file, a copy's last step) is never put over a file that is there, by whichever road
// the file system allows: a rename that refuses to replace, a second link, or a claim of the name.
#include "foundation/NoReplaceRename.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "TestEnvironment.h"
#include "foundation/FileManager.h"

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file system whose rename takes no flags; with `links` false it has no hard links either
// (NFS, SMB, many FUSE file systems). `takeOnLink`: another program makes a file at the name just
// as the move tries its second link.
struct Flagless {
  Flagless(bool links, fs::path takeOnLink) {
    fnd::NoReplaceCalls calls;
    calls.renameat2 = [](int, const char*, int, const char*, unsigned) {
      errno = EINVAL;
      return -1;
    };
    calls.linkat = [links, takeOnLink](int fromDir, const char* from, int toDir, const char* to, int flags) {
      if (!takeOnLink.empty()) std::ofstream(takeOnLink) << "another program's";
      if (!links) {
        errno = EPERM;
        return -1;
      }
      return ::linkat(fromDir, from, toDir, to, flags);
    };
    fnd::setNoReplaceCalls(std::move(calls));
  }
  ~Flagless() { fnd::setNoReplaceCalls({}); }
};

struct MoveCase {
  const char* name;
  bool flagless;
  bool links;
  bool taken;         // a file is at the name before the move
  bool takenMidway;   // one appears there as the move goes on (as it tries a second link)
};

class NoReplaceRename : public ::testing::TestWithParam<MoveCase> {};

TEST_P(NoReplaceRename, MovesOntoAFreeNameAndNeverOverAFileThere) {
  const MoveCase& c = GetParam();
  const fs::path folder = testenv::freshFolder(std::string("no-replace-") + c.name);
  std::ofstream(folder / "from") << "the user's file";
  if (c.taken) std::ofstream(folder / "to") << "another program's";
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folderFd, 0);
  std::optional<Flagless> flagless;
  if (c.flagless) flagless.emplace(c.links, c.takenMidway ? folder / "to" : fs::path());
  const int rc = fnd::FileManager::renameWithoutReplacing(folderFd, "from", "to");
  const int error = errno;
  ::close(folderFd);
  if (c.taken || c.takenMidway) {
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(bytesOf(folder / "from"), "the user's file");
    EXPECT_EQ(bytesOf(folder / "to"), "another program's");
  } else {
    EXPECT_EQ(rc, 0) << std::strerror(error);
    EXPECT_FALSE(fs::exists(folder / "from"));
    EXPECT_EQ(bytesOf(folder / "to"), "the user's file");
  }
  // Nothing else made or left: no claim, no second name.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
            (c.taken || c.takenMidway) ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NoReplaceRename,
    ::testing::Values(MoveCase{"plain", false, true, false, false}, MoveCase{"plain-taken", false, true, true, false},
                      MoveCase{"links", true, true, false, false}, MoveCase{"links-taken", true, true, true, false},
                      MoveCase{"links-taken-midway", true, true, false, true},
                      MoveCase{"claim", true, false, false, false}, MoveCase{"claim-taken", true, false, true, false},
                      MoveCase{"claim-taken-midway", true, false, false, true}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

}  // namespace
