// One program per settings folder, with real processes: each program is this test binary run
// again with only the helper below, which claims its folder as the program's start does and then
// turns the main loop, writing down each time a later start brought it to the front. A second
// start on the same folder hands over and ends; a start with a request is refused while a program
// runs; a start on another folder runs beside; a killed program's lock is taken over.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "foundation/RunLoop.h"
#include "launcher/SingleProgram.h"

extern char** environ;

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "TRIVOLAN_SINGLE_FOLDER";    // the settings folder to claim
constexpr const char* kReport = "TRIVOLAN_SINGLE_REPORT";    // where the helper writes down
constexpr const char* kRequest = "TRIVOLAN_SINGLE_REQUEST";  // set: the start carries a request

void note(const std::string& what) { std::ofstream(std::getenv(kReport), std::ios::app) << what << std::endl; }

// The helper: claims, says what came of it, and while it runs notes every hand-over; it ends when
// its folder holds a file "stop" (or after a minute, so that no helper outlives a failed test).
TEST(SingleProgramHelper, ClaimsTheFolder) {
  if (!std::getenv(kReport)) GTEST_SKIP() << "runs only as a program of the single-program tests";
  const fs::path folder = std::getenv(kFolder);
  Zorvik_SingleProgram single(folder.string());
  const auto outcome = single.claim(std::getenv(kRequest) != nullptr, [] { note("front"); });
  if (outcome == Zorvik_SingleProgram::Outcome::HandedOver) return note("handed-over");
  if (outcome == Zorvik_SingleProgram::Outcome::Refused) return note("refused " + single.message());
  note("run");
  for (int round = 0; round < 1200 && !fs::exists(folder / "stop"); ++round)
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.05);
}

// One helper process.
class Start {
 public:
  Start(const fs::path& folder, const fs::path& report, bool withRequest = false) : report_(report) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kFolder) + "=" + folder.string());
    env.push_back(std::string(kReport) + "=" + report.string());
    if (withRequest) env.push_back(std::string(kRequest) + "=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SingleProgramHelper.ClaimsTheFolder";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = report.string() + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Start() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The lines the helper wrote down so far.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::ifstream in(report_);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find(' ')));
    return out;
  }
  // Waits (in rounds, at most 30 s) until the helper wrote `what` down `times` times.
  bool waitFor(const std::string& what, int times = 1) const {
    for (int round = 0; round < 600; ++round) {
      int seen = 0;
      for (const std::string& l : lines()) seen += l == what;
      if (seen >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits (at most 30 s) for the end; the exit code, or -1 when it did not end.
  int waitExit() {
    for (int round = 0; round < 600 && status_ < 0; ++round) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  fs::path report_;
  pid_t pid_ = -1;
  int status_ = -1;
};

TEST(SingleProgram, ASecondStartBringsTheFirstForwardAndEndsARequestIsRefusedAnotherFolderRunsBeside) {
  const fs::path root = testenv::freshFolder("single-program");
  const fs::path settings = root / "config" / "trivolan";
  const fs::path other = root / "other" / "trivolan";

  Start first(settings, root / "first");
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.waitFor("run"));

  Start second(settings, root / "second");
  EXPECT_EQ(second.waitExit(), 0);
  EXPECT_EQ(second.lines(), (std::vector<std::string>{"handed-over"}));
  EXPECT_TRUE(first.waitFor("front"));

  // A request is a job of its own: refused, with a message, and the first left as it was.
  Start request(settings, root / "request", true);
  EXPECT_EQ(request.waitExit(), 0);
  EXPECT_EQ(request.lines(), (std::vector<std::string>{"refused"}));
  std::ifstream said(root / "request");
  std::stringstream text;
  text << said.rdbuf();
  EXPECT_NE(text.str().find(settings.string()), std::string::npos) << text.str();

  // Another settings folder is another program, running beside the first.
  Start beside(other, root / "beside");
  EXPECT_TRUE(beside.waitFor("run"));

  // A third start on the first folder hands over again: the first still answers.
  Start third(settings, root / "third");
  EXPECT_EQ(third.waitExit(), 0);
  EXPECT_TRUE(first.waitFor("front", 2));
  EXPECT_EQ(beside.lines(), (std::vector<std::string>{"run"}));

  std::ofstream(settings / "stop").put('\n');
  std::ofstream(other / "stop").put('\n');
  EXPECT_EQ(first.waitExit(), 0);
  EXPECT_EQ(beside.waitExit(), 0);
}

TEST(SingleProgram, AKilledProgramsLockIsTakenOverAndTheProgramAfterAnEndedOneRuns) {
  const fs::path root = testenv::freshFolder("single-program-killed");
  const fs::path settings = root / "config" / "trivolan";

  Start killed(settings, root / "killed");
  ASSERT_TRUE(killed.waitFor("run"));
  killed.kill();
  ASSERT_FALSE(fs::is_empty(settings)) << "the killed program's lock stays behind";

  Start next(settings, root / "next");
  ASSERT_TRUE(next.waitFor("run")) << "the lock of a killed program is taken over";
  std::ofstream(settings / "stop").put('\n');
  EXPECT_EQ(next.waitExit(), 0);
  fs::remove(settings / "stop");

  // One that ended by itself leaves the folder free as well.
  Start after(settings, root / "after");
  ASSERT_TRUE(after.waitFor("run"));
  std::ofstream(settings / "stop").put('\n');
  EXPECT_EQ(after.waitExit(), 0);
}

}  // namespace
}  // namespace launchertest
