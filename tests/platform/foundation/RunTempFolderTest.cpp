// The program's own temporary folder: made on first use inside the temporary folder, removed at
// a normal end, and swept at a later start only once its program is gone. The other program is
// a real process (this test binary run again), killed as a user or the system would kill it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HeldUntilKilled.h"
#include "TestEnvironment.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildReport = "TRIVOLAN_RUN_TEMP_CHILD_REPORT";
constexpr const char* kChildTemp = "TRIVOLAN_RUN_TEMP_CHILD_TMPDIR";
constexpr const char* kChildBase = "TRIVOLAN_RUN_TEMP_CHILD_BASE";
constexpr const char* kChildRounds = "TRIVOLAN_RUN_TEMP_CHILD_ROUNDS";

std::string readWhole(const fs::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// Waits (bounded) until the file holds a line.
bool waitForLine(const fs::path& path) {
  for (int round = 0; round < 3000; ++round) {
    if (!readWhole(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Another program using the same temporary folder: this binary again, running only the helper
// below, which makes its own folder, reports it and waits to be killed.
// With `base`, its folder is the one it makes inside that shared folder.
// With `rounds`, it makes and removes its folder that many times instead, and reports how many
// of its folders were not there, or not whole, once made.
pid_t startOtherProgram(const fs::path& report, const std::string& base = {}, int rounds = 0) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildReport) + "=" + report.string());
  if (!base.empty()) env.push_back(std::string(kChildBase) + "=" + base);
  if (rounds > 0) env.push_back(std::string(kChildRounds) + "=" + std::to_string(rounds));
  env.push_back(std::string(kChildTemp) + "=" + fnd::Paths::tempDir());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=RunTempFolderOtherProgram.*";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

std::vector<std::string> runFolders() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fnd::Paths::tempDir(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(fnd::RunTempFolder::kPrefix, 0) == 0) names.push_back(e.path().string());
  }
  return names;
}

}  // namespace

// The helper run by startOtherProgram; outside that it does nothing.
TEST(RunTempFolderOtherProgram, HoldsItsFolderUntilKilled) {
  const char* report = std::getenv(kChildReport);
  const char* temp = std::getenv(kChildTemp);
  if (!report || !temp) GTEST_SKIP() << "runs only as the other program";
  ::setenv("TMPDIR", temp, 1);
  const char* base = std::getenv(kChildBase);
  if (const char* rounds = std::getenv(kChildRounds)) {
    int lost = 0;
    for (int round = 0; round < std::atoi(rounds); ++round) {
      const std::string folder = fnd::RunTempFolder::pathIn(base);
      if (fs::path(folder).parent_path() != fs::path(base) ||
          !fs::exists(folder + "/" + fnd::RunTempFolder::kOwnerFile))
        ++lost;
      fnd::RunTempFolder::remove();
    }
    std::ofstream(std::string(report) + ".part") << lost << "\n";
    fs::rename(std::string(report) + ".part", report);
    return;
  }
  const std::string mine = base ? fnd::RunTempFolder::pathIn(base) : fnd::RunTempFolder::path();
  std::ofstream(mine + "/PVTO_tmpTF000.TIF") << "half a page";
  std::ofstream(std::string(report) + ".part") << mine << "\n";
  fs::rename(std::string(report) + ".part", report);
  testenv::holdUntilKilled();
}

TEST(RunTempFolder, IsPrivateToTheProgramAndGoneAtItsEnd) {
  const std::string folder = fnd::RunTempFolder::path();
  EXPECT_EQ(fs::path(folder).parent_path().string(), fnd::Paths::tempDir());
  EXPECT_EQ(fs::path(folder).filename().string().rfind(fnd::RunTempFolder::kPrefix, 0), 0u);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fnd::RunTempFolder::path(), folder) << "one folder for the whole run";
  std::ofstream(folder + "/PVTO_tmpEX001.JPG") << "x";
  // A running program's own folder is never swept, not even by itself.
  fnd::RunTempFolder::sweepAbandoned();
  EXPECT_TRUE(fs::exists(folder + "/PVTO_tmpEX001.JPG"));
  fnd::RunTempFolder::remove();
  EXPECT_FALSE(fs::exists(folder));
  const std::string next = fnd::RunTempFolder::path();
  EXPECT_NE(next, folder);
  EXPECT_TRUE(fs::is_directory(next));
}

TEST(RunTempFolder, AStartSweepsOnlyTheFoldersOfProgramsThatAreGone) {
  const std::string mine = fnd::RunTempFolder::path();
  const fs::path report = testenv::freshFolder("other-program") / "report";
  const pid_t other = startOtherProgram(report);
  ASSERT_GT(other, 0);
  const bool reported = waitForLine(report);
  if (!reported) ::kill(other, SIGKILL);
  ASSERT_TRUE(reported);
  const std::string theirs = readWhole(report);
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(fs::exists(theirs + "/PVTO_tmpTF000.TIF"));

  // Killed while making its folder, before the folder took its final name: marked as ours.
  const std::string killedWhileMaking = fnd::Paths::tempDir() + "/trivolan-new-xyz789";
  fs::create_directories(killedWhileMaking);
  fs::permissions(killedWhileMaking, fs::perms::owner_all);
  std::ofstream(killedWhileMaking + "/" + fnd::RunTempFolder::kOwnerFile) << fnd::RunTempFolder::kOwnerMark;
  std::ofstream(killedWhileMaking + "/half a page") << "x";
  // Not ours to touch: a file, a link and folders that merely have the name (one of the user's
  // own, with nothing or with an owner file that carries no mark of ours).
  const std::string plainFile = fnd::Paths::tempDir() + "/" + fnd::RunTempFolder::kPrefix + "file00";
  std::ofstream(plainFile) << "x";
  const fs::path target = testenv::freshFolder("link-target");
  std::ofstream(target / "keep") << "x";
  const std::string link = fnd::Paths::tempDir() + "/" + fnd::RunTempFolder::kPrefix + "link00";
  fs::create_directory_symlink(target, link);
  const std::string usersOwn = fnd::Paths::tempDir() + "/" + fnd::RunTempFolder::kPrefix + "abc123";
  fs::create_directories(usersOwn);
  fs::permissions(usersOwn, fs::perms::owner_all);
  std::ofstream(usersOwn + "/thesis.txt") << "the user's";
  const std::string unmarked = fnd::Paths::tempDir() + "/" + fnd::RunTempFolder::kPrefix + "def456";
  fs::create_directories(unmarked);
  fs::permissions(unmarked, fs::perms::owner_all);
  std::ofstream(unmarked + "/" + fnd::RunTempFolder::kOwnerFile) << "";
  std::ofstream(unmarked + "/notes.txt") << "the user's";

  // The other program runs: its folder stays.
  EXPECT_EQ(fnd::RunTempFolder::sweepAbandoned(), 1);
  EXPECT_FALSE(fs::exists(killedWhileMaking));
  EXPECT_TRUE(fs::exists(usersOwn + "/thesis.txt"));
  EXPECT_TRUE(fs::exists(unmarked + "/notes.txt"));
  EXPECT_TRUE(fs::exists(theirs + "/PVTO_tmpTF000.TIF"));

  ASSERT_EQ(::kill(other, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFSIGNALED(status));
  // Killed, it left its folder behind; the next start takes it away, and only it.
  EXPECT_TRUE(fs::exists(theirs));
  EXPECT_EQ(fnd::RunTempFolder::sweepAbandoned(), 1);
  EXPECT_FALSE(fs::exists(theirs));
  EXPECT_TRUE(fs::is_directory(mine));
  EXPECT_TRUE(fs::exists(plainFile));
  EXPECT_TRUE(fs::exists(target / "keep"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(usersOwn + "/thesis.txt"));
  EXPECT_TRUE(fs::exists(unmarked + "/notes.txt"));
  EXPECT_EQ(runFolders().size(), 5u);  // ours, the file, the link and the user's two folders
  fs::remove_all(usersOwn);
  fs::remove_all(unmarked);
}

// A temporary folder two programs share (the one beside the settings, or one the user chose):
// each program works in a folder of its own inside it, which its end removes, and a later first
// use sweeps only the folders of programs that are gone. What else the shared folder holds stays.
TEST(RunTempFolder, InASharedFolderEachProgramHasItsOwn) {
  const fs::path shared = testenv::freshFolder("shared-temp");
  std::ofstream(shared / "PreviewBackup.plist") << "kept between runs";
  // A folder of the user's under the name of ours: not ours, and kept.
  const std::string usersOwn = (shared / (std::string(fnd::RunTempFolder::kPrefix) + "old000")).string();
  fs::create_directories(usersOwn);
  std::ofstream(usersOwn + "/thesis.txt") << "the user's";

  const fs::path report = testenv::freshFolder("other-program-shared") / "report";
  const pid_t other = startOtherProgram(report, shared.string());
  ASSERT_GT(other, 0);
  const bool reported = waitForLine(report);
  if (!reported) ::kill(other, SIGKILL);
  ASSERT_TRUE(reported);
  const std::string theirs = readWhole(report);
  EXPECT_EQ(fs::path(theirs).parent_path(), shared);

  const std::string mine = fnd::RunTempFolder::pathIn(shared.string() + "/");
  EXPECT_EQ(fs::path(mine).parent_path(), shared);
  EXPECT_NE(mine, theirs);
  EXPECT_NE(mine, fnd::RunTempFolder::path());
  EXPECT_EQ(fnd::RunTempFolder::pathIn(shared.string()), mine) << "one folder for the whole run";
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(usersOwn + "/thesis.txt")) << "a folder that merely has the name stays";
  EXPECT_TRUE(fs::exists(theirs + "/PVTO_tmpTF000.TIF")) << "a running program's stays";

  // Our end takes our folders, not theirs, not the shared folder's own files.
  fnd::RunTempFolder::remove();
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(theirs + "/PVTO_tmpTF000.TIF"));
  EXPECT_TRUE(fs::exists(shared / "PreviewBackup.plist"));

  ASSERT_EQ(::kill(other, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  // Killed, it left its folder; the next run's first use takes it away.
  const std::string next = fnd::RunTempFolder::pathIn(shared.string());
  EXPECT_FALSE(fs::exists(theirs));
  EXPECT_TRUE(fs::is_directory(next));
  EXPECT_TRUE(fs::exists(shared / "PreviewBackup.plist"));

  // A folder that is not there cannot hold one: the program's own temporary folder takes the
  // files, so a scan never names a folder that does not exist.
  const std::string missing = (shared / "missing").string() + "/";
  EXPECT_EQ(fnd::RunTempFolder::pathIn(missing), fnd::RunTempFolder::path());
  fnd::RunTempFolder::remove();
}

// When no private folder can be made in the temporary folder (missing, or a file in its place),
// none is handed out, never the shared folder itself: the folder and the reason are told, and a
// chosen folder that fails too gives none either. Once the folder takes one, it is made.
TEST(RunTempFolder, NoPrivateFolderGivesNoneAndSaysWhereAndWhy) {
  const fs::path root = testenv::freshFolder("run-temp-refused");
  std::ofstream(root / "a-file") << "not a folder";
  struct Case {
    const char* what;
    fs::path base;
    int reason;
  };
  const Case cases[] = {{"missing", root / "missing", ENOENT}, {"a file", root / "a-file", ENOTDIR}};
  const std::string saved = fnd::Paths::tempDir();
  fnd::RunTempFolder::remove();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("TMPDIR", c.base.c_str(), 1);
    EXPECT_EQ(fnd::RunTempFolder::path(), "");
    const fnd::RunTempFolder::Refusal refusal = fnd::RunTempFolder::refusal();
    EXPECT_EQ(refusal.folder, c.base.string());
    EXPECT_EQ(refusal.error, c.reason);
    EXPECT_EQ(fnd::RunTempFolder::pathIn((root / "chosen-missing").string()), "");
  }
  ::setenv("TMPDIR", saved.c_str(), 1);
  const std::string made = fnd::RunTempFolder::path();
  EXPECT_EQ(fs::path(made).parent_path().string(), saved);
  EXPECT_TRUE(fs::is_directory(made));
  fnd::RunTempFolder::remove();
}

// A chosen folder that cannot take files, from the start or since: the files go to a folder
// that can (the program's own temporary folder, or a new folder in the chosen one).
TEST(RunTempFolder, AChosenFolderThatCannotTakeFilesIsReplaced) {
  const fs::path readOnly = testenv::freshFolder("chosen-read-only");
  if (::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0) {
    GTEST_SKIP() << "no read-only file system can be mounted here: " << std::strerror(errno);
  }
  const std::string own = fnd::RunTempFolder::path();
  EXPECT_EQ(fnd::RunTempFolder::pathIn(readOnly.string()), own) << "read-only from the start";

  const fs::path chosen = testenv::freshFolder("chosen-goes");
  const std::string first = fnd::RunTempFolder::pathIn(chosen.string());
  EXPECT_EQ(fs::path(first).parent_path(), chosen);
  fs::remove_all(first);
  const std::string second = fnd::RunTempFolder::pathIn(chosen.string());
  EXPECT_EQ(fs::path(second).parent_path(), chosen) << "removed while in use: made again";
  EXPECT_TRUE(fs::is_directory(second));
  fs::remove_all(chosen);
  EXPECT_EQ(fnd::RunTempFolder::pathIn(chosen.string()), own) << "the chosen folder itself went";

  ::umount2(readOnly.c_str(), MNT_DETACH);
  fnd::RunTempFolder::remove();
}

// A start sweeps while another program is making its folder in the same temporary folder: the
// folder being made is never taken from under it, however the two meet.
TEST(RunTempFolder, ASweepNeverTakesAFolderAnotherProgramIsMaking) {
  const fs::path shared = testenv::freshFolder("shared-making");
  const fs::path report = testenv::freshFolder("other-program-making") / "report";
  const pid_t other = startOtherProgram(report, shared.string(), 3000);
  ASSERT_GT(other, 0);
  int sweeps = 0;
  for (int round = 0; round < 200000 && readWhole(report).empty(); ++round) {
    fnd::RunTempFolder::sweepAbandonedIn(shared.string());
    ++sweeps;
  }
  const bool reported = waitForLine(report);
  if (!reported) ::kill(other, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(reported);
  EXPECT_EQ(readWhole(report), "0") << "folders lost while being made, over " << sweeps << " sweeps";
}

// Names another user made in the shared temporary folder first, or a making lock that cannot be
// had at all: the run still works in a private folder of its own, never in the shared folder
// itself, and its end leaves nothing of its making behind.
TEST(RunTempFolder, NoNameInTheSharedFolderSendsTheRunThereAndItsEndLeavesNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& temp, const fs::path& settings)> make;
  };
  const std::vector<Case> cases = {
      {"a temporary folder all users share, another user's making name taken in it",
       [](const fs::path& temp, const fs::path&) {
         ::chmod(temp.c_str(), 01777);
         for (const std::string& name : {std::string(".trivolan-making"), ".trivolan-making-" + std::to_string(::geteuid())}) {
           std::ofstream(temp / name) << "";
           ::chown((temp / name).c_str(), 65534, 65534);
           ::chmod((temp / name).c_str(), 0600);
         }
       }},
      {"a folder in the making lock's place",
       [](const fs::path& temp, const fs::path&) { fs::create_directories(temp / ".trivolan-making" / "x"); }},
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtime ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path temp = fnd::Paths::tempDir();
    const fs::path settings = fnd::Paths::configDir();
    fs::create_directories(settings);
    c.make(temp, settings);
    auto entries = [](const fs::path& folder) {
      std::vector<std::string> names;
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    const std::vector<std::string> tempBefore = entries(temp), settingsBefore = entries(settings);

    const std::string folder = fnd::RunTempFolder::path();
    EXPECT_NE(fs::path(folder), temp);
    EXPECT_EQ(fs::path(folder).parent_path(), temp);
    EXPECT_EQ(fs::path(folder).filename().string().rfind(fnd::RunTempFolder::kPrefix, 0), 0u) << folder;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    const fs::path chosen = testenv::freshFolder("chosen-temp");
    const std::string inChosen = fnd::RunTempFolder::pathIn(chosen.string());
    EXPECT_EQ(fs::path(inChosen).parent_path(), chosen);

    fnd::RunTempFolder::remove();
    EXPECT_EQ(entries(temp), tempBefore);
    EXPECT_EQ(entries(settings), settingsBefore);
    EXPECT_TRUE(entries(chosen).empty());
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(temp, ignored)) fs::remove_all(e.path(), ignored);
    ::chmod(temp.c_str(), 0755);
    fs::remove_all(settings, ignored);
  }
  if (runtime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

// Another account renames a folder of the user's onto the run folders' name pattern in a team
// folder, before a start, a request or a Close sweeps there: it carries no mark of ours, and
// nothing of it is touched.
TEST(RunTempFolder, AFolderOfTheUsersUnderOurNameIsNeverSwept) {
  struct Case {
    const char* what;
    std::function<void()> sweep;
  };
  const fs::path team = testenv::freshFolder("team-sweep");
  ::chmod(team.c_str(), 01777);
  const std::vector<Case> cases = {
      {"a start", [&] { fnd::RunTempFolder::sweepAbandonedIn(team.string(), true); }},
      {"a request's folder", [&] { fnd::RunTempFolder::privateFor(team.string()); }},
      {"the window's folder at a Close", [&] { fnd::RunTempFolder::pathIn(team.string()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& kind : {std::string("private"), std::string("open"), std::string("with an owner file")}) {
      SCOPED_TRACE(kind);
      const fs::path project = team / (std::string(fnd::RunTempFolder::kPrefix) + "AAAAAA");
      fs::create_directories(project / "chapters");
      std::ofstream(project / "thesis.txt") << "the user's only copy";
      std::ofstream(project / "chapters" / "one.txt") << "the user's";
      if (kind == "with an owner file") std::ofstream(project / fnd::RunTempFolder::kOwnerFile) << "";
      fs::permissions(project, kind == "open" ? fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read
                                              : fs::perms::owner_all);
      c.sweep();
      EXPECT_TRUE(fs::exists(project / "thesis.txt"));
      EXPECT_TRUE(fs::exists(project / "chapters" / "one.txt"));
      fnd::RunTempFolder::remove();
      EXPECT_TRUE(fs::exists(project / "thesis.txt"));
      fs::remove_all(project);
    }
  }
}

// Mid-run, the run folder is swapped under its name: for a folder of the user's, for a link to a
// folder of another account's, or a folder is mounted over it. The end removes only what the
// program made, through the folder it made: nothing under the name now is touched.
TEST(RunTempFolder, TheEndRemovesTheFolderItMadeNotWhatTookItsName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to give a folder to another account";
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  struct Case {
    const char* what;
    bool mount;
  };
  const Case cases[] = {{"the user's folder renamed onto its name", false},
                        {"a link to another account's folder", false},
                        {"another folder mounted over it", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path base = testenv::freshFolder("swap-base");
    const std::string mine = fnd::RunTempFolder::pathIn(base.string());
    ASSERT_EQ(fs::path(mine).parent_path(), base);
    std::ofstream(mine + "/velmor-1-0.tmp") << "our page";
    fs::create_directories(mine + "/sub");
    std::ofstream(mine + "/sub/part") << "ours";
    const fs::path theirs = testenv::freshFolder("swap-theirs");
    std::ofstream(theirs / "velmor-1-0.tmp") << "their bytes";
    std::ofstream(theirs / "thesis.txt") << "kept";
    ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
    const fs::path movedAway = base / "moved-away";
    if (c.mount) {
      if (::mount(theirs.c_str(), mine.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        fnd::RunTempFolder::remove();
        GTEST_SKIP() << "no bind mount can be made here: " << std::strerror(errno);
      }
    } else {
      fs::rename(mine, movedAway);
      if (std::string(c.what).find("link") != std::string::npos) {
        fs::create_directory_symlink(theirs, mine);
      } else {
        fs::rename(theirs, mine);
      }
    }
    fnd::RunTempFolder::remove();
    const fs::path now = c.mount || std::string(c.what).find("link") != std::string::npos ? theirs : fs::path(mine);
    EXPECT_TRUE(fs::exists(now / "thesis.txt")) << "nothing of anyone's removed";
    EXPECT_TRUE(fs::exists(now / "velmor-1-0.tmp"));
    if (c.mount) {
      ::umount2(mine.c_str(), MNT_DETACH);
      EXPECT_FALSE(fs::exists(mine + "/velmor-1-0.tmp")) << "what it made is gone";
    } else {
      EXPECT_FALSE(fs::exists(movedAway / "velmor-1-0.tmp")) << "what it made is gone, wherever it was moved";
      EXPECT_FALSE(fs::exists(movedAway / "sub"));
    }
    fs::remove_all(base);
  }
}

// The run's one folder, chosen from the preferences: a folder in which others can rename entries
// is given up for the one fallback, which path() then answers for every part of the run, and the
// reason is handed out to be told once.
TEST(RunTempFolderChoice, OneFolderForTheRunWithOneFallbackToldOnce) {
  struct Case {
    const char* name;
    bool team;         // the folder asked for is a team folder (0777, no sticky bit)
    bool settingsTemp; // the folder asked for is "temp" in the settings folder
  };
  for (const Case& c : {Case{"own folder", false, false}, Case{"team folder", true, false},
                        Case{"settings temp refused", true, true}}) {
    SCOPED_TRACE(c.name);
    fnd::RunTempFolder::remove();
    const fs::path wanted = c.settingsTemp ? fs::path(fnd::Paths::configDir()) / "temp" : testenv::freshFolder("wanted");
    fs::create_directories(wanted);
    ::chmod(wanted.c_str(), c.team ? 0777 : 0700);
    const std::string used = fnd::RunTempFolder::choose(wanted.string());
    ASSERT_FALSE(used.empty());
    const std::string expectedBase =
        !c.team ? wanted.string() : c.settingsTemp ? fnd::Paths::tempDir() : fnd::Paths::configDir() + "/temp";
    EXPECT_EQ(fs::path(used).parent_path().string(), expectedBase);
    EXPECT_EQ(fnd::RunTempFolder::path(), used) << "the save pipeline works where the scan does";
    EXPECT_EQ(fnd::RunTempFolder::choose(wanted.string()), used) << "chosen once";
    const fnd::RunTempFolder::Refusal told = fnd::RunTempFolder::takeNotUsedToTell();
    EXPECT_EQ(told.error, c.team ? fnd::RunTempFolder::kOthersCanRename : 0);
    if (c.team) {
      EXPECT_EQ(told.folder, wanted.string());
    }
    EXPECT_EQ(fnd::RunTempFolder::takeNotUsedToTell().error, 0) << "told once";
    if (c.team) {
      EXPECT_TRUE(fs::is_empty(wanted)) << "nothing in the team folder";
    }
    ::chmod(wanted.c_str(), 0700);
  }
  fnd::RunTempFolder::remove();
}
