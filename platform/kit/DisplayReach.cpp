#include "kit/DisplayReach.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "kit/BoundedSocket.h"
#include "kit/ToolkitArguments.h"

namespace kit {

namespace {
using Reach = DisplayAnswer;
constexpr std::chrono::milliseconds kInterruptLook{10};

// Opens and closes a connection to `display`, waiting for its answer (to the opening, and with
// `roundTrip` to one request after it) at most the bound. The library's connect has no bound of
// its own (a server that accepts and never answers holds it for ever): it runs on a thread that
// is left behind when the bound passes.
Reach reach(const std::string& display, bool roundTrip, const std::function<bool()>& interrupted) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    bool failed = false;
  };
  const auto state = std::make_shared<State>();
  const auto attempt = [state, display, roundTrip] {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool failed = xcb_connection_has_error(connection) != 0;
    if (!failed && roundTrip) {
      xcb_get_input_focus_reply_t* reply =
          xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
      failed = reply == nullptr;
      std::free(reply);
    }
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
// Where the toolkit's Wayland platform connects, as the library it uses finds it.
std::string waylandSocket() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const std::string display = name && *name ? name : "wayland-0";
  if (display.front() == '/') return display;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime ? std::string(runtime) + "/" + display : std::string();
}
}  // namespace

DisplayAnswer askX11Display(const std::string& display, const std::function<bool()>& interrupted) {
  return reach(display, true, interrupted);
}

DisplayAnswer askWaylandDisplay(const std::function<bool()>& interrupted) {
  const std::string path = waylandSocket();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return Reach::Refused;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  // The display's sync request (object 1, request 0, 12 bytes) for a callback of id 2: a
  // compositor that answers says it is done, on that callback.
  const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
  BoundedSocket socket(std::chrono::steady_clock::now() + kDisplayAnswerBound, interrupted);
  char answer[64];
  std::size_t got = 0;
  BoundedSocket::Step step = socket.connect(reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (step == BoundedSocket::Step::Done) step = socket.send(sync, sizeof sync);
  if (step == BoundedSocket::Step::Done) step = socket.receiveSome(answer, sizeof answer, &got);
  switch (step) {
    case BoundedSocket::Step::Done:
      return got > 0 ? Reach::Answered : Reach::Refused;
    case BoundedSocket::Step::Silent:
      return Reach::Silent;
    case BoundedSocket::Step::Interrupted:
      return Reach::Interrupted;
    case BoundedSocket::Step::Refused:
      break;
  }
  return Reach::Refused;
}

std::string whyNoDisplay(int argc, char** argv, const std::function<bool()>& interrupted) {
  // A list that tries another platform first reaches X11 only if that one cannot start: the
  // toolkit's start is bounded for it instead (startToolkit), so that a desktop whose first
  // platform works is never refused for an X display it does not use.
  if (!x11First(argc, argv)) return {};
  const char* display = displayNamed(argc, argv);
  if (!display || !*display) return "no display could be opened: DISPLAY is not set";
  switch (reach(display, false, interrupted)) {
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
