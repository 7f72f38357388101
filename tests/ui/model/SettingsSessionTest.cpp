// The settings folder's in-use mark: held by a running program as a lock, so that another start
// tells a running program's mark from one a run left behind, whatever else lies in the folder.
// The other program is a real process (this test binary run again), killed as a user would.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HeldUntilKilled.h"
#include "TestEnvironment.h"
#include "ui/model/SettingsSession.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFolder = "TRIVOLAN_SESSION_CHILD_FOLDER";
constexpr const char* kChildReport = "TRIVOLAN_SESSION_CHILD_REPORT";

// Another program on the same settings folder: this binary again, running only the helper below.
pid_t startOtherProgram(const std::string& folder, const fs::path& report) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildFolder) + "=" + folder);
  env.push_back(std::string(kChildReport) + "=" + report.string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=SettingsSessionOtherProgram.*";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

bool waitForFile(const fs::path& path) {
  for (int round = 0; round < 3000; ++round) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void killAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

std::vector<std::string> marks(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(Quirel_SettingsSession::kMarkPrefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The helper run by startOtherProgram; outside that it does nothing.
TEST(SettingsSessionOtherProgram, MarksTheFolderUntilKilled) {
  const char* folder = std::getenv(kChildFolder);
  const char* report = std::getenv(kChildReport);
  if (!folder || !report) GTEST_SKIP() << "runs only as the other program";
  Quirel_SettingsSession::begin(folder);
  std::ofstream(report) << "marked";
  testenv::holdUntilKilled();
}

// A running program's mark counts at every start and stays; once it is killed, its mark counts
// once, at the next start, and goes.
TEST(SettingsSession, ARunningProgramsMarkCountsAndStaysAKilledOnesGoesAtTheNextStart) {
  const std::string folder = testenv::freshFolder("session-two-programs").string() + "/";
  const fs::path report = testenv::freshFolder("session-report") / "marked";
  const pid_t other = startOtherProgram(folder, report);
  ASSERT_GT(other, 0);
  if (!waitForFile(report)) {
    killAndReap(other);
    FAIL() << "the other program never marked the folder";
  }
  const std::string theirs = Quirel_SettingsSession::kMarkPrefix + std::to_string(other);
  EXPECT_TRUE(Quirel_SettingsSession::begin(folder));
  // Both marks, in the order marks() lists them (by name: a process number may sort either way).
  std::vector<std::string> both{Quirel_SettingsSession::kMarkPrefix + std::to_string(::getpid()), theirs};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(marks(folder), both);
  Quirel_SettingsSession::end(folder);
  EXPECT_TRUE(Quirel_SettingsSession::begin(folder)) << "still running";
  Quirel_SettingsSession::end(folder);
  EXPECT_EQ(marks(folder), std::vector<std::string>{theirs});

  killAndReap(other);
  EXPECT_TRUE(Quirel_SettingsSession::begin(folder)) << "its run never closed";
  Quirel_SettingsSession::end(folder);
  EXPECT_TRUE(marks(folder).empty());
  EXPECT_FALSE(Quirel_SettingsSession::begin(folder)) << "counted once, not for good";
  Quirel_SettingsSession::end(folder);
}

// What else may carry the mark's name: a left mark with the number of a process that runs now
// (numbers are handed out again), one whose name is no number, a folder, a link. A left mark
// counts once and goes; what is not a plain file is not ours and is never followed nor counted.
TEST(SettingsSession, EntriesOfTheMarksNameCountOnceOrNotAtAll) {
  struct Case {
    const char* what;
    bool countsOnce;
  };
  const Case cases[] = {{"left by a process whose number now runs", true},
                        {"name that is no number", true},
                        {"folder", false},
                        {"link named as our own mark", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = testenv::freshFolder("session-entries").string() + "/";
    const fs::path target = testenv::freshFolder("session-link-target") / "elsewhere";
    const std::string what = c.what;
    if (what.rfind("left", 0) == 0) {
      std::ofstream(folder + Quirel_SettingsSession::kMarkPrefix + std::to_string(::getppid())) << "";
    } else if (what.rfind("name", 0) == 0) {
      std::ofstream(folder + Quirel_SettingsSession::kMarkPrefix + "x1") << "";
    } else if (what == "folder") {
      fs::create_directories(folder + Quirel_SettingsSession::kMarkPrefix + "1/inside");
    } else {
      fs::create_symlink(target, Quirel_SettingsSession::markPath(folder));
    }
    EXPECT_EQ(Quirel_SettingsSession::begin(folder), c.countsOnce);
    Quirel_SettingsSession::end(folder);
    EXPECT_FALSE(Quirel_SettingsSession::begin(folder)) << "the next start";
    Quirel_SettingsSession::end(folder);
    EXPECT_FALSE(fs::exists(target)) << "the link was never followed";
    if (what == "folder") {
      EXPECT_TRUE(fs::exists(folder + Quirel_SettingsSession::kMarkPrefix + "1/inside"));
    }
  }
}
