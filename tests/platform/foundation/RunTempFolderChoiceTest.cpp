// The run's one temporary folder as the preferences choose it: given up for the fallback at the
// start or at its first use, and the user told once whenever that is found; nothing made through
// a link to a folder that is not the user's; each use tries again while no folder can be had.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "EntriesMade.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"

namespace {

namespace fs = std::filesystem;

// Counts the posts that the chosen folder was given up.
class NotUsedPosts {
 public:
  NotUsedPosts()
      : token_(fnd::NotificationCenter::defaultCenter().observe(fnd::RunTempFolder::kNotUsedNotification, nullptr,
                                                                 [this](const fnd::Notification&) { ++count; })) {}
  int count = 0;

 private:
  fnd::NotificationCenter::Token token_;
};

}  // namespace

// The chosen folder given up, at the start or at its first use: the run works in the fallback,
// the reason is handed out once and posted once, and nothing is made in the folder given up.
// "temp" in the settings folder that is a link to another account's folder is given up as any
// folder is, nothing made through the link; the probe of that folder makes nothing there either.
TEST(RunTempFolderChoice, AFolderGivenUpAtTheStartOrAtItsFirstUseIsToldOnce) {
  enum class Way { LinkToAnothersFolder, FullAtTheStart, FullByTheFirstUse };
  struct Case {
    const char* what;
    Way way;
    int reason;
    bool atTheStart;
  };
  const Case cases[] = {
      {"settings temp, a link to another account's folder", Way::LinkToAnothersFolder, fnd::RunTempFolder::kOthersCanRename, true},
      {"a folder on a full disk", Way::FullAtTheStart, ENOSPC, true},
      {"a folder whose disk fills before its first use", Way::FullByTheFirstUse, ENOSPC, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fnd::RunTempFolder::remove();
    const fs::path place = testenv::freshFolder("chosen-given-up");
    fs::path wanted = place / "temp";
    fs::path watched = wanted;
    std::optional<testenv::SmallDisk> disk;
    if (c.way == Way::LinkToAnothersFolder) {
      if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser, to give a folder to another account";
      }
      watched = place / "theirs";
      fs::create_directories(watched);
      ASSERT_EQ(::chown(watched.c_str(), 65534, 65534), 0) << std::strerror(errno);
      ASSERT_EQ(::chmod(watched.c_str(), 0755), 0);
      wanted = fs::path(fnd::Paths::configDir()) / "temp";
      fs::remove_all(wanted);
      fs::create_directories(wanted.parent_path());
      fs::create_symlink(watched, wanted);
    } else {
      fs::create_directories(wanted);
      disk.emplace(wanted, "size=64k");
      if (!disk->mounted()) {
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
      }
      if (c.way == Way::FullAtTheStart) {
        ASSERT_TRUE(testenv::fillDisk(wanted));
      }
    }
    std::optional<testenv::EntriesMade> made(watched);
    ASSERT_TRUE(made->watching()) << std::strerror(errno);
    if (c.way == Way::LinkToAnothersFolder) {
      // The probe a settings folder's check makes, through the link: nothing made there.
      EXPECT_EQ(fnd::FileManager::whyFolderTakesNoFiles(wanted.string()), std::nullopt) << "the superuser may write there";
      EXPECT_EQ(made->count(), 0) << "the probe made a file in another account's folder";
    }
    NotUsedPosts posts;
    const std::string fallback = fnd::RunTempFolder::fallbackFor(wanted.string());
    // Given up at the start, the fallback is ready at once; else the folder is made at its first use.
    const std::string atStart = fnd::RunTempFolder::choose(wanted.string(), false);
    EXPECT_EQ(atStart.empty() ? "" : fs::path(atStart).parent_path().string(), c.atTheStart ? fallback : "");
    EXPECT_EQ(posts.count, c.atTheStart ? 1 : 0);
    if (!c.atTheStart) {
      EXPECT_EQ(fnd::RunTempFolder::takeNotUsedToTell().error, 0) << "not given up while it takes files";
      ASSERT_TRUE(testenv::fillDisk(wanted));
      made.emplace(watched);
    }
    // Its first use: the scan's working folder.
    const std::string used = fnd::RunTempFolder::choose(wanted.string());
    ASSERT_FALSE(used.empty());
    EXPECT_EQ(fs::path(used).parent_path().string(), fallback);
    EXPECT_EQ(fnd::RunTempFolder::path(), used) << "the save pipeline works where the scan does";
    EXPECT_EQ(posts.count, 1) << "posted once, when it was given up";
    const fnd::RunTempFolder::Refusal told = fnd::RunTempFolder::takeNotUsedToTell();
    EXPECT_EQ(told.folder, wanted.string());
    EXPECT_EQ(told.error, c.reason);
    EXPECT_EQ(told.instead, fallback);
    EXPECT_EQ(fnd::RunTempFolder::takeNotUsedToTell().error, 0) << "told once";
    EXPECT_EQ(made->count(), 0) << "nothing made in the folder given up";
    if (c.way == Way::LinkToAnothersFolder) fs::remove(wanted);
  }
  fnd::RunTempFolder::remove();
}

// When neither the chosen folder nor its fallback can take the run's folder, none is handed out
// and the refusal names the chosen folder; each later use tries again, so that once the folder can
// take files the next scan works, as the messages say. A folder given up again later is not told
// again.
TEST(RunTempFolderChoice, WhenNoFolderCanBeHadEachUseTriesAgain) {
  fnd::RunTempFolder::remove();
  const fs::path wanted = testenv::freshFolder("tried-again") / "temp";
  const fs::path fallback = fnd::RunTempFolder::fallbackFor(wanted.string());
  // The fallback a plain file, the chosen folder missing.
  fs::remove_all(fallback);
  fs::create_directories(fallback.parent_path());
  std::ofstream(fallback) << "in the way";
  NotUsedPosts posts;
  EXPECT_EQ(fnd::RunTempFolder::choose(wanted.string()), "");
  EXPECT_EQ(fnd::RunTempFolder::refusal().folder, wanted.string());
  EXPECT_EQ(fnd::RunTempFolder::refusal().error, ENOENT);
  EXPECT_EQ(fnd::RunTempFolder::path(), "");
  EXPECT_EQ(posts.count, 0) << "no fallback taken: nothing given up for it";

  fs::create_directories(wanted);
  const std::string made = fnd::RunTempFolder::path();
  EXPECT_EQ(fs::path(made).parent_path(), wanted) << "tried again once the folder is there";

  // Gone while in use, with the fallback usable now: the run works there, and the user, who was
  // not told before, hears it once.
  fs::remove(fallback);
  fs::remove_all(wanted);
  const std::string instead = fnd::RunTempFolder::path();
  EXPECT_EQ(fs::path(instead).parent_path(), fallback);
  EXPECT_EQ(posts.count, 1);
  EXPECT_EQ(fnd::RunTempFolder::takeNotUsedToTell().error, ENOENT);

  // The fallback gone too: none to be had. The chosen folder back: the run works there again.
  // Gone again, with the fallback back: given up a second time, and not told again.
  fs::remove_all(fallback);
  std::ofstream(fallback) << "in the way";
  EXPECT_EQ(fnd::RunTempFolder::path(), "");
  fs::create_directories(wanted);
  EXPECT_EQ(fs::path(fnd::RunTempFolder::path()).parent_path(), wanted);
  fs::remove(fallback);
  fs::remove_all(wanted);
  EXPECT_EQ(fs::path(fnd::RunTempFolder::path()).parent_path(), fallback);
  EXPECT_EQ(posts.count, 1) << "told once in the run";
  EXPECT_EQ(fnd::RunTempFolder::takeNotUsedToTell().error, 0);

  // The fallback in use removed whole (its run folder with it): the same use has a folder again,
  // made anew in the fallback, the chosen folder being still gone; never one failed use first.
  fs::remove_all(fallback);
  const std::string remade = fnd::RunTempFolder::choose(wanted.string());
  EXPECT_EQ(fs::path(remade).parent_path(), fallback);
  EXPECT_TRUE(fs::is_directory(remade));
  EXPECT_EQ(fnd::RunTempFolder::path(), remade);
  // The chosen folder back and the fallback blocked: the same use goes back to the chosen one.
  fs::remove_all(fallback);
  std::ofstream(fallback) << "in the way";
  fs::create_directories(wanted);
  EXPECT_EQ(fs::path(fnd::RunTempFolder::path()).parent_path(), wanted);
  fs::remove(fallback);
  fnd::RunTempFolder::remove();
}

// The advice for the kept preview and for the settings is looked up by the cause's name too:
// every cause has words in each, never a bare key on the screen.
TEST(RunTempFolderChoice, EveryCauseHasWordsInEveryFamilyOfAdvice) {
  for (const int error : {ENOENT, EEXIST, ENOTDIR, ENAMETOOLONG, ELOOP, ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EINVAL,
                          ENOSYS, EOPNOTSUPP, ENOLCK, EXDEV, EIO}) {
    for (const char* family : {"IDS_KEPT_ADVICE_", "IDS_SETTINGS_ADVICE_"}) {
      const std::string key = family + std::string(fnd::FileManager::causeOf(error));
      EXPECT_NE(fnd::Bundle::main().localizedString(key, "", "UserInterface"), key) << "no words for " << key;
    }
  }
  EXPECT_NE(fnd::Bundle::main().localizedString("IDS_KEPT_ADVICE_NAME_TAKEN", "", "UserInterface"),
            "IDS_KEPT_ADVICE_NAME_TAKEN");
}

// Every cause a refusal is told for has advice of its own, for scanning again and for the next
// start, that sends the user nowhere the program does not offer (its Preferences name no temporary
// folder); the advice for a reason in the system's words is the advice for its cause. Another
// folder is named the way the folder refused was: TMPDIR only for the folder the run reads it for,
// "TempFilePath" for the preferences' folder, a request's "TemporaryPath" for the folder it names.
TEST(RunTempFolderChoice, EveryCauseHasAdviceTheUserCanFollow) {
  const std::string chosen = testenv::freshFolder("advice-chosen").string();
  fnd::RunTempFolder::choose(chosen, false);
  struct Folder {
    std::string path;
    const char* namedBy;
    std::vector<const char*> namedNowhere;
  };
  const std::vector<Folder> folders{
      {fnd::Paths::tempDir(), "TMPDIR", {"TempFilePath", "TemporaryPath"}},
      {chosen, "TempFilePath", {"TMPDIR", "TemporaryPath"}},
      {fnd::Paths::configDir() + "/temp", "TempFilePath", {"TMPDIR", "TemporaryPath"}},
      {testenv::freshFolder("advice-request").string(), "TemporaryPath", {"TMPDIR", "TempFilePath"}}};
  for (const Folder& folder : folders) {
    for (const int error : {ENOENT, ENOTDIR, ENAMETOOLONG, ELOOP, fnd::RunTempFolder::kOthersCanRename, ENOSPC, EDQUOT,
                            EROFS, EACCES, EPERM, EINVAL, ENOSYS, EOPNOTSUPP, ENOLCK, EIO}) {
      SCOPED_TRACE(folder.path + ": " + fnd::RunTempFolder::reasonText(error));
      const std::string now = fnd::RunTempFolder::adviceText(error, folder.path);
      for (const std::string& advice : {now, fnd::RunTempFolder::nextStartAdviceText(error, folder.path)}) {
        EXPECT_FALSE(advice.empty());
        EXPECT_EQ(advice.find("IDS_"), std::string::npos) << "a key with no text: " << advice;
        EXPECT_EQ(advice.find("Preferences"), std::string::npos) << advice;
        for (const char* elsewhere : folder.namedNowhere) EXPECT_EQ(advice.find(elsewhere), std::string::npos) << advice;
      }
      EXPECT_EQ(fnd::RunTempFolder::adviceForReason(fnd::RunTempFolder::reasonText(error), folder.path), now);
    }
    // Another folder is the way out for a path too long, a read-only disk, a file system that
    // cannot hold the files: named where the folder was named.
    for (const int error : {ENAMETOOLONG, EROFS, EINVAL})
      EXPECT_NE(fnd::RunTempFolder::adviceText(error, folder.path).find(folder.namedBy), std::string::npos)
          << fnd::RunTempFolder::adviceText(error, folder.path);
    // Each cause its own: a full disk is not told to give itself rights, nor an odd file system
    // to make room.
    const std::string full = fnd::RunTempFolder::adviceText(ENOSPC, folder.path);
    EXPECT_NE(full, fnd::RunTempFolder::adviceText(ENOENT, folder.path));
    EXPECT_EQ(full.find("right"), std::string::npos) << full;
    const std::string flagless = fnd::RunTempFolder::adviceText(EINVAL, folder.path);
    EXPECT_EQ(flagless.find("room"), std::string::npos) << flagless;
    EXPECT_EQ(flagless.find("right"), std::string::npos) << flagless;
  }
  fnd::RunTempFolder::remove();
}

// The chosen folder's disk fills while the run's folder is held there (another program writing):
// the next use, and a writer that met the full disk, have the run's folder in the fallback, told
// once. A folder a request named is never given up, nor the fallback itself.
TEST(RunTempFolderChoice, AFolderThatFillsDuringTheRunIsGivenUpForTheFallback) {
  struct Case {
    const char* what;
    bool byTheWriter;  // the writer that met the full disk gives it up, else the next use finds it
  };
  for (const Case c : {Case{"found at the next use", false}, Case{"given up by the writer", true}}) {
    SCOPED_TRACE(c.what);
    fnd::RunTempFolder::remove();
    const fs::path wanted = testenv::freshFolder("fills-during-the-run");
    testenv::SmallDisk disk(wanted, "size=256k");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    const fs::path fallback = fnd::RunTempFolder::fallbackFor(wanted.string());
    NotUsedPosts posts;
    const std::string held = fnd::RunTempFolder::choose(wanted.string());
    ASSERT_EQ(fs::path(held).parent_path(), wanted);
    EXPECT_EQ(fnd::RunTempFolder::path(), held) << "kept while it takes files";
    ASSERT_TRUE(testenv::fillDisk(wanted));
    const std::string instead = c.byTheWriter ? fnd::RunTempFolder::giveUp(held, ENOSPC) : fnd::RunTempFolder::path();
    EXPECT_EQ(fs::path(instead).parent_path(), fallback);
    EXPECT_EQ(fnd::RunTempFolder::path(), instead);
    EXPECT_EQ(fnd::RunTempFolder::giveUp(held, ENOSPC), instead) << "a second writer is sent there too";
    EXPECT_EQ(posts.count, 1);
    const fnd::RunTempFolder::Refusal told = fnd::RunTempFolder::takeNotUsedToTell();
    EXPECT_EQ(told.folder, wanted.string());
    EXPECT_EQ(told.error, ENOSPC);
    EXPECT_EQ(told.instead, fallback.string());
    EXPECT_EQ(fnd::RunTempFolder::takeNotUsedToTell().error, 0) << "told once";
    EXPECT_EQ(fnd::RunTempFolder::giveUp(instead, ENOSPC), "") << "the fallback has none behind it";
    EXPECT_TRUE(fs::is_directory(held)) << "what the run wrote there stays until its end";
    fs::remove(wanted / "filler");
  }
  fnd::RunTempFolder::remove();
}

TEST(RunTempFolderChoice, AFolderARequestNamedIsNeverGivenUp) {
  fnd::RunTempFolder::remove();
  const fs::path preferences = testenv::freshFolder("preferences-own");
  const fs::path named = testenv::freshFolder("request-named");
  fnd::RunTempFolder::choose(preferences.string(), false);
  const std::string inside = fnd::RunTempFolder::privateFor(named.string());
  ASSERT_EQ(fs::path(inside).parent_path(), named);
  NotUsedPosts posts;
  EXPECT_FALSE(fnd::RunTempFolder::mayGiveUp(inside));
  EXPECT_TRUE(fnd::RunTempFolder::mayGiveUp(fnd::RunTempFolder::path()));
  for (const int error : {ENOSPC, EDQUOT, EROFS, ENOENT}) EXPECT_EQ(fnd::RunTempFolder::giveUp(inside, error), "") << error;
  // Nor for a cause that is not the folder's but the program's own (its ending, a descriptor it
  // lost); any refusal the folder answers (a failing disk among them) is the folder's.
  for (const int error : {0, ECANCELED, EBADF}) EXPECT_EQ(fnd::RunTempFolder::giveUp(fnd::RunTempFolder::path(), error), "");
  EXPECT_TRUE(fnd::RunTempFolder::isFolderCause(EIO));
  EXPECT_TRUE(fnd::RunTempFolder::isFolderCause(EACCES));
  EXPECT_EQ(posts.count, 0);
  EXPECT_EQ(fs::path(fnd::RunTempFolder::path()).parent_path(), preferences);
  fnd::RunTempFolder::remove();
}
