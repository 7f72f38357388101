#pragma once

// A real X server for a benchmark that times what a person sees: Xvfb on a display number the
// server picks itself (-displayfd), optionally with a window manager managing the screen (openbox,
// with a home of its own so nothing of the user's is read), both ended with the object. DISPLAY
// names the server once it is up, for the benchmark's own windows and its children's.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace benchsupport {

class XvfbDisplay {
 public:
  XvfbDisplay() = default;
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  ~XvfbDisplay() { stop(); }

  // Starts the server (and, with withWindowManager, openbox whose home is wmHome) and sets
  // DISPLAY; false, with why in error(), when either does not come up within 30 s.
  bool start(bool withWindowManager, const std::string& wmHome) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return failed("no pipe");
    // The server writes its display number on descriptor 9.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 9);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<const char*> args{"Xvfb", "-displayfd", "9", "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                                  "-noreset", nullptr};
    const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(args.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
      ::close(pipeFds[0]);
      server_ = 0;
      return failed("Xvfb could not be started (scripts/install-deps installs it)");
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pollfd p{pipeFds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
      char buf[32];
      const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, std::size_t(n));
    }
    ::close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) return failed("Xvfb did not name its display within 30 s");
    name_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", name_.c_str(), 1);
    if (!withWindowManager) return true;
    ::mkdir(wmHome.c_str(), 0700);
    ::mkdir((wmHome + "/config").c_str(), 0700);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) env.push_back(*e);
    env.push_back("HOME=" + wmHome);
    env.push_back("XDG_CONFIG_HOME=" + wmHome + "/config");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<const char*> wmArgs{"openbox", "--sm-disable", nullptr};
    const int wmSpawned =
        posix_spawnp(&windowManager_, "openbox", &actions, nullptr, const_cast<char**>(wmArgs.data()), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (wmSpawned != 0) {
      windowManager_ = 0;
      return failed("openbox could not be started (scripts/install-deps installs it)");
    }
    while (std::chrono::steady_clock::now() < deadline) {
      if (windowManagerManages()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return failed("openbox did not manage the screen within 30 s");
  }

  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

  void stop() {
    for (pid_t* pid : {&windowManager_, &server_}) {
      if (*pid <= 0) continue;
      ::kill(*pid, SIGTERM);  // only our own children
      int status = 0;
      ::waitpid(*pid, &status, 0);
      *pid = 0;
    }
  }

 private:
  bool failed(const std::string& why) {
    error_ = why;
    stop();
    return false;
  }

  // The root names a supporting window, as a manager that has taken the screen does.
  bool windowManagerManages() const {
    xcb_connection_t* c = xcb_connect(name_.c_str(), nullptr);
    bool managed = false;
    if (!xcb_connection_has_error(c)) {
      const char* atomName = "_NET_SUPPORTING_WM_CHECK";
      xcb_intern_atom_reply_t* atom =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(atomName)), atomName), nullptr);
      if (atom && atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t* prop = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        managed = prop && xcb_get_property_value_length(prop) == 4;
        std::free(prop);
      }
      std::free(atom);
    }
    xcb_disconnect(c);
    return managed;
  }

  pid_t server_ = 0, windowManager_ = 0;
  std::string name_, error_;
};

}  // namespace benchsupport
