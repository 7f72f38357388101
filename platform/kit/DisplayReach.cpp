#include "kit/DisplayReach.h"

#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "kit/ToolkitArguments.h"

namespace kit {

namespace {
enum class Reach { Answered, Refused, Silent };

// Opens and closes a connection to `display`, waiting for its answer at most the bound. The
// library's connect has no bound of its own (a server that accepts and never answers holds it
// for ever): it runs on a thread that is left behind when the bound passes.
Reach reach(const std::string& display) {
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
  std::unique_lock lock(state->mutex);
  if (!state->done.wait_for(lock, kDisplayAnswerBound, [&] { return state->answered; })) return Reach::Silent;
  return state->failed ? Reach::Refused : Reach::Answered;
}
}  // namespace

std::string whyNoDisplay(int argc, char** argv) {
  const char* platform = toolkitArgument(argc, argv, "-platform");
  if (!platform) platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return {};
  const char* display = displayNamed(argc, argv);
  if (!display || !*display) return "no display could be opened: DISPLAY is not set";
  switch (reach(display)) {
    case Reach::Answered:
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
