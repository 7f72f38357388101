#pragma once

#include <chrono>
#include <functional>

// The display's connection lost (the X server gone): the window system's platform says so on the
// message channel and then ends the process from wherever the main thread is, with an exit that
// runs the libraries' destructors while the scan's threads still use what they destroy (an abort,
// now and then), and none of the program's own clean-up. This turns that message into the
// program's own end: `onLoss` runs once (it stops what it can and removes the working folders,
// without touching a window), and the process ends at once with `status`, no destructor run under
// a thread that still works. Other messages go on to where they went before.
class Zorvik_DisplayLossEnding {
 public:
  Zorvik_DisplayLossEnding(std::function<void()> onLoss, int status);
  ~Zorvik_DisplayLossEnding();
  Zorvik_DisplayLossEnding(const Zorvik_DisplayLossEnding&) = delete;
  Zorvik_DisplayLossEnding& operator=(const Zorvik_DisplayLossEnding&) = delete;

  // The start of the platform's message when the connection broke, in each of its forms.
  static constexpr const char* kLossMessage = "The X11 connection broke";

  // Runs a step of the ending on a thread of its own and waits for it at most `bound`: true when
  // it returned. A step that does not (a library hung in a call) is left behind, and the ending
  // goes on; what it uses must outlive the process's end, which follows.
  static bool runWithin(std::chrono::milliseconds bound, std::function<void()> step);
};
