// The preview kept between sessions, with the temporary folder one that other accounts share:
// never kept in a folder in which another account can rename entries, written 0600 through the
// folder that was checked (so a name exchanged for a link in between reaches nothing of theirs),
// found again wherever it was last kept, and what the user is told is where it went.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "ReportLog.h"
#include "TestEnvironment.h"
#include "capture/ScannerDevice.h"
#include "foundation/KeptFolder.h"
#include "foundation/PrivateFolder.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/ScanController.h"
#include "scanmodule/ScanReports.h"

namespace {

namespace fs = std::filesystem;
using velmor::ScanController;
namespace report = velmor::report;

fnd::Dictionary keptDevice() {
  capture::DeviceDefinition def;
  def.name = "Vantrel TS-800 Virtual";
  def.identifier = "KEPT-1";
  return fnd::Dictionary{{"ICScannerDevice", fnd::Value::object(capture::ScannerDevice::create(def))}};
}

fnd::Notification keptRequest(const char* name, fnd::Dictionary info) {
  return fnd::Notification{name, nullptr, fnd::makeShared(std::move(info))};
}

// A controller that has read a preview, as the program has by its Close.
struct Previewed {
  ScanController controller;
  ReportLog log{&controller};
  Previewed() {
    EXPECT_EQ(0, controller.smInitSetting(keptDevice()));
    controller.smPreviewScan(keptRequest("Preview_Scan", {}));
    EXPECT_TRUE(log.waitFor(report::kEndPreview, 1));
  }
  int backup(const fs::path& folder) {
    auto result = std::make_shared<int>(-1);
    controller.smScanModuleBackup(
        keptRequest("ScanModule_Backup2", {{"BackupPath", folder.string() + "/"}, {"SMResult", fnd::Value::object(result)}}));
    return *result;
  }
};

// The preview a fresh controller resumes from `folder` (the next start), as its width: 0 for none.
int keptResumedWidth(const fs::path& folder) {
  auto result = std::make_shared<int>(-1);
  ScanController c;
  ReportLog log(&c);
  EXPECT_EQ(0, c.smInitSetting(keptDevice()));
  c.smScanModuleResume(keptRequest("ScanModule_Resume2", {{"ResumePath", folder.string() + "/"}, {"SMResult", fnd::Value::object(result)}}));
  return *result == 0 ? log.last(report::kSetPreviewMakeSize).info.intValue("PreviewWidth") : 0;
}

fs::path keptFileIn(const fs::path& base) {
  return fs::path(fnd::PrivateFolder::keptName(base.string())) / ScanController::kBackupFileName;
}

fs::path keptCacheFile() {
  return fs::path(fnd::PrivateFolder::keptName(fnd::KeptFolder::cacheBase())) / ScanController::kBackupFileName;
}

class SimControllerKeptPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_ = testenv::freshFolder("kept-cache");
    const char* before = std::getenv("XDG_CACHE_HOME");
    saved_ = before ? before : "";
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty()) ::unsetenv("XDG_CACHE_HOME");
    else ::setenv("XDG_CACHE_HOME", saved_.c_str(), 1);
  }
  fs::path cache_;
  std::string saved_;
};

}  // namespace

// The preferences' temporary folder one all can write to, another account's with the sticky bit,
// or the superuser's with the sticky bit (as /tmp): the first two are refused, and the preview is
// kept in the user's cache folder, the box saying so; the superuser's is used. Wherever it goes,
// it is the user's own file, 0600, and the next start finds it.
TEST_F(SimControllerKeptPreviewTest, ThePreviewIsNeverKeptInAFolderAnotherAccountCanRenameIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to give a folder to another account";
  Previewed previewed;
  for (const testenv::SharedFolderCase& c : testenv::sharedFolderCases()) {
    SCOPED_TRACE(c.what);
    const fs::path team = testenv::freshFolder("kept-team");
    ASSERT_EQ(::chown(team.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(team.c_str(), c.mode), 0);
    fs::remove(keptCacheFile());
    fnd::KeptFolder::takeLastWritten();
    ASSERT_EQ(previewed.backup(team), 0);
    const fnd::KeptFolder::Kept told = fnd::KeptFolder::takeLastWritten();
    const fs::path where = c.refused ? keptCacheFile() : keptFileIn(team);
    struct stat st {};
    ASSERT_EQ(::lstat(where.c_str(), &st), 0) << where;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(told.folder, where.parent_path().string()) << "the box names where it went";
    if (c.refused) {
      EXPECT_TRUE(fs::is_empty(team)) << "nothing made in the team folder";
      EXPECT_EQ(told.notThere, fnd::PrivateFolder::keptName(team.string()));
      EXPECT_FALSE(told.why.empty());
    } else {
      EXPECT_TRUE(told.why.empty()) << "kept where asked: nothing to tell";
    }
    EXPECT_GT(keptResumedWidth(team), 0) << "found again at the next start";
  }
}

// Another account exchanges the kept name, again and again, with a link to a folder of its own
// while the user closes 20 times: none of the previews reaches its folder, and each time the file
// is where the user is told it is.
TEST_F(SimControllerKeptPreviewTest, ANameExchangedForALinkInALoopReachesNothingOfTheOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to give a folder to another account";
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  for (const mode_t mode : {mode_t{0777}, mode_t{01777}}) {
    SCOPED_TRACE(mode == 0777 ? "a folder all can write to" : "another account's folder with the sticky bit");
    const fs::path team = testenv::freshFolder("kept-swap");
    const fs::path theirs = testenv::freshFolder("kept-swap-theirs");
    ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
    ASSERT_EQ(::chown(team.c_str(), mode == 0777 ? ::geteuid() : other, mode == 0777 ? ::getegid() : other), 0);
    ASSERT_EQ(::chmod(team.c_str(), mode), 0);
    const fs::path name = fnd::PrivateFolder::keptName(team.string());
    const fs::path decoy = team / "decoy";
    fs::create_directory_symlink(theirs, decoy);
    Previewed previewed;
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      // The other account's loop: whatever stands under the name trades places with its link.
      while (!stop) {
        ::renameat2(AT_FDCWD, decoy.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE);
        ::renameat2(AT_FDCWD, decoy.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
      }
    });
    for (int close = 0; close < 20; ++close) {
      fnd::KeptFolder::takeLastWritten();
      EXPECT_EQ(previewed.backup(team), 0);
      const fnd::KeptFolder::Kept told = fnd::KeptFolder::takeLastWritten();
      EXPECT_TRUE(fs::is_regular_file(fs::path(told.folder) / ScanController::kBackupFileName)) << told.folder;
      EXPECT_EQ(told.folder, keptCacheFile().parent_path().string()) << "the team folder is refused";
    }
    stop = true;
    swapper.join();
    EXPECT_TRUE(fs::is_empty(theirs)) << "nothing reached the other account's folder";
  }
}

// In the superuser's shared folder a link planted under the kept name sends the preview to the
// cache folder; once the name is free again, the next start resumes the newest preview, wherever
// it was kept, and never a stale one from before.
TEST_F(SimControllerKeptPreviewTest, TheNewestPreviewIsResumedWhereverItWasKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, for a shared folder of the superuser's";
  const fs::path shared = testenv::freshFolder("kept-shared");
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const fs::path elsewhere = testenv::freshFolder("kept-planted-target");
  const fs::path name = fnd::PrivateFolder::keptName(shared.string());
  {
    Previewed previewed;
    ASSERT_EQ(previewed.backup(shared), 0) << "an older preview, kept where it belongs";
  }
  ASSERT_TRUE(fs::exists(keptFileIn(shared)));
  // The older copy spoiled, so that only the newer one can be resumed, and made older still, so
  // that the order is not left to the clock's grain.
  fs::resize_file(keptFileIn(shared), 100);
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, keptFileIn(shared).c_str(), old, 0), 0);
  fs::rename(name, shared / "moved-away");
  fs::create_directory_symlink(elsewhere, name);
  {
    Previewed previewed;
    ASSERT_EQ(previewed.backup(shared), 0);
  }
  ASSERT_TRUE(fs::exists(keptCacheFile())) << "the newer preview, in the cache folder";
  fs::remove(name);
  fs::rename(shared / "moved-away", name);
  EXPECT_GT(keptResumedWidth(shared), 0) << "the newer preview, from the cache folder";
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A preview kept in the run's one fallback (the folder chosen could not take files then) is found
// once the folder chosen is used again; of two, the newer wins.
TEST_F(SimControllerKeptPreviewTest, APreviewKeptInTheFallbackIsFoundWhenTheChosenFolderIsUsedAgain) {
  const fs::path chosen = testenv::freshFolder("kept-chosen");
  const fs::path fallback = fnd::RunTempFolder::fallbackFor(chosen.string());
  fs::create_directories(fallback);
  const struct Case {
    const char* what;
    bool olderInChosen;
  } cases[] = {{"only in the fallback", false}, {"an older, spoiled copy in the folder chosen", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(fnd::PrivateFolder::keptName(chosen.string()));
    fs::remove_all(fnd::PrivateFolder::keptName(fallback.string()));
    if (k.olderInChosen) {
      Previewed previewed;
      ASSERT_EQ(previewed.backup(chosen), 0);
      fs::resize_file(keptFileIn(chosen), 100);
      const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, keptFileIn(chosen).c_str(), old, 0), 0);
    }
    {
      Previewed previewed;
      ASSERT_EQ(previewed.backup(fallback), 0);
    }
    ASSERT_TRUE(fs::exists(keptFileIn(fallback)));
    EXPECT_GT(keptResumedWidth(chosen), 0) << "the preview kept in the fallback";
  }
}
