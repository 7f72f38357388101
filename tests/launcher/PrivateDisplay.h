#pragma once

// A private X server (Xvfb) for the programs a test starts, as a desktop gives them one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace launchertest {

// A private X server for the programs a test starts, as a desktop gives them: its display
// (":N"), or empty when none can be had here.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes its display's number on descriptor 3 once it takes connections.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // No reset when its last client goes, as a desktop's server: the test's own looks come and go
    // beside the program's, and a connection made while the server resets is refused.
    std::string program = "Xvfb", fd = "-displayfd", three = "3", tcp = "-nolisten", none = "tcp", screen = "-screen",
                zero = "0", size = "800x600x24", noReset = "-noreset";
    char* argv[] = {program.data(), fd.data(), three.data(), tcp.data(), none.data(), screen.data(), zero.data(),
                    size.data(), noReset.data(), nullptr};
    if (::posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace launchertest
