#pragma once

#include <optional>

#include "foundation/Geometry.h"

namespace kit {

class Event;
class Responder;
class View;
class Window;

// The one rule for whether a person's input reaches a control, whatever way it comes: the mouse,
// the keyboard, a Qt editor's own input or assistive technology's actions. An event gets past
// what stands before every view when no modal run holds its window, the application's and the
// window's hooks let it through and the window takes input (neither busy nor closing); a view
// takes it when, besides, it is shown and enabled and a press on it lands on it, not on a view
// laid over it (a busy window's overlay). Keys follow the press: a key acts on the focused view
// only where a press would reach it.
class InputGate {
 public:
  static bool passes(const Event& event);
  // `part` in the view's own coordinates (a tab, a row): where a press would be made; none, or
  // one out of sight, is the middle of what is shown of the view.
  static bool reaches(const View& view, std::optional<fnd::Rect> part = std::nullopt);
  // Whether the keys of an event that passed go to `responder`, a window's first responder: a
  // view where a press would reach it; a window (its Tab and Escape) always.
  static bool takesKeys(const Responder* responder);
};

}  // namespace kit
