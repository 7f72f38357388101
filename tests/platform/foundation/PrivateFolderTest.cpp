#include "foundation/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "LinkTargets.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/RunTempFolder.h"

namespace fnd {
namespace {

namespace fs = std::filesystem;

// Another account on the machine: what it places is owned by it (the tests run as the superuser,
// who can give it away).
constexpr uid_t kOtherAccount = 65534;

mode_t rightsOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

void giveToOther(const fs::path& p) { ASSERT_EQ(::lchown(p.c_str(), kOtherAccount, kOtherAccount), 0) << std::strerror(errno); }

// A file only the user may read, somewhere else: what a planted link or hard link aims at.
fs::path secretFile(const std::string& name) {
  const fs::path secret = testenv::freshFolder(name) / "secret";
  std::ofstream(secret) << "the user's alone";
  ::chmod(secret.c_str(), 0600);
  return secret;
}

// A working file is made new in a private folder, whatever another account placed under its name,
// and never in a folder others can reach.
TEST(PrivateFolder, AWorkingFileIsMadeNewOnlyInAPrivateFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to place files as another account";
  struct Case {
    const char* what;
    mode_t folderMode;
    std::function<void(const fs::path& folder, const fs::path& secret)> place;  // at folder/"page.part"
    int error;  // 0: made
  };
  const Case cases[] = {
      {"nothing there", 0700, [](const fs::path&, const fs::path&) {}, 0},
      {"another account's link to the user's file", 0700,
       [](const fs::path& f, const fs::path& s) {
         fs::create_symlink(s, f / "page.part");
         giveToOther(f / "page.part");
       },
       EEXIST},
      {"a dangling link", 0700, [](const fs::path& f, const fs::path&) { fs::create_symlink(f / "gone", f / "page.part"); },
       EEXIST},
      {"a hard link to the user's file", 0700, [](const fs::path& f, const fs::path& s) { fs::create_hard_link(s, f / "page.part"); },
       EEXIST},
      {"another account's file", 0700,
       [](const fs::path& f, const fs::path&) {
         std::ofstream(f / "page.part") << "theirs";
         giveToOther(f / "page.part");
       },
       EEXIST},
      {"a folder all can write to", 0777, [](const fs::path&, const fs::path&) {}, EACCES},
      {"a shared folder with the sticky bit", 01777, [](const fs::path&, const fs::path&) {}, EACCES},
      {"a folder others can read", 0755, [](const fs::path&, const fs::path&) {}, EACCES},
      {"another account's private folder", 0700, [](const fs::path& f, const fs::path&) { giveToOther(f); }, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path secret = secretFile("private-secret");
    const fs::path folder = testenv::freshFolder("private-folder");
    ::chmod(folder.c_str(), c.folderMode);
    c.place(folder, secret);
    const std::string secretBefore = testenv::fingerprintOf(secret);
    const std::string placedBefore = testenv::fingerprintOf(folder / "page.part");
    errno = 0;
    const int fd = PrivateFolder::createFile((folder / "page.part").string());
    const int error = errno;
    if (c.error == 0) {
      ASSERT_GE(fd, 0) << std::strerror(error);
      EXPECT_EQ(::write(fd, "rows", 4), 4);
      ::close(fd);
      EXPECT_EQ(rightsOf(folder / "page.part"), 0600u);
      EXPECT_EQ(testenv::readFile(folder / "page.part"), "rows");
    } else {
      EXPECT_LT(fd, 0);
      EXPECT_EQ(error, c.error) << std::strerror(error);
      EXPECT_EQ(testenv::fingerprintOf(folder / "page.part"), placedBefore) << "what was placed stays as it was";
    }
    EXPECT_EQ(testenv::fingerprintOf(secret), secretBefore) << "the user's file is untouched";
  }
  // A link in the folder's own place, to a private folder of the user's: not the folder named.
  const fs::path real = testenv::freshFolder("private-real");
  ::chmod(real.c_str(), 0700);
  const fs::path linked = testenv::freshFolder("private-linked") / "folder";
  fs::create_symlink(real, linked);
  EXPECT_LT(PrivateFolder::createFile((linked / "page.part").string()), 0);
  EXPECT_FALSE(fs::exists(real / "page.part"));
}

// The folder kept between sessions inside a shared temporary folder is the user's own, or none:
// what another account placed under its name is left alone.
TEST(PrivateFolder, TheKeptFolderIsTheUsersOwnOrNone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to place files as another account";
  const std::string name = "trivolan-kept-" + std::to_string(::geteuid());
  struct Case {
    const char* what;
    std::function<void(const fs::path& shared, const fs::path& theirs)> place;
    bool made;
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, true},
      {"the user's kept folder from before", [&](const fs::path& s, const fs::path&) { fs::create_directory(s / name); ::chmod((s / name).c_str(), 0700); }, true},
      {"another account's link to its folder",
       [&](const fs::path& s, const fs::path& theirs) {
         fs::create_symlink(theirs, s / name);
         giveToOther(s / name);
       },
       false},
      {"another account's folder",
       [&](const fs::path& s, const fs::path&) {
         fs::create_directory(s / name);
         ::chmod((s / name).c_str(), 0777);
         giveToOther(s / name);
       },
       false},
      {"another account's file", [&](const fs::path& s, const fs::path&) {
         std::ofstream(s / name) << "";
         giveToOther(s / name);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shared = testenv::freshFolder("kept-shared");
    ::chmod(shared.c_str(), 0777);
    const fs::path theirs = testenv::freshFolder("kept-theirs");
    ::chmod(theirs.c_str(), 0777);
    giveToOther(theirs);
    c.place(shared, theirs);
    const std::string placed = testenv::fingerprintOf(shared / name);
    const std::string kept = PrivateFolder::keptIn(shared.string() + "/");
    if (c.made) {
      EXPECT_EQ(kept, (shared / name).string());
      EXPECT_TRUE(PrivateFolder::isPrivate(kept));
      EXPECT_EQ(rightsOf(kept), 0700u);
    } else {
      EXPECT_EQ(kept, "");
      EXPECT_EQ(testenv::fingerprintOf(shared / name), placed);
    }
    EXPECT_TRUE(fs::is_empty(theirs));
  }
}

// A folder a request names: the working files go into a private folder made inside it, or the
// run is refused naming it and why; messages name it, not the program's own folder inside. A team
// folder in which another account can rename entries is refused as one that cannot be written.
TEST(PrivateFolder, ARequestsFolderGetsAPrivateFolderInsideOrARefusalNamingIt) {
  struct Case {
    const char* what;
    mode_t mode;    // 0: not made
    uid_t owner;    // who owns it
    gid_t group;    // its group
    int refusal;    // 0: a folder is made inside; else the reason given
  };
  const uid_t me = ::geteuid();
  const gid_t mine = ::getegid();
  const uid_t other = me == 65534 ? 65533 : 65534;
  // The group of another account's (its primary group), which the user's own folder may have.
  const gid_t others = me == 65534 ? 65533 : 65534;
  const Case cases[] = {
      {"a folder all can write to", 0777, me, mine, RunTempFolder::kOthersCanRename},
      {"a folder a group of another account's can write to", 0775, me, others, RunTempFolder::kOthersCanRename},
      {"another account's folder with the sticky bit", 01777, other, others, RunTempFolder::kOthersCanRename},
      {"another account's folder others cannot write to", 0755, other, others, RunTempFolder::kOthersCanRename},
      {"a shared folder with the sticky bit", 01777, me, mine, 0},
      {"the superuser's shared folder with the sticky bit", 01777, 0, 0, 0},
      {"the user's own folder", 0755, me, mine, 0},
      {"a folder that is not there", 0, me, mine, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path given = testenv::freshFolder("request-folder");
    if (c.mode == 0) {
      given /= "missing";
    } else {
      if ((c.owner != me || c.group != mine) && ::chown(given.c_str(), c.owner, c.group) != 0)
        GTEST_SKIP() << "cannot give a folder away";
      ::chmod(given.c_str(), c.mode);
    }
    const std::string folder = RunTempFolder::privateFor(given.string() + "/");
    if (c.refusal != 0) {
      EXPECT_EQ(folder, "");
      EXPECT_EQ(RunTempFolder::refusal().folder, given.string()) << "the refusal names the folder given";
      EXPECT_EQ(RunTempFolder::refusal().error, c.refusal);
      EXPECT_EQ(RunTempFolder::reasonText(c.refusal).find("Unknown"), std::string::npos);
      if (c.mode == 0) {
        EXPECT_FALSE(fs::exists(given));
      } else {
        EXPECT_TRUE(fs::is_empty(given)) << "nothing made in a folder refused";
      }
      continue;
    }
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path(), given);
    EXPECT_EQ(rightsOf(folder), 0700u);
    EXPECT_TRUE(PrivateFolder::isPrivate(folder));
    EXPECT_EQ(RunTempFolder::privateFor(folder), folder) << "one of the program's own is used as it is";
    EXPECT_EQ(RunTempFolder::privateFor(given.string()), folder) << "the same folder for the whole run";
    EXPECT_EQ(RunTempFolder::givenFor(folder + "/velmor-1-0.tmp.part"), given.string());
    EXPECT_EQ(RunTempFolder::givenFor(folder), given.string());
  }
  EXPECT_EQ(RunTempFolder::givenFor("/elsewhere/file"), "/elsewhere/file");
  RunTempFolder::remove();
}

}  // namespace
}  // namespace fnd
