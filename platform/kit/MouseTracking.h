#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "foundation/Geometry.h"
#include "kit/Event.h"

namespace kit {

class Window;

// One press of the left button in a window, followed to its end while other input waits in the
// queue. Every press ends:
// - with its release, wherever that lands (a release in another window of ours comes in this
//   window's coordinates);
// - with a release made up where the pointer is, once the window system finds the button no
//   longer held and its release never came (a window manager that replays the click activating
//   a window can lose it, or another client took the pointer);
// - without a release when a key or another press comes (it stays queued, to be delivered next:
//   no key waits behind a press), when the window stops being key or the program stops being
//   active, when the window closes or the program ends, when the owner's stop says so, and once
//   no input of the press has come for a bound.
class MouseTracking {
 public:
  struct PointerState {
    bool leftHeld = false;
    fnd::Point locationInWindow;
  };
  // What the window system says of the pointer now; none when it cannot say.
  using Probe = std::function<std::optional<PointerState>(Window&)>;

  // How long a press may go with no input of its own before it ends.
  static constexpr double kIdleBoundSeconds = 60;

  explicit MouseTracking(Window* window, std::function<bool()> stop = nullptr);

  // The press's next drag or its release. None once the press has ended without a release
  // (ended()), or when timeoutSeconds (>= 0) passed with neither, the press going on.
  std::optional<Event> next(double timeoutSeconds = -1);
  bool ended() const { return ended_; }

  // Takes the events of the press under way in window up to its end; true when it ended with
  // the release.
  static bool untilRelease(Window* window, std::function<bool()> stop = nullptr);

  // Seams for tests: the pointer's probe (null: the window system's, which asks the X server
  // and says nothing offscreen) and the idle bound (<= 0: the default).
  static void setPointerProbe(Probe probe);
  static void setIdleBound(double seconds);

 private:
  bool lostTheKeyboard();
  std::optional<Event> end();
  Event inThisWindow(const Event& event) const;

  Window* window_;
  std::function<bool()> stop_;
  bool wasKey_ = false;
  bool wasActive_ = false;
  bool ended_ = false;
  int looksReleased_ = 0;
  std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace kit
