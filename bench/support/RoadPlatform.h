#pragma once

// Where a benchmark that drives the real program's windows draws them: first on a real X server
// (Xvfb of our own) under a window manager (openbox), as a person's desktop shows them, whose
// figures are judged; then the same program runs itself again offscreen (TRIVOLAN_BENCH_PLATFORM
// set to "offscreen"), whose figures are printed after, for comparison. Call choose() before the
// QApplication is made and offscreenToo() at the end of main.

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "XvfbDisplay.h"

extern char** environ;

namespace benchsupport {

class RoadPlatform {
 public:
  static constexpr const char* kVariable = "TRIVOLAN_BENCH_PLATFORM";

  // Sets QT_QPA_PLATFORM for this run: xcb on our Xvfb with openbox (its home in scratch), or
  // offscreen in the second run. False, with the reason printed, when the X server cannot start.
  bool choose(const std::string& scratch) {
    const char* asked = std::getenv(kVariable);
    offscreen_ = asked && std::string(asked) == "offscreen";
    if (offscreen_) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      return true;
    }
    if (!display_.start(true, scratch + "/wm")) {
      fail("no X server with a window manager: " + display_.error());
      return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }

  // "Xvfb :N under openbox" or "offscreen", for the figures' headings.
  std::string name() const { return offscreen_ ? "offscreen" : "Xvfb " + display_.name() + " under openbox"; }
  bool offscreen() const { return offscreen_; }
  // The X server's display name; empty offscreen.
  std::string display() const { return offscreen_ ? std::string() : display_.name(); }

  // In the first run: this program again, offscreen, its output following this one's; false when
  // it failed. In the second run: true.
  bool offscreenToo(char** argv) {
    if (offscreen_) return true;
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<std::string> env;
    const std::string name = std::string(kVariable) + "=";
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind(name, 0) != 0) env.push_back(*e);
    env.push_back(std::string(kVariable) + "=offscreen");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  XvfbDisplay display_;
  bool offscreen_ = false;
};

}  // namespace benchsupport
