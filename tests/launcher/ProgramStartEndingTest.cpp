// How the real program ends from its first instant: a signal at any moment of a start, beside a
// scanner search that takes seconds (a SANE backend of our own, loaded by SANE's loader, whose
// search and exit take their time); a display that accepts and never answers; a platform named
// that cannot start. Each program is the shipped one, started as a script or a desktop starts it.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PrivateDisplay.h"
#include "ProgramStartLooks.h"
#include "ProgramProcessSupport.h"
#include "launcher/AppDelegate.h"

namespace launchertest {
namespace {

// The folder SANE's loader finds the stand-in backend in.
fs::path standInFolder() { return testenv::buildDir() / "launcher" / "standin"; }

// A file the windows' toolkit reads while it starts on an X display, named as the stand-in that
// holds its opening matches it.
constexpr const char* kReadInTheToolkitStart = "X11/locale";

// A SANE configuration folder naming the stand-in alone.
fs::path slowSearchConfiguration() {
  const fs::path folder = testenv::freshFolder("sane-slowsearch");
  std::ofstream(folder / "dll.conf") << "slowsearch\n";
  return folder;
}

std::string describe(int status) {
  if (status == -1) return "did not end";
  if (WIFSIGNALED(status))
    return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + (WCOREDUMP(status) ? ", core" : "");
  return "exited " + std::to_string(WEXITSTATUS(status));
}

int rounds() {
  const char* asked = std::getenv("TRIVOLAN_SIGNAL_ROUNDS");
  return asked ? std::max(1, std::atoi(asked)) : 1;
}

// Whether the started program has taken its first step: the start program holds the signals that
// end a session, or the program proper has its handlers for them (the same process, after its
// start program). Before that step a signal ends it by its default action, as README.md says;
// from it on, at any load, it ends through exit. True too once the process has ended (its end is
// what the test then looks at).
bool firstStepTaken(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long ending = (1ull << (SIGHUP - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
  bool seen = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return true;
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0)
      seen = seen || (std::strtoull(line.c_str() + 7, nullptr, 16) & ending) == ending;
  }
  return seen || !in.is_open();
}

// One start of the table: the request or the window, the signal, when after the start.
struct Start {
  int signal;
  std::chrono::milliseconds after;
};

// Every signal at every moment of the table (counted from the program's first step, seen from
// outside: however long a loaded machine takes to get there), the starts of a round side by side
// (a loaded machine is where the moments spread), each the shipped program with the stand-in's
// slow search: each
// ends through exit with the signal's status (the window: as its Close does, 0, once its run was
// handed to the main loop), never killed by a signal, and leaves nothing behind.
void expectEverySignalEndsIt(bool request) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  ASSERT_TRUE(fs::exists(standInFolder() / "libsane-slowsearch.so.1")) << standInFolder();
  const fs::path sane = slowSearchConfiguration();
  const std::string devices = scannerFile(0.01);
  const char* libraries = std::getenv("LD_LIBRARY_PATH");
  std::vector<Start> table;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    for (const int ms : {50, 300, 1000, 2000, 5000}) table.push_back({signal, std::chrono::milliseconds(ms)});
  for (int round = 0; round < rounds(); ++round) {
    struct Run {
      Start start;
      ProgramFolders folders;
      fs::path temp, runtime;
      pid_t pid = -1;
      std::chrono::steady_clock::time_point began;
    };
    std::vector<Run> runs;
    for (const Start& start : table) {
      Run run{start, ProgramFolders(request ? "start-signal-request" : "start-signal-window"), {}, {}};
      run.temp = run.folders.root / "tmp";
      fs::create_directories(run.temp);
      run.runtime = privateFolder(run.folders.root);
      std::vector<std::string> arguments;
      if (request) {
        const fs::path file = run.folders.root / "request.plist";
        ASSERT_TRUE(writeRequest(file, run.folders, {}));
        arguments = {"--request", file.string()};
      }
      std::vector<std::string> env = programEnvironment(run.folders, run.temp, devices);
      env.push_back("SANE_CONFIG_DIR=" + sane.string());
      env.push_back("LD_LIBRARY_PATH=" + standInFolder().string() +
                    (libraries && *libraries ? std::string(":") + libraries : std::string()));
      env.push_back("XDG_RUNTIME_DIR=" + run.runtime.string());
      env.push_back("QT_QPA_PLATFORM=offscreen");
      run.pid = startShippedProgram(arguments, env, run.folders.root / "program.log");
      ASSERT_GT(run.pid, 0);
      runs.push_back(std::move(run));
    }
    // Each counted from its first step, which the system may give it late on a loaded machine:
    // the program proper's libraries' loading is counted, the moment before it is not.
    std::size_t seen = 0;
    for (int look = 0; look < 60000 && seen < runs.size(); ++look) {
      for (Run& run : runs)
        if (run.began == std::chrono::steady_clock::time_point{} && firstStepTaken(run.pid)) {
          run.began = std::chrono::steady_clock::now();
          ++seen;
        }
      if (seen < runs.size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(seen, runs.size()) << "a start never took its first step";
    // Each signalled at its moment after its own start.
    std::vector<Run*> byMoment;
    for (Run& run : runs) byMoment.push_back(&run);
    std::sort(byMoment.begin(), byMoment.end(),
              [](const Run* a, const Run* b) { return a->began + a->start.after < b->began + b->start.after; });
    for (Run* run : byMoment) {
      std::this_thread::sleep_until(run->began + run->start.after);
      ::kill(run->pid, run->start.signal);
    }
    for (Run& run : runs) {
      SCOPED_TRACE(testing::Message() << (request ? "request" : "window") << ", signal " << run.start.signal
                                      << " at " << run.start.after.count() << " ms, round " << round << ", "
                                      << run.folders.root);
      const int status = waitStatusOf(run.pid, std::chrono::seconds(120));
      const int signalled = Zorvik_AppDelegate::kExitSignalBase + run.start.signal;
      const bool asExpected = status != -1 && WIFEXITED(status) &&
                              (WEXITSTATUS(status) == signalled || (!request && WEXITSTATUS(status) == 0));
      EXPECT_TRUE(asExpected) << describe(status) << ", not " << signalled;
      EXPECT_EQ(whatTheRunLeft(run.folders, run.temp, run.runtime), std::vector<std::string>{});
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(ProgramStartSignalsRequest, EverySignalAtEveryMomentEndsItThroughExit) { expectEverySignalEndsIt(true); }

TEST(ProgramStartSignalsWindow, EverySignalAtEveryMomentEndsItThroughExit) { expectEverySignalEndsIt(false); }

// A start that cannot reach a display, a request or the window, with `settings` ("NAME=value")
// added to its environment: it ends with the failed status and one line on its error output that
// says `named`, having made nothing.
void expectOneLineNaming(const std::string& named, bool request, const std::vector<std::string>& settings) {
  SCOPED_TRACE(request ? "a request" : "the window");
  const ProgramFolders folders("no-display-reached");
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const fs::path runtime = privateFolder(folders.root);
  std::vector<std::string> arguments;
  if (request) {
    ASSERT_TRUE(writeRequest(folders.root / "request.plist", folders, {}));
    arguments = {"--request", (folders.root / "request.plist").string()};
  }
  std::vector<std::string> env = programEnvironment(folders, temp, scannerFile(0));
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env.insert(env.end(), settings.begin(), settings.end());
  const fs::path log = folders.root / "program.log";
  const pid_t pid = startShippedProgram(arguments, env, log);
  ASSERT_GT(pid, 0);
  const int status = waitStatusOf(pid, std::chrono::seconds(60));
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == Zorvik_AppDelegate::kExitFailed)
      << describe(status);
  const std::vector<std::string> lines = linesOf(log);
  ASSERT_EQ(lines.size(), 1u) << "one line on the error output";
  EXPECT_NE(lines[0].find(named), std::string::npos) << lines[0];
  EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{});
}

// Binds `listener` to a display number nobody uses (5000 and up), in the abstract namespace where
// the X library looks first: that number, or 0 when none could be had. `offset` and `step` keep two
// displays of one test apart.
int bindUnusedDisplayNumber(int listener, int offset, int step) {
  for (int attempt = 0; listener >= 0 && attempt < 50; ++attempt) {
    const int candidate = 5000 + (int(::getpid()) + offset + attempt * step) % 4000;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(candidate);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0) return candidate;
  }
  return 0;
}

// A display of this test's own (a listening socket at a display number nobody uses, in the
// abstract namespace where the X library looks first): it accepts every connection, answers the
// first `answered` of them with an acceptance of the connection (a server with no screen), and
// then says nothing more, as a hung X server or a dead forwarded display.
class SilentDisplay {
 public:
  explicit SilentDisplay(int answered) : answered_(answered) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    number_ = bindUnusedDisplayNumber(listener_, 0, 7);
    if (number_ != 0 && ::listen(listener_, 16) == 0) thread_ = std::thread([this] { serve(); });
  }
  ~SilentDisplay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const int fd : accepted_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
  }
  bool ready() const { return thread_.joinable(); }
  int connections() const { return connections_; }
  std::string name() const { return ":" + std::to_string(number_); }
  // Waits (bounded) until `count` connections came: false when they did not.
  bool waitForConnections(int count) const {
    for (int round = 0; round < 12000; ++round) {
      if (connections_ >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd wait{listener_, POLLIN, 0};
      if (::poll(&wait, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Held open: a connection closed would end the client's wait with an error.
      accepted_.push_back(fd);
      // As a server does, the answer waits for the client's opening (its head, then the names
      // and data of its authorisation): one that came before it would be read as a reply.
      unsigned char head[12] = {};
      if (int(accepted_.size()) <= answered_ && readWhole(fd, head, sizeof head)) {
        std::uint16_t nameLength = 0, dataLength = 0;
        std::memcpy(&nameLength, head + 6, 2);
        std::memcpy(&dataLength, head + 8, 2);
        std::vector<unsigned char> rest(((nameLength + 3u) & ~3u) + ((dataLength + 3u) & ~3u));
        if (rest.empty() || readWhole(fd, rest.data(), rest.size())) answer(fd);
      }
      ++connections_;
    }
  }
  // The connection's acceptance: the 8 bytes of its head and 32 of the server's setup, in the
  // client's byte order (this machine's), with no vendor, format or screen.
  static void answer(int fd) {
    unsigned char reply[40] = {};
    reply[0] = 1;
    const std::uint16_t major = 11, words = 8;
    std::memcpy(reply + 2, &major, 2);
    std::memcpy(reply + 6, &words, 2);
    const std::uint32_t base = 0x00200000, mask = 0x001fffff;
    std::memcpy(reply + 12, &base, 4);
    std::memcpy(reply + 16, &mask, 4);
    [[maybe_unused]] const ssize_t n = ::write(fd, reply, sizeof reply);
  }
  // Reads `size` bytes from `fd`, waiting a few seconds at most for each part.
  static bool readWhole(int fd, unsigned char* into, std::size_t size) {
    for (std::size_t got = 0; got < size;) {
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, 5000) <= 0) return false;
      const ssize_t n = ::read(fd, into + got, size - got);
      if (n <= 0) return false;
      got += std::size_t(n);
    }
    return true;
  }
  int answered_;
  int listener_ = -1;
  int number_ = 0;
  std::vector<int> accepted_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A display of this test's own whose first connection is relayed to a real server's (`server`,
// ":N") and whose later connections are accepted and held silent.
class RelayedOnceDisplay {
 public:
  explicit RelayedOnceDisplay(const std::string& server) : server_(server.substr(1)) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    number_ = bindUnusedDisplayNumber(listener_, 3, 11);
    if (number_ != 0 && ::listen(listener_, 16) == 0) thread_ = std::thread([this] { serve(); });
  }
  ~RelayedOnceDisplay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const int fd : held_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
  }
  bool ready() const { return thread_.joinable(); }
  int connections() const { return connections_; }
  std::string name() const { return ":" + std::to_string(number_); }

 private:
  void serve() {
    int client = -1, relayed = -1;
    while (!stop_) {
      std::vector<pollfd> wait{{listener_, POLLIN, 0}};
      if (client >= 0) wait.insert(wait.end(), {{client, POLLIN, 0}, {relayed, POLLIN, 0}});
      if (::poll(wait.data(), nfds_t(wait.size()), 20) <= 0) continue;
      if (wait[0].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        held_.push_back(fd);
        if (connections_ == 1) {
          client = fd;
          relayed = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
          sockaddr_un address{};
          address.sun_family = AF_UNIX;
          const std::string path = "/tmp/.X11-unix/X" + server_;
          std::memcpy(address.sun_path, path.data(), path.size());
          if (::connect(relayed, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
          held_.push_back(relayed);
        }
        continue;
      }
      // Bytes of the relayed connection, each way; its end ends the relay.
      for (std::size_t i = 1; i < wait.size(); ++i) {
        if (!(wait[i].revents & (POLLIN | POLLHUP))) continue;
        char bytes[65536];
        const ssize_t n = ::read(wait[i].fd, bytes, sizeof bytes);
        if (n <= 0) return;
        const int to = wait[i].fd == client ? relayed : client;
        for (ssize_t sent = 0; sent < n;) {
          const ssize_t m = ::write(to, bytes + sent, std::size_t(n - sent));
          if (m <= 0) return;
          sent += m;
        }
      }
    }
  }
  std::string server_;
  int listener_ = -1;
  int number_ = 0;
  std::vector<int> held_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A display that accepts the connection and never answers: a request and the window each end
// with the failed status and one line naming DISPLAY, before anything is made; the same with the
// toolkit told to try Wayland first and X11 after (a list, as desktop sessions set it), where no
// compositor answers.
TEST(ProgramStartDisplays, ADisplayThatNeverAnswersIsSaidInOneLine) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const SilentDisplay display(0);
  ASSERT_TRUE(display.ready()) << "no display number of our own";
  for (const char* platform : {"xcb", "wayland;xcb"})
    for (const bool request : {true, false}) {
      SCOPED_TRACE(platform);
      expectOneLineNaming("DISPLAY=" + display.name(), request,
                          {"DISPLAY=" + display.name(), std::string("QT_QPA_PLATFORM=") + platform,
                           "WAYLAND_DISPLAY=wayland-none"});
    }
}

// A folder whose session bus launcher does what the usual one does first: it connects to the
// display (which holds it as long as the display is silent), whatever this machine has installed.
fs::path busLauncherFolder() {
  const fs::path folder = testenv::freshFolder("bus-launcher");
  const fs::path launcher = folder / "dbus-launch";
  std::ofstream(launcher) << "#!/bin/sh\nexec xprop -root >/dev/null 2>&1\n";
  fs::permissions(launcher, fs::perms::owner_all);
  return folder;
}

// A display that answers the start's first connection (the check that a display is there) and
// then goes silent, as a server that freezes or a forwarder that dies: the toolkit's own
// connection is given up once a fresh connection finds the display silent too, with the failed
// status and one line naming DISPLAY; without a session bus (as under cron), no bus is launched
// through it.
TEST(ProgramStartDisplays, ADisplayThatAnswersOnceThenGoesSilentIsSaidInOneLine) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  for (const bool request : {true, false}) {
    const SilentDisplay display(1);
    ASSERT_TRUE(display.ready()) << "no display number of our own";
    const char* path = std::getenv("PATH");
    expectOneLineNaming("DISPLAY=" + display.name(), request,
                        {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=",
                         "DBUS_SESSION_BUS_ADDRESS",
                         "PATH=" + busLauncherFolder().string() + (path ? std::string(":") + path : std::string())});
    EXPECT_EQ(display.connections(), 3) << "the check's connection, answered, the toolkit's own, and the one that asks";
  }
}

// A display that serves the program's first connection (a private X server behind it) and holds
// every later one silent, as a display that stops answering once the program is on it: the
// toolkit told to try Wayland first (no compositor answers) and X11 after, without a session bus
// (as under cron), whose library would launch one through the display and wait on it for ever.
// No bus is launched: the window shows, and a signal then ends it through its own exit.
TEST(ProgramStartDisplays, NoSessionBusIsLaunchedThroughTheDisplay) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const PrivateDisplay server;
  ASSERT_FALSE(server.name().empty()) << "no private X server (Xvfb) could be started";
  const RelayedOnceDisplay display(server.name());
  ASSERT_TRUE(display.ready()) << "no display number of our own";
  const ProgramFolders folders("no-bus-launched");
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const fs::path runtime = privateFolder(folders.root);
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = programEnvironment(folders, temp, scannerFile(0));
  env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "DISPLAY=" + display.name(),
                         "QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=wayland-none", "DBUS_SESSION_BUS_ADDRESS",
                         "PATH=" + busLauncherFolder().string() + (path ? std::string(":") + path : std::string())});
  const fs::path log = folders.root / "program.log";
  const pid_t pid = startShippedProgram({}, env, log);
  ASSERT_GT(pid, 0);
  bool shows = false;
  int status = 0;
  bool ended = false;
  for (int round = 0; round < 6000 && !shows && !ended; ++round) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    shows = !ended && aWindowShows(server.name());
    if (!shows) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(shows) << (ended ? describe(status) : std::string("still starting")) << ": "
                     << testing::PrintToString(linesOf(log));
  EXPECT_EQ(display.connections(), 1) << "the toolkit's own alone: no bus launched through the display";
  if (!ended) {
    ::kill(pid, SIGTERM);
    status = waitStatusOf(pid, std::chrono::seconds(60));
    // Ended through its own exit: as its Close does, or, the run not yet handed to its main
    // loop, with the signal's status.
    if (shows) {
      EXPECT_TRUE(status != -1 && WIFEXITED(status) &&
                  (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == Zorvik_AppDelegate::kExitSignalBase + SIGTERM))
          << describe(status);
    }
  }
  EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{});
}

// The toolkit's start held 6 seconds in the opening of a file it reads (a disk that wakes, a
// home or /usr on a network mount that answers late), on a display that answers throughout: the
// start waits for it, and the window shows; a signal then ends it through its own exit.
TEST(ProgramStartDisplays, AToolkitStartHeldInAFileReadOnALiveDisplayIsWaitedFor) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const fs::path slowOpen = standInFolder() / "libslow-open.so";
  ASSERT_TRUE(fs::exists(slowOpen)) << slowOpen;
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no private X server (Xvfb) could be started";
  {
    const ProgramFolders folders("toolkit-held-file");
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const fs::path runtime = privateFolder(folders.root);
    std::vector<std::string> env = programEnvironment(folders, temp, scannerFile(0));
    env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
                           "WAYLAND_DISPLAY", "LD_PRELOAD=" + slowOpen.string(),
                           std::string("TRIVOLAN_SLOW_OPEN=") + kReadInTheToolkitStart});
    const fs::path log = folders.root / "program.log";
    const pid_t pid = startShippedProgram({}, env, log);
    ASSERT_GT(pid, 0);
    bool shows = false;
    int status = 0;
    for (int round = 0; round < 12000 && !shows; ++round) {
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      shows = aWindowShows(display.name());
      if (!shows) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shows) << "no window showed: " << testing::PrintToString(linesOf(log));
    if (!shows) {
      if (::waitpid(pid, &status, WNOHANG) != pid) waitStatusOf(pid, std::chrono::milliseconds(10));
      return;
    }
    ::kill(pid, SIGTERM);
    status = waitStatusOf(pid, std::chrono::seconds(60));
    EXPECT_TRUE(status != -1 && WIFEXITED(status) &&
                (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == Zorvik_AppDelegate::kExitSignalBase + SIGTERM))
        << describe(status);
    EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{});
  }
}

// A signal while the start waits for a display that does not answer (the check's connection, or
// the toolkit's own after the check was answered): the start ends with 128 + the signal's
// number, saying nothing of the display, and leaves nothing behind.
TEST(ProgramStartDisplays, ASignalWhileTheStartWaitsForADisplayEndsIt) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  struct Case {
    const char* what;
    int answered;
    int signal;
  };
  for (const Case& c : {Case{"the check's wait", 0, SIGTERM}, Case{"the check's wait", 0, SIGHUP},
                        Case{"the toolkit's wait", 1, SIGTERM}, Case{"the toolkit's wait", 1, SIGINT}}) {
    SCOPED_TRACE(testing::Message() << c.what << ", signal " << c.signal);
    const SilentDisplay display(c.answered);
    ASSERT_TRUE(display.ready()) << "no display number of our own";
    const ProgramFolders folders("display-wait-signal");
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const fs::path runtime = privateFolder(folders.root);
    ASSERT_TRUE(writeRequest(folders.root / "request.plist", folders, {}));
    std::vector<std::string> env = programEnvironment(folders, temp, scannerFile(0));
    env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "DISPLAY=" + display.name(),
                           "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY="});
    const fs::path log = folders.root / "program.log";
    const pid_t pid = startShippedProgram({"--request", (folders.root / "request.plist").string()}, env, log);
    ASSERT_GT(pid, 0);
    // The wait has begun once the connection it waits on came.
    const bool waiting = display.waitForConnections(c.answered + 1);
    ::kill(pid, c.signal);
    ASSERT_TRUE(waiting) << "the start never connected";
    const int status = waitStatusOf(pid, std::chrono::seconds(60));
    EXPECT_TRUE(status != -1 && WIFEXITED(status) &&
                WEXITSTATUS(status) == Zorvik_AppDelegate::kExitSignalBase + c.signal)
        << describe(status);
    EXPECT_EQ(linesOf(log), std::vector<std::string>{}) << "nothing said of the display";
    EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{});
  }
}

// QT_QPA_PLATFORM naming a platform that cannot start here (one with no compositor to reach, one
// not installed): the failed status and one line naming QT_QPA_PLATFORM, never the toolkit's
// abort; a request and the window alike.
TEST(ProgramStartDisplays, APlatformThatCannotStartIsSaidInOneLine) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  for (const char* platform : {"wayland", "no-such-platform"})
    for (const bool request : {true, false}) {
      SCOPED_TRACE(platform);
      // A compositor's socket that nobody made.
      expectOneLineNaming(std::string("QT_QPA_PLATFORM=") + platform, request,
                          {std::string("QT_QPA_PLATFORM=") + platform, "WAYLAND_DISPLAY=wayland-none"});
    }
}

}  // namespace
}  // namespace launchertest
