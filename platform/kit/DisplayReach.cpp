#include "kit/DisplayReach.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "kit/ToolkitArguments.h"

namespace kit {

namespace {
enum class Reach { Answered, Refused, Silent, Interrupted };
constexpr std::chrono::milliseconds kInterruptLook{10};

// Opens and closes a connection to `display`, waiting for its answer at most the bound. The
// library's connect has no bound of its own (a server that accepts and never answers holds it
// for ever): it runs on a thread that is left behind when the bound passes.
Reach reach(const std::string& display, const std::function<bool()>& interrupted) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    bool failed = false;
  };
  const auto state = std::make_shared<State>();
  const auto attempt = [state, display] {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    {
      std::lock_guard lock(state->mutex);
      state->answered = true;
      state->failed = failed;
    }
    state->done.notify_all();
  };
  try {
    std::thread(attempt).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the connection is tried here, as the toolkit's own would be.
    attempt();
  }
  // Looked at between short waits: what interrupts the start ends this wait at once.
  const auto until = std::chrono::steady_clock::now() + kDisplayAnswerBound;
  std::unique_lock lock(state->mutex);
  while (!state->answered) {
    if (interrupted && interrupted()) return Reach::Interrupted;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return Reach::Silent;
    state->done.wait_for(lock, std::min<std::chrono::steady_clock::duration>(until - now, kInterruptLook));
  }
  return state->failed ? Reach::Refused : Reach::Answered;
}
}  // namespace

std::string whyNoDisplay(int argc, char** argv, const std::function<bool()>& interrupted) {
  // A list that tries another platform first reaches X11 only if that one cannot start: the
  // toolkit's start is bounded for it instead (startToolkit), so that a desktop whose first
  // platform works is never refused for an X display it does not use.
  if (!x11First(argc, argv)) return {};
  const char* display = displayNamed(argc, argv);
  if (!display || !*display) return "no display could be opened: DISPLAY is not set";
  switch (reach(display, interrupted)) {
    case Reach::Answered:
    case Reach::Interrupted:
      return {};
    case Reach::Refused:
      return std::string("no display could be opened at DISPLAY=") + display;
    case Reach::Silent:
      break;
  }
  return std::string("no display could be opened at DISPLAY=") + display + ": it did not answer within " +
         std::to_string(kDisplayAnswerBound.count()) + " seconds";
}

}  // namespace kit
