#pragma once

// A click as a person's: a left button press and release at the middle of a view, posted to the
// application's event queue and dispatched by its loop like any input, so that the click pays for
// the program's own event handling (the hit test, the button's tracking, its action).

#include "kit/Application.h"
#include "kit/Event.h"
#include "kit/View.h"

namespace benchsupport {

// False when the view is in no window.
inline bool postClick(kit::View& view) {
  kit::Window* window = view.window();
  if (!window) return false;
  const fnd::Rect b = view.bounds();
  const fnd::Point at =
      view.convertPointToView(fnd::Point(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2), nullptr);
  kit::Application& app = kit::Application::shared();
  app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseDown, at, 0, window, 1));
  app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseUp, at, 0, window, 1));
  return true;
}

}  // namespace benchsupport
