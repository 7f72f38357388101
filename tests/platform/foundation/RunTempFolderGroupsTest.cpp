// Folders of the user's that their group may write to, taken for working files only when that
// group is the user's alone, however the account databases give it: a group of the user's own, one
// that lists another account, another account's primary group, and a number given to two groups
// (a local group and a directory's sharing it), the second listing another account. The accounts
// and groups are the test's own, in a copy of the databases that only this test process sees.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "OwnAccountDatabase.h"
#include "TestEnvironment.h"
#include "foundation/AccountGroups.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"

namespace {

namespace fs = std::filesystem;

// The groups of the table, each under a number of its own.
struct Groups {
  unsigned usersOwn = 0;         // lists the user alone
  unsigned listsAnother = 0;     // lists the user and another account
  unsigned anothersPrimary = 0;  // another account's primary group, listing no one
  unsigned givenTwice = 0;       // one entry lists the user, a second entry of the same number another account
};

// Another account and the groups above, in the test's own databases; false (with the reason in
// the database's why()) where they cannot be made.
bool makeGroups(testenv::OwnAccountDatabase& db, Groups& groups) {
  if (!db.made()) return false;
  const std::string me = testenv::OwnAccountDatabase::userName();
  const unsigned other = db.freeNumber();
  groups.anothersPrimary = other;
  db.addAccount("trivolan-test-other", other, other);
  db.addGroup("trivolan-test-other", other, {});
  groups.usersOwn = db.freeNumber();
  db.addGroup("trivolan-test-own", groups.usersOwn, {me});
  groups.listsAnother = db.freeNumber();
  db.addGroup("trivolan-test-team", groups.listsAnother, {me, "trivolan-test-other"});
  groups.givenTwice = db.freeNumber();
  db.addGroup("trivolan-test-local", groups.givenTwice, {me});
  db.addGroup("trivolan-test-directory", groups.givenTwice, {"trivolan-test-other"});
  return db.install();
}

}  // namespace

// A folder of the user's that its group may write to: used when that group is the user's own (a
// private group, as a umask of 002 gives each account's folders), whether or not new entries take
// its group (setgid); refused with its reason when the group holds another account, by name in
// any entry with its number or as that account's primary group. Alike for the temporary folder
// (TMPDIR), the folder the preferences name and the folder a request names.
TEST(RunTempFolderGroups, AFolderItsGroupMayWriteIsUsedOnlyWhenTheGroupIsTheUsersAlone) {
  testenv::OwnAccountDatabase db(testenv::freshFolder("own-accounts"));
  Groups groups;
  if (!makeGroups(db, groups)) GTEST_SKIP() << "no accounts and groups of the test's own here: " << db.why();
  struct Case {
    const char* what;
    unsigned group;
    mode_t mode;
    bool used;
  };
  const Case cases[] = {{"0775, the user's own group", groups.usersOwn, 0775, true},
                        {"2775, the user's own group", groups.usersOwn, 02775, true},
                        {"0775, a group that lists another account", groups.listsAnother, 0775, false},
                        {"2775, a group that lists another account", groups.listsAnother, 02775, false},
                        {"0775, another account's primary group", groups.anothersPrimary, 0775, false},
                        {"2775, another account's primary group", groups.anothersPrimary, 02775, false},
                        {"0755, another account's primary group", groups.anothersPrimary, 0755, true},
                        {"0775, a number given twice, the second entry listing another account", groups.givenTwice, 0775, false},
                        {"2775, a number given twice, the second entry listing another account", groups.givenTwice, 02775, false}};
  enum class Road { TemporaryFolder, PreferencesFolder, RequestsFolder };
  const std::string saved = fnd::Paths::tempDir();
  for (const Case& c : cases) {
    for (const Road road : {Road::TemporaryFolder, Road::PreferencesFolder, Road::RequestsFolder}) {
      SCOPED_TRACE(std::string(c.what) + (road == Road::TemporaryFolder     ? ", as TMPDIR"
                                          : road == Road::PreferencesFolder ? ", named by the preferences"
                                                                            : ", named by a request"));
      fnd::RunTempFolder::remove();
      const fs::path base = testenv::freshFolder("group-writes");
      ASSERT_EQ(::chown(base.c_str(), ::geteuid(), c.group), 0) << std::strerror(errno);
      ASSERT_EQ(::chmod(base.c_str(), c.mode), 0) << std::strerror(errno);
      EXPECT_EQ(fnd::RunTempFolder::whyNotIn(base.string()), c.used ? 0 : fnd::RunTempFolder::kOthersCanRename);
      std::string made;
      if (road == Road::TemporaryFolder) {
        // A program without preferences works in TMPDIR.
        ::setenv("TMPDIR", base.c_str(), 1);
        made = fnd::RunTempFolder::path();
        ::setenv("TMPDIR", saved.c_str(), 1);
      } else if (road == Road::PreferencesFolder) {
        made = fnd::RunTempFolder::choose(base.string());
        EXPECT_EQ(fnd::RunTempFolder::takeNotUsedToTell().error, c.used ? 0 : fnd::RunTempFolder::kOthersCanRename)
            << "the user hears why the folder is not used";
      } else {
        made = fnd::RunTempFolder::privateFor(base.string());
        if (!c.used) {
          EXPECT_EQ(made, "") << "a request's folder is refused, never given up for another";
          EXPECT_EQ(fnd::RunTempFolder::refusal().error, fnd::RunTempFolder::kOthersCanRename);
        }
      }
      EXPECT_EQ(!made.empty() && fs::path(made).parent_path() == base, c.used) << made;
      if (c.used) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "the run's own folder is private all the same";
      } else {
        EXPECT_TRUE(fs::is_empty(base)) << "nothing made in a folder another account can rename in";
      }
    }
  }
  fnd::RunTempFolder::remove();
}

// The rule itself, as the account databases give each group: the same answer whichever entry of a
// number given twice a look-up would find first.
TEST(RunTempFolderGroups, EveryEntryOfAGroupNumberIsWeighed) {
  testenv::OwnAccountDatabase db(testenv::freshFolder("own-accounts-order"));
  if (!db.made()) GTEST_SKIP() << "no accounts and groups of the test's own here: " << db.why();
  const std::string me = testenv::OwnAccountDatabase::userName();
  const unsigned other = db.freeNumber();
  db.addAccount("trivolan-test-other", other, other);
  db.addGroup("trivolan-test-other", other, {});
  const unsigned otherFirst = db.freeNumber();
  db.addGroup("trivolan-test-directory-1", otherFirst, {"trivolan-test-other"});
  db.addGroup("trivolan-test-local-1", otherFirst, {me});
  const unsigned userFirst = db.freeNumber();
  db.addGroup("trivolan-test-local-2", userFirst, {me});
  db.addGroup("trivolan-test-directory-2", userFirst, {"trivolan-test-other"});
  const unsigned ownAlone = db.freeNumber();
  db.addGroup("trivolan-test-own", ownAlone, {me});
  db.addGroup("trivolan-test-own-again", ownAlone, {});
  if (!db.install()) GTEST_SKIP() << db.why();
  EXPECT_FALSE(fnd::AccountGroups::onlyUserIn(otherFirst)) << "another account in the first entry";
  EXPECT_FALSE(fnd::AccountGroups::onlyUserIn(userFirst)) << "another account in the second entry";
  EXPECT_TRUE(fnd::AccountGroups::onlyUserIn(ownAlone)) << "a second name for the user's own group";
  EXPECT_FALSE(fnd::AccountGroups::onlyUserIn(other)) << "another account's primary group";
}
