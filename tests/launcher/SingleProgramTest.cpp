// One program per settings folder, with real processes: each program is this test binary run
// again with only the helper below, which claims its folder as the program's start does and then
// turns the main loop, writing down each time a later start brought it to the front. A second
// start on the same folder hands over and ends; a start with a request is refused while a program
// runs; a start on another folder runs beside; a killed program's lock is taken over, whenever
// the kill came; whatever stands in the lock's place is no lock; and the running program answers
// only its own user, a few short messages at a time, whatever its peers send.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
constexpr const char* kSingleReport = "TRIVOLAN_SINGLE_REPORT";    // where the helper writes down
constexpr const char* kRequest = "TRIVOLAN_SINGLE_REQUEST";  // set: the start carries a request
constexpr const char* kKnock = "TRIVOLAN_SINGLE_KNOCK";      // set: only knock at this socket

void note(const std::string& what) { std::ofstream(std::getenv(kSingleReport), std::ios::app) << what << std::endl; }

// A connection to the socket at `path`, -1 when none can be made. Made through the socket's folder
// held open, as the program does: a deep folder's path does not fit in a socket's address.
int connectTo(const std::string& path) {
  const fs::path socket = path;
  const int folder = ::open(socket.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  const std::string address = "/proc/self/fd/" + std::to_string(folder) + "/" + socket.filename().string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::strncpy(to.sun_path, address.c_str(), sizeof to.sun_path - 1);
  const bool made = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  ::close(folder);
  if (made) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Says "front" at the socket as a later start does and tells what came of it: "unreachable",
// "answered", "closed" (closed without an answer) or "silent" (nothing within 30 s, the bound of
// this file's other waits on a program: a busy machine can keep one from answering for a while).
std::string knock(const std::string& path) {
  const int fd = connectTo(path);
  if (fd < 0) return "unreachable";
  ::send(fd, "front\n", 6, MSG_NOSIGNAL);
  pollfd wait{fd, POLLIN, 0};
  char answer[16];
  std::string said = "silent";
  if (::poll(&wait, 1, 30000) == 1) said = ::recv(fd, answer, sizeof answer, 0) > 0 ? "answered" : "closed";
  ::close(fd);
  return said;
}

// A folder of its own for one test's settings folders, wherever TMPDIR is.
fs::path testFolder() { return testenv::freshFolder("single-program"); }

// A folder under `base` whose path is longer than 200 characters: no socket's address spells a
// path inside it (107 bytes at most), as in a deep home folder.
fs::path deepFolder(const fs::path& base) {
  fs::path deep = base;
  while (deep.string().size() <= 200) deep /= "a-folder-deep-in-a-long-home-folder";
  fs::create_directories(deep);
  return deep;
}

// The helper: claims, says what came of it, and while it runs notes every hand-over; it ends when
// its folder holds a file "stop" (or after two minutes, so that no helper outlives a failed test).
TEST(SingleProgramHelper, ClaimsTheFolder) {
  if (!std::getenv(kSingleReport)) GTEST_SKIP() << "runs only as a program of the single-program tests";
  if (const char* socket = std::getenv(kKnock)) return note(knock(socket));
  const fs::path folder = std::getenv(kFolder);
  Zorvik_SingleProgram single(folder.string());
  const auto outcome = single.claim(std::getenv(kRequest) != nullptr, [] { note("front"); });
  if (outcome == Zorvik_SingleProgram::Outcome::HandedOver) return note("handed-over");
  if (outcome == Zorvik_SingleProgram::Outcome::Refused) return note("refused " + single.message());
  note("run");
  note("socket " + single.socketPath());
  // Bounded by the clock, not by rounds: a flood of peers makes the rounds short.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!fs::exists(folder / "stop") && std::chrono::steady_clock::now() < end)
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.05);
}

// How a helper is started beside its folder and report: with a request, with more of the
// environment (NAME=VALUE, replacing the same name), and through a command that runs it (as
// another user).
struct StartOptions {
  bool withRequest = false;
  std::vector<std::string> env;
  std::vector<std::string> through;
};

// One helper process.
class Start {
 public:
  Start(const fs::path& folder, const fs::path& report, const StartOptions& options = {}) : report_(report) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kFolder) + "=" + folder.string());
    env.push_back(std::string(kSingleReport) + "=" + report.string());
    if (options.withRequest) env.push_back(std::string(kRequest) + "=1");
    for (const std::string& given : options.env) {
      const std::string name = given.substr(0, given.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      env.push_back(given);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.through;
    args.push_back(fs::read_symlink("/proc/self/exe").string());
    args.push_back("--gtest_filter=SingleProgramHelper.ClaimsTheFolder");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = report.string() + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Start() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The rest of the first line the helper wrote down starting with `what` and a space.
  std::string said(const std::string& what) const {
    std::ifstream in(report_);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(what + " ", 0) == 0) return line.substr(what.size() + 1);
    return {};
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
  pid_t pid() const { return pid_; }

 private:
  fs::path report_;
  pid_t pid_ = -1;
  int status_ = -1;
};

TEST(SingleProgram, ASecondStartBringsTheFirstForwardAndEndsARequestIsRefusedAnotherFolderRunsBeside) {
  const fs::path root = testFolder();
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
  Start request(settings, root / "request", {.withRequest = true});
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
  EXPECT_EQ(beside.lines(), (std::vector<std::string>{"run", "socket"}));

  std::ofstream(settings / "stop").put('\n');
  std::ofstream(other / "stop").put('\n');
  EXPECT_EQ(first.waitExit(), 0);
  EXPECT_EQ(beside.waitExit(), 0);
}

TEST(SingleProgram, AKilledProgramsLockIsTakenOverAndTheProgramAfterAnEndedOneRuns) {
  const fs::path root = testFolder();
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

  // One that ended by itself leaves the folder free as well, with nothing of its lock or its
  // socket left in it.
  Start after(settings, root / "after");
  ASSERT_TRUE(after.waitFor("run"));
  std::ofstream(settings / "stop").put('\n');
  EXPECT_EQ(after.waitExit(), 0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(settings)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"stop"});
}

// Stops the helper running on `folder` and waits for its end; true once it ended well.
bool stop(Start& program, const fs::path& folder) {
  std::ofstream(folder / "stop").put('\n');
  const bool ended = program.waitExit() == 0;
  fs::remove(folder / "stop");
  return ended;
}

// The settings folder renamed while the program runs (by the user, or another account where the
// folder above lets it) and another folder made at its name: the end removes its lock and its
// socket's folder from the folder it held, never what now stands at the old name.
TEST(SingleProgram, ItsEndRemovesFromTheFolderItHeldNotFromAnotherAtItsOldName) {
  const fs::path root = testFolder();
  const fs::path settings = root / "trivolan", moved = root / "moved";
  Start program(settings, root / "program", {.env = {"XDG_RUNTIME_DIR="}});
  ASSERT_TRUE(program.waitFor("run"));
  ASSERT_TRUE(fs::exists(settings / ".trivolan-socket"));
  fs::rename(settings, moved);
  fs::create_directories(settings / ".trivolan-socket");
  std::ofstream(settings / Zorvik_SingleProgram::kLockName) << "another program's lock";
  EXPECT_TRUE(stop(program, settings));
  EXPECT_TRUE(fs::exists(settings / ".trivolan-socket")) << "the other folder's was removed";
  EXPECT_EQ(testenv::readFile(settings / Zorvik_SingleProgram::kLockName), "another program's lock");
  EXPECT_FALSE(fs::exists(moved / Zorvik_SingleProgram::kLockName)) << "its own lock stayed";
  EXPECT_FALSE(fs::exists(moved / ".trivolan-socket")) << "its own socket's folder stayed";
}

// Killed at any point of its start (before, while and after it takes the lock and listens): the
// next start runs, and the start after that hands over to it.
TEST(SingleProgram, AKillAtAnyPointOfTheStartLeavesTheFolderToTheNextStart) {
  const fs::path root = testFolder();
  const fs::path settings = root / "config" / "trivolan";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("killed " + std::to_string(round * 15) + " ms after its start");
    const std::string n = std::to_string(round);
    Start killed(settings, root / ("killed-" + n));
    ASSERT_TRUE(killed.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 15));
    killed.kill();
    Start next(settings, root / ("next-" + n));
    ASSERT_TRUE(next.waitFor("run"));
    Start later(settings, root / ("later-" + n));
    EXPECT_EQ(later.waitExit(), 0);
    EXPECT_EQ(later.lines(), (std::vector<std::string>{"handed-over"}));
    EXPECT_TRUE(next.waitFor("front"));
    ASSERT_TRUE(stop(next, settings));
  }
}

// The socket lies in the user's runtime folder when the session has one, else in the settings
// folder; a later start finds the program wherever it listens, with or without one.
TEST(SingleProgram, ALaterStartFindsTheProgramWithOrWithoutARuntimeFolder) {
  const fs::path root = testFolder();
  const fs::path runtime = root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const std::string withRuntime = "XDG_RUNTIME_DIR=" + runtime.string(), without = "XDG_RUNTIME_DIR=";
  struct Case {
    const char* what;
    std::string first, later;
    const char* listensIn;
    const char* outcome;
  };
  // Without the runtime folder a later start cannot know of a program listening in it: it waits,
  // then says so.
  const std::vector<Case> cases = {
      {"both with one", withRuntime, withRuntime, "runtime", "handed-over"},
      {"the program without, the later start with", without, withRuntime, ".trivolan-socket", "handed-over"},
      {"the program with, the later start without", withRuntime, without, "runtime", "refused"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path settings = root / ("config-" + std::to_string(++n)) / "trivolan";
    Start program(settings, root / ("program-" + std::to_string(n)), {.env = {c.first}});
    ASSERT_TRUE(program.waitFor("run"));
    EXPECT_NE(program.said("socket").find(c.listensIn), std::string::npos) << program.said("socket");
    Start later(settings, root / ("later-" + std::to_string(n)), {.env = {c.later}});
    EXPECT_EQ(later.waitExit(), 0);
    EXPECT_EQ(later.lines(), (std::vector<std::string>{c.outcome}));
    if (std::string(c.outcome) == "handed-over") {
      EXPECT_TRUE(program.waitFor("front"));
    }
    EXPECT_TRUE(stop(program, settings));
  }
}

// However deep the settings folder (and the runtime folder) lie, a second start hands over to the
// program and ends, the program is brought forward, and nothing of the socket stays after its end.
TEST(SingleProgram, ASecondStartHandsOverWhateverTheLengthOfTheFoldersPaths) {
  const fs::path root = deepFolder(testFolder());
  const fs::path runtime = root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  struct Case {
    const char* what;
    std::string env;
    fs::path listensIn;  // the folder the program's socket lies in, under the settings folder's own
  };
  const std::vector<Case> cases = {
      {"no runtime folder", "XDG_RUNTIME_DIR=", ".trivolan-socket"},
      {"a runtime folder as deep", "XDG_RUNTIME_DIR=" + runtime.string(), runtime},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path settings = root / ("config-" + std::to_string(++n)) / "trivolan";
    const fs::path listensIn = c.listensIn.is_absolute() ? c.listensIn : settings / c.listensIn;
    Start program(settings, root / ("program-" + std::to_string(n)), {.env = {c.env}});
    ASSERT_TRUE(program.waitFor("run"));
    const fs::path socket = program.said("socket");
    EXPECT_EQ(socket.parent_path(), listensIn);
    EXPECT_GT(socket.string().size(), sizeof(sockaddr_un::sun_path));
    EXPECT_TRUE(fs::is_socket(socket));

    Start later(settings, root / ("later-" + std::to_string(n)), {.env = {c.env}});
    EXPECT_EQ(later.waitExit(), 0);
    EXPECT_EQ(later.lines(), (std::vector<std::string>{"handed-over"}));
    EXPECT_TRUE(program.waitFor("front"));
    // A peer reaching the socket by its own way in is answered the same.
    EXPECT_EQ(knock(socket), "answered");
    EXPECT_TRUE(program.waitFor("front", 2));

    EXPECT_TRUE(stop(program, settings));
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the socket outlived its program";
    EXPECT_TRUE(!fs::exists(listensIn) || fs::is_empty(listensIn)) << "left in the socket's folder";
    EXPECT_FALSE(fs::exists(fs::symlink_status(settings / ".trivolan-socket")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(settings / Zorvik_SingleProgram::kLockName)));
  }
}

// A start killed while it listened can leave, in the settings folder's own socket folder, its
// socket and the hidden folder the socket is made in: the next program, which holds the lock,
// clears them; what is no piece of a socket stays; after its end only that is left.
TEST(SingleProgram, WhatAKilledStartLeftOfItsSocketGoesWithTheNextProgram) {
  const fs::path root = testFolder();
  const fs::path settings = root / "config" / "trivolan";
  const fs::path inside = settings / ".trivolan-socket";
  for (const fs::path& folder : {inside / ".a1B2c3", inside / ".d4E5f6"}) fs::create_directories(folder);
  for (const fs::path& folder : {inside, inside / ".a1B2c3", inside / ".d4E5f6"})
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  for (const fs::path& socket : {inside / ".d4E5f6" / "front", inside / "front", inside / "older"})
    ASSERT_EQ(::mknod(socket.c_str(), S_IFSOCK | 0600, 0), 0) << socket;
  std::ofstream(inside / "notes.txt") << "not a socket\n";

  Start program(settings, root / "program", {.env = {"XDG_RUNTIME_DIR="}});
  ASSERT_TRUE(program.waitFor("run"));
  EXPECT_EQ(fs::path(program.said("socket")).parent_path(), inside);
  Start later(settings, root / "later", {.env = {"XDG_RUNTIME_DIR="}});
  EXPECT_EQ(later.waitExit(), 0);
  EXPECT_EQ(later.lines(), (std::vector<std::string>{"handed-over"}));
  EXPECT_TRUE(program.waitFor("front"));
  EXPECT_TRUE(stop(program, settings));

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(inside)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
  fs::remove(inside / "notes.txt");
  Start after(settings, root / "after", {.env = {"XDG_RUNTIME_DIR="}});
  ASSERT_TRUE(after.waitFor("run"));
  EXPECT_TRUE(stop(after, settings));
  EXPECT_FALSE(fs::exists(fs::symlink_status(inside))) << "the socket's folder outlived the program";
}

// Whatever is found in the lock's place holds no lock: the start runs, and takes nothing it finds
// there for its own (a link goes, never what it points to). Only what cannot be taken away
// refuses the start, with the folder named.
TEST(SingleProgram, WhatStandsInTheLocksPlaceIsNoLock) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& lock, const fs::path& root)> make;
    bool runs;
  };
  const std::vector<Case> cases = {
      {"a lock written on another machine",
       [](const fs::path& lock, const fs::path&) { std::ofstream(lock) << "4242\nanother-host\ntrivolan\n"; }, true},
      {"an empty lock", [](const fs::path& lock, const fs::path&) { std::ofstream{lock}; }, true},
      {"garbage", [](const fs::path& lock, const fs::path&) { std::ofstream(lock) << std::string(5000, '\x7f'); }, true},
      {"an empty folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, true},
      {"a pipe", [](const fs::path& lock, const fs::path&) { ::mkfifo(lock.c_str(), 0600); }, true},
      {"a link to nowhere", [](const fs::path& lock, const fs::path& root) { fs::create_symlink(root / "nowhere", lock); },
       true},
      {"a link to a user's file",
       [](const fs::path& lock, const fs::path& root) {
         std::ofstream(root / "letter.txt") << "Dear Sir";
         fs::create_symlink(root / "letter.txt", lock);
       },
       true},
      {"a folder with a file in it",
       [](const fs::path& lock, const fs::path&) {
         fs::create_directory(lock);
         std::ofstream(lock / "notes.txt") << "mine";
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = testFolder();
    const fs::path settings = root / "config" / "trivolan";
    fs::create_directories(settings);
    const fs::path lock = settings / Zorvik_SingleProgram::kLockName;
    c.make(lock, root);
    Start start(settings, root / ("start-" + std::to_string(++n)));
    if (!c.runs) {
      EXPECT_EQ(start.waitExit(), 0);
      EXPECT_EQ(start.lines(), (std::vector<std::string>{"refused"}));
      EXPECT_NE(start.said("refused").find(settings.string()), std::string::npos) << start.said("refused");
      EXPECT_TRUE(fs::exists(lock / "notes.txt"));
      continue;
    }
    ASSERT_TRUE(start.waitFor("run"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
    if (fs::exists(root / "letter.txt")) {
      std::ifstream letter(root / "letter.txt");
      std::string text;
      std::getline(letter, text);
      EXPECT_EQ(text, "Dear Sir");
    }
    Start second(settings, root / ("second-" + std::to_string(n)));
    EXPECT_EQ(second.waitExit(), 0);
    EXPECT_EQ(second.lines(), (std::vector<std::string>{"handed-over"}));
    EXPECT_TRUE(stop(start, settings));
  }
}

// A program that holds the folder but never answers: the start gives up and says why, naming the
// folder, rather than waiting for good.
TEST(SingleProgram, AHolderThatDoesNotAnswerRefusesTheStartWithTheFolderNamed) {
  const fs::path root = testFolder();
  const fs::path settings = root / "config" / "trivolan";
  fs::create_directories(settings);
  const int held = ::open((settings / Zorvik_SingleProgram::kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Start start(settings, root / "start");
  EXPECT_EQ(start.waitExit(), 0);
  EXPECT_EQ(start.lines(), (std::vector<std::string>{"refused"}));
  EXPECT_NE(start.said("refused").find(settings.string()), std::string::npos) << start.said("refused");
  ::close(held);
  Start after(settings, root / "after");
  ASSERT_TRUE(after.waitFor("run")) << "the lock's end frees the folder at once";
  EXPECT_TRUE(stop(after, settings));
}

// What the kernel says of a process: its resident memory in kB and its open descriptors.
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
long descriptors(pid_t pid) {
  std::error_code ec;
  long n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

// A peer that never ends its message and a crowd of connections: the program's memory and
// descriptors stay small, and the next start is still answered.
TEST(SingleProgram, AnEndlessMessageAndThousandsOfConnectionsLeaveTheProgramWhole) {
  const fs::path root = testFolder();
  const fs::path settings = root / "config" / "trivolan";
  Start program(settings, root / "program");
  ASSERT_TRUE(program.waitFor("run"));
  const std::string socket = program.said("socket");
  ASSERT_FALSE(socket.empty());
  long peakKb = residentKb(program.pid()), peakFds = descriptors(program.pid());
  auto look = [&] {
    peakKb = std::max(peakKb, residentKb(program.pid()));
    peakFds = std::max(peakFds, descriptors(program.pid()));
  };

  // 256 MiB without a newline, for as long as the program takes them.
  const int endless = connectTo(socket);
  ASSERT_GE(endless, 0);
  const std::string chunk(1 << 20, 'x');
  std::size_t sent = 0;
  for (int i = 0; i < 256; ++i) {
    pollfd wait{endless, POLLOUT, 0};
    if (::poll(&wait, 1, 3000) != 1 || (wait.revents & (POLLERR | POLLHUP))) break;
    const ssize_t n = ::send(endless, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN) break;
    sent += n > 0 ? std::size_t(n) : 0;
    if (i % 16 == 0) look();
  }
  ::close(endless);

  // 2,000 connections, held open in crowds as large as this process may hold.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const int crowd = int(std::min<rlim_t>(1000, limit.rlim_cur > 64 ? limit.rlim_cur - 64 : 1));
  int made = 0;
  while (made < 2000) {
    std::vector<int> held;
    for (int i = 0; i < crowd && made < 2000; ++i, ++made) {
      const int fd = connectTo(socket);
      if (fd >= 0) {
        ::send(fd, "fr", 2, MSG_NOSIGNAL | MSG_DONTWAIT);
        held.push_back(fd);
      }
      if (i % 100 == 0) look();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    look();
    for (int fd : held) ::close(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  look();
  std::printf("flood: %zu bytes taken of an endless message; peak %ld kB resident, %ld descriptors\n", sent, peakKb,
              peakFds);
  EXPECT_LT(peakKb, 100 * 1024);
  EXPECT_LT(peakFds, 64);
  EXPECT_LT(descriptors(program.pid()), 64) << "descriptors outlived their connections";

  Start next(settings, root / "next");
  EXPECT_EQ(next.waitExit(), 0);
  EXPECT_EQ(next.lines(), (std::vector<std::string>{"handed-over"}));
  EXPECT_TRUE(program.waitFor("front"));
  EXPECT_TRUE(stop(program, settings));
}

// Another user on the machine: the program's socket cannot be reached by them, and a peer of
// another user that can reach it (the superuser) is closed unread, the program not brought
// forward. Needs the superuser, to be the other user.
TEST(SingleProgram, AnotherUserIsNeitherLetInNorAnswered) {
  if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "needs to run as the superuser with setpriv, to run a program as another user";
  const uid_t other = 65534;
  const std::vector<std::string> asOther = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  // A folder the other user can work in (the test folders are the superuser's alone).
  std::string pattern = "/tmp/trivolan-other-user-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  ::chmod(root.c_str(), 0755);
  for (const char* sub : {"tmp", "config/trivolan", "reports"}) fs::create_directories(root / sub);
  for (const auto& e : fs::recursive_directory_iterator(root)) ::chown(e.path().c_str(), other, other);
  const StartOptions otherEnv{.env = {"TMPDIR=" + (root / "tmp").string(), "XDG_RUNTIME_DIR=", "HOME=" + root.string()},
                              .through = asOther};

  // The other user's program, knocked at by the superuser: closed unread, nothing brought forward.
  const fs::path theirs = root / "config" / "trivolan";
  Start program(theirs, root / "reports" / "program", otherEnv);
  ASSERT_TRUE(program.waitFor("run"));
  const std::string socket = program.said("socket");
  ASSERT_FALSE(socket.empty());
  EXPECT_EQ(knock(socket), "closed");
  // Their own later start is answered, and is the only one that brought it forward.
  Start theirNext(theirs, root / "reports" / "next", otherEnv);
  EXPECT_EQ(theirNext.waitExit(), 0);
  EXPECT_EQ(theirNext.lines(), (std::vector<std::string>{"handed-over"}));
  EXPECT_TRUE(program.waitFor("front"));
  std::ofstream(theirs / "stop").put('\n');
  EXPECT_EQ(program.waitExit(), 0);
  int fronts = 0;
  for (const std::string& l : program.lines()) fronts += l == "front";
  EXPECT_EQ(fronts, 1);

  // The superuser's program, knocked at by the other user: not even reached.
  const fs::path mine = testenv::freshFolder("single-program-other-user") / "config" / "trivolan";
  Start own(mine, mine.parent_path().parent_path() / "own");
  ASSERT_TRUE(own.waitFor("run"));
  const std::string ownSocket = own.said("socket");
  Start knocker(root / "none", root / "reports" / "knocker",
                {.env = {"TMPDIR=" + (root / "tmp").string(), std::string(kKnock) + "=" + ownSocket}, .through = asOther});
  EXPECT_EQ(knocker.waitExit(), 0);
  EXPECT_EQ(knocker.lines(), (std::vector<std::string>{"unreachable"}));
  EXPECT_TRUE(stop(own, mine));
  const std::vector<std::string> ownLines = own.lines();
  EXPECT_EQ(std::count(ownLines.begin(), ownLines.end(), "front"), 0);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace launchertest
