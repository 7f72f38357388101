// The accessibility bus the display publishes on its root window (AT_SPI_BUS), which any client
// of the display can set, as the real program started without a session bus (from sudo, su,
// ssh -X or cron) takes it: only a local socket of the user's that answers a bus's opening within
// its bound; anything else is said in one line of plain text, and the program runs without it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// What the shared helper test looks at, before it.
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"

#include "PrivateDisplay.h"
#include "ProgramProcessSupport.h"
#include "ProgramStartLooks.h"

namespace launchertest {
namespace {

// The display's root window's word on the accessibility bus, set as another client sets it.
class PublishedBus {
 public:
  explicit PublishedBus(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    const char* name = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (atom) atom_ = atom->atom;
    std::free(atom);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~PublishedBus() { xcb_disconnect(connection_); }
  PublishedBus(const PublishedBus&) = delete;
  PublishedBus& operator=(const PublishedBus&) = delete;
  // Publishes `value`, or nothing where it is empty.
  void publish(const std::string& value) {
    if (value.empty())
      xcb_delete_property(connection_, root_, atom_);
    else
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom_, XCB_ATOM_STRING, 8,
                          std::uint32_t(value.size()), value.data());
    roundTrip(connection_);
  }

 private:
  // Answered once the server has done what was asked before.
  static void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  xcb_connection_t* connection_;
  xcb_atom_t atom_ = XCB_ATOM_NONE;
  xcb_window_t root_ = 0;
};

// A socket that listens at `path` (abstract where `abstract`), made by the account `uid` (this
// one, or another through a child process that takes it), that accepts every connection and
// never answers.
class SilentBus {
 public:
  SilentBus(const std::string& name, bool abstract, uid_t uid) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child: the account, the socket, then accepted connections held until it is ended.
      if (uid != ::geteuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) ::_exit(1);
      (void)!::write(ready[1], "r", 1);
      for (;;) ::accept(fd, nullptr, nullptr);
    }
    ::close(ready[1]);
    char c = 0;
    pollfd wait{ready[0], POLLIN, 0};
    ready_ = pid_ > 0 && ::poll(&wait, 1, 60000) == 1 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  ~SilentBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// A bus of the user's own (the system's bus daemon, for a session of this test's), listening at
// `path`: its address, or empty where none could be started.
class OwnBus {
 public:
  explicit OwnBus(const fs::path& folder) {
    const fs::path config = folder / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << (folder / "bus").string()
                          << "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "dbus-daemon", configArg = "--config-file=" + config.string(), nofork = "--nofork",
                print = "--print-address=1";
    char* argv[] = {program.data(), configArg.data(), nofork.data(), print.data(), nullptr};
    if (::posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    pollfd wait{out[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&wait, 1, 60000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~OwnBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  OwnBus(const OwnBus&) = delete;
  OwnBus& operator=(const OwnBus&) = delete;
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

constexpr const char* kNoReader = "trivolan: a screen reader cannot reach the program: ";

// The lines of a start, started without a session bus with `published` on the root window of
// `display` (a private X server): whether the window showed; its error output's lines.
struct BusStart {
  bool shows = false;
  std::vector<std::string> lines;
};
BusStart startWithPublishedBus(const PrivateDisplay& display, const std::vector<std::string>& settings) {
  BusStart started;
  const ProgramFolders folders("published-bus");
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const fs::path runtime = privateFolder(folders.root);
  std::vector<std::string> env = programEnvironment(folders, temp, scannerFile(0));
  env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
                         "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"});
  env.insert(env.end(), settings.begin(), settings.end());
  const fs::path log = folders.root / "program.log";
  const pid_t pid = startShippedProgram({}, env, log);
  if (pid <= 0) return started;
  bool ended = false;
  for (int round = 0; round < 6000 && !started.shows && !ended; ++round) {
    ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
    started.shows = !ended && aWindowShows(display.name());
    if (!started.shows) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGTERM);
    waitStatusOf(pid, std::chrono::seconds(60));
  }
  started.lines = linesOf(log);
  return started;
}

// Each value published: the window shows; the line said (none where nothing is published or the
// bus is taken; else one, naming the value in plain text, and why); nothing the value names is
// run (the command, the bus launcher).
TEST(ProgramStartAccessibilityBus, OnlyALocalBusOfTheUsersThatAnswersIsTaken) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no private X server (Xvfb) could be started";
  PublishedBus bus(display.name());
  // Sockets' paths are short, and another account reaches its own folder among them.
  char made[] = "/tmp/trivolan-bus-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const fs::path folder = made;
  struct Removed {
    fs::path folder;
    ~Removed() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } removed{folder};
  // What a value names to run, and the bus launcher the library would start: each leaves a mark.
  const fs::path ran = folder / "ran";
  const fs::path script = folder / "script";
  std::ofstream(script) << "#!/bin/sh\ntouch " << ran.string() << "\nexec sleep 60\n";
  fs::permissions(script, fs::perms::owner_all);
  const fs::path launchers = folder / "launchers";
  fs::create_directories(launchers);
  for (const char* name : {"dbus-launch", "dbus-daemon"}) {
    std::ofstream(launchers / name) << "#!/bin/sh\ntouch " << ran.string() << "\nexec sleep 60\n";
    fs::permissions(launchers / name, fs::perms::owner_all);
  }
  const char* path = std::getenv("PATH");
  const std::string pathFirst = "PATH=" + launchers.string() + (path ? std::string(":") + path : std::string());
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  const bool root = ::geteuid() == 0;

  // Sockets: one silent of the user's, one at a path in a folder every account can write, and
  // (as root, who can take another account) two of another account's.
  const SilentBus silent((folder / "silent").string(), false, ::geteuid());
  ASSERT_TRUE(silent.ready());
  const fs::path shared = folder / "shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 0777);
  const SilentBus inShared((shared / "bus").string(), false, ::geteuid());
  ASSERT_TRUE(inShared.ready());
  const fs::path theirs = folder / "theirs";
  fs::create_directories(theirs);
  ::chmod(folder.c_str(), 0755);
  if (root) {
    ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
  }
  const std::string abstractName = "trivolan-test-bus-" + std::to_string(::getpid());
  std::unique_ptr<SilentBus> theirsAtPath, theirsAbstract;
  if (root) {
    theirsAtPath = std::make_unique<SilentBus>((theirs / "bus").string(), false, other);
    theirsAbstract = std::make_unique<SilentBus>(abstractName, true, other);
    ASSERT_TRUE(theirsAtPath->ready() && theirsAbstract->ready());
  }
  const fs::path ownFolder = folder / "own";
  fs::create_directories(ownFolder);
  const OwnBus own(ownFolder);

  struct Case {
    std::string what;
    std::string published;
    // What the one line says after the value (empty: no line at all).
    std::string says;
    bool needsRoot = false;
    // The value as the line shows it, where it is not the value itself.
    std::string shown = {};
  };
  const std::string notLocal = "is not the address of a local socket (unix:path= or unix:abstract=)";
  const std::string twice = "\nunix:path=/x\x1b[2Jtrivolan: saved";
  std::vector<Case> cases = {
      {"nothing published: no reader can be there", "", ""},
      {"a command to run", "unixexec:path=" + script.string(), notLocal},
      {"a command to run, beside a local socket", "unix:path=" + (folder / "silent").string() + ";unixexec:path=" +
                                                     script.string(), notLocal},
      {"a bus launched through the display", "autolaunch:", notLocal},
      {"a network address", "tcp:host=127.0.0.1,port=1", notLocal},
      {"a socket nobody listens at", "unix:path=" + (folder / "none").string(), "cannot be reached ("},
      {"a socket in a folder every account can write", "unix:path=" + (shared / "bus").string(),
       "is in a folder other accounts can write"},
      {"a socket that accepts and never answers", "unix:path=" + (folder / "silent").string(),
       "did not answer within 5 seconds"},
      {"control characters", "unix:path=/tmp/a" + twice, notLocal, false,
       "unix:path=/tmp/a\\nunix:path=/x\\x1b[2Jtrivolan: saved"},
      {"another account's socket at a path", "unix:path=" + (theirs / "bus").string(),
       "is a socket of another account (uid " + std::to_string(other) + ")", true},
      {"another account's abstract socket", "unix:abstract=" + abstractName,
       "is the bus of another account (uid " + std::to_string(other) + ")", true},
  };
  if (!own.address().empty()) cases.push_back({"a bus of the user's own", own.address(), ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;
    bus.publish(c.published);
    const BusStart started = startWithPublishedBus(display, {pathFirst});
    EXPECT_TRUE(started.shows) << testing::PrintToString(started.lines);
    std::vector<std::string> said;
    for (const std::string& line : started.lines)
      if (line.find("screen reader") != std::string::npos || line.find("saved") != std::string::npos)
        said.push_back(line);
    if (c.says.empty()) {
      EXPECT_EQ(said, std::vector<std::string>{});
    } else {
      ASSERT_EQ(said.size(), 1u) << testing::PrintToString(started.lines);
      EXPECT_EQ(said[0].rfind(kNoReader, 0), 0u) << said[0];
      EXPECT_NE(said[0].find("the accessibility bus the display publishes (" + (c.shown.empty() ? c.published : c.shown) + ") " +
                             c.says),
                std::string::npos)
          << said[0];
    }
    EXPECT_FALSE(fs::exists(ran)) << "what the value named was run";
    fs::remove(ran);
  }
  bus.publish("");
}

// A request started the same way, the bus the display publishes accepting and never answering:
// it runs, saves its picture and ends as it would without a bus, having said so in one line.
TEST(ProgramStartAccessibilityBus, ASilentBusHoldsNoRequest) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no private X server (Xvfb) could be started";
  char made[] = "/tmp/trivolan-bus-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string socket = std::string(made) + "/silent";
  {
    const SilentBus silent(socket, false, ::geteuid());
    ASSERT_TRUE(silent.ready());
    PublishedBus(display.name()).publish("unix:path=" + socket);
    const ProgramFolders folders("published-bus-request");
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const fs::path runtime = privateFolder(folders.root);
    ASSERT_TRUE(writeRequest(folders.root / "request.plist", folders, {}));
    const std::string devices = roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1));
    std::vector<std::string> env = programEnvironment(folders, temp, devices);
    env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "DISPLAY=" + display.name(),
                           "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"});
    const fs::path log = folders.root / "program.log";
    const pid_t pid = startShippedProgram({"--request", (folders.root / "request.plist").string()}, env, log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exitStatusOf(pid, std::chrono::seconds(90)), 0) << testing::PrintToString(linesOf(log));
    EXPECT_EQ(picturesIn(folders.pictures), 1u);
    const std::vector<std::string> lines = linesOf(log);
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], std::string(kNoReader) + "the accessibility bus the display publishes (unix:path=" + socket +
                            ") did not answer within 5 seconds; the program runs without it");
    EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{});
  }
  std::error_code ec;
  fs::remove_all(made, ec);
}

}  // namespace
}  // namespace launchertest
