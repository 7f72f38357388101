#include "kit/InputGate.h"

#include "kit/Application.h"
#include "kit/ApplicationImpl.h"
#include "kit/Control.h"
#include "kit/Event.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "kit/WindowAccess.h"

namespace kit {

using fnd::Point;
using fnd::Rect;

bool InputGate::passes(const Event& event) {
  Application& app = Application::shared();
  Window* window = event.window();
  if (!app.inputAllowed(event)) return false;
  if (app.d_->hook && app.d_->hook(event) != EventHookResult::Pass) return false;
  if (!window) return true;
  return window->acceptsUserInput() &&
         WindowAccess::runHook(window, event) == static_cast<int>(EventHookResult::Pass);
}

bool InputGate::reaches(const View& view, std::optional<Rect> part) {
  Window* window = view.window();
  if (!window || !window->isVisible() || view.isHiddenOrHasHiddenAncestor()) return false;
  if (auto* control = dynamic_cast<const Control*>(&view); control && !control->isEnabled()) return false;
  const Rect shown = view.visibleRect();
  Rect target = part ? part->intersection(shown) : shown;
  if (target.isEmpty()) target = shown;
  const auto at = [&](double x, double y) {
    return view.convertPointToView(Point{target.minX() + x * target.size.width, target.minY() + y * target.size.height},
                                   nullptr);
  };
  if (!passes(Event::mouseEvent(EventType::LeftMouseDown, at(0.5, 0.5), 0, window))) return false;
  // Scrolled wholly out of sight: no press can be aimed at it, yet the keyboard still reaches it.
  if (shown.isEmpty()) return true;
  // A press anywhere on it will do: a label's frame over a corner leaves the rest to click.
  View* content = window->contentView();
  for (const Point p : {at(0.5, 0.5), at(0.25, 0.25), at(0.75, 0.25), at(0.25, 0.75), at(0.75, 0.75)})
    if (View* hit = content ? content->hitTest(p) : nullptr; hit && hit->isDescendantOf(&view)) return true;
  return false;
}

bool InputGate::takesKeys(const Responder* responder) {
  const auto* view = dynamic_cast<const View*>(responder);
  return !view || reaches(*view);
}

}  // namespace kit
