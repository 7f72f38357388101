/*
 * Holds the enabled flag, highlight, state, value and action that controls share, and turns a
 * press into a call of clicked(). mouseDown filters the press and trackMouseDown follows the
 * button to its release; performClick goes to clicked() directly, without tracking. The space key
 * takes the mouse's path, with a press and release made up by pressByKeyboard. clicked() merely
 * sends the action, and a subclass overrides it to change its state first.
 */
#include "kit/Control.h"

#include "kit/Accessibility.h"
#include "kit/Application.h"
#include "kit/Window.h"

namespace kit {

Control::Control(const fnd::Rect& frame) : View(frame) {}
Control::~Control() = default;

void Control::setAction(Action action) {
  action_ = std::move(action);
  target_ = nullptr;
}

void Control::clearAction() {
  action_ = nullptr;
  target_ = nullptr;
}

bool Control::sendAction() {
  if (!action_) return false;
  // The action may replace or clear itself (a button that disarms itself on its first click).
  Action run = action_;
  run(*this);
  return true;
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A control disabled during a press loses its highlight at once; trackMouseDown tests enabled_
  // again before it clicks.
  if (!enabled) highlighted_ = false;
  setNeedsDisplay(true);
  accessibility::enabledChanged(*this);
}

void Control::setState(int state) {
  // A number that is none of the three states counts as on.
  if (state != kOnState && state != kOffState && state != kMixedState) state = kOnState;
  if (state_ == state) return;
  state_ = state;
  setNeedsDisplay(true);
  accessibility::checkedChanged(*this);
}

void Control::highlight(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  setNeedsDisplay(true);
}

void Control::setObjectValue(const fnd::Value& value) {
  value_ = value;
  setNeedsDisplay(true);
  accessibility::valueChanged(*this);
}

std::string Control::stringValue() const {
  fnd::Value v = objectValue();
  if (v.kind() == fnd::Value::Kind::Integer) return std::to_string(v.toInteger());
  return v.toString();
}

int Control::intValue() const {
  fnd::Value v = objectValue();
  if (v.kind() == fnd::Value::Kind::String) {
    // stod reads a leading number, so "12abc" gives 12 and "3.9" is cut to 3; text with no number,
    // or one out of range, throws and gives 0.
    try {
      return static_cast<int>(std::stod(v.toString()));
    } catch (...) {
      return 0;
    }
  }
  return v.toInt();
}

double Control::doubleValue() const {
  fnd::Value v = objectValue();
  if (v.kind() == fnd::Value::Kind::String) {
    try {
      return std::stod(v.toString());
    } catch (...) {
      return 0;
    }
  }
  return v.toReal();
}

void Control::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay(true);
}

void Control::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay(true);
}

bool Control::performClick() {
  if (!enabled_ || isHiddenOrHasHiddenAncestor()) return false;
  clicked();
  return true;
}

void Control::mouseDown(const Event& event) {
  if (!enabled_) return;
  if (ignoresMultipleClicks_ && event.clickCount() > 1) return;
  if (mouseDownHook_ && !mouseDownHook_(*this, event)) return;
  trackMouseDown(event);
}

fnd::Point Control::locationOf(const Event& event) const {
  return convertPointFromView(event.locationInWindow(), nullptr);
}

void Control::trackMouseDown(const Event& event) {
  bool inside = bounds().contains(locationOf(event));
  highlight(inside);
  // inside keeps the pointer's last place, so a press dragged out and released there does not
  // click, while one dragged back in does. The release itself skips the highlight, which is
  // cleared just below.
  bool finished = trackMouse([&](const Event& e) {
    inside = bounds().contains(locationOf(e));
    if (e.type() != EventType::LeftMouseUp) highlight(inside);
  });
  highlight(false);
  if (finished && inside && enabled_) clicked();
}

void Control::clicked() { sendAction(); }

bool Control::canBecomeKeyView() const {
  if (View::canBecomeKeyView()) return true;
  return window() && enabled_ && !isHiddenOrHasHiddenAncestor() && (hasAction() || actsWithoutAction());
}

void Control::keyDown(const Event& event) {
  const unsigned chord = kCommandKeyMask | kControlKeyMask | kAlternateKeyMask;
  // Shift with space still presses. A disabled control takes the key without acting, so it does
  // not travel on to View.
  if (event.characters() == " " && !(event.modifierFlags() & chord)) {
    if (enabled_) pressByKeyboard();
    return;
  }
  View::keyDown(event);
}

void Control::pressByKeyboard() {
  Window* w = window();
  if (!w || !enabled_ || isHiddenOrHasHiddenAncestor()) return;
  const fnd::Rect b = bounds();
  const fnd::Point centre = convertPointToView({b.midX(), b.midY()}, nullptr);
  Application& app = Application::shared();
  // The release is queued before the press is handled, because mouseDown may track until a release
  // arrives and would otherwise wait for a real one. Both lie at the centre, so the click counts
  // as inside.
  app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, centre, 0, w, 1), true);
  mouseDown(Event::mouseEvent(EventType::LeftMouseDown, centre, 0, w, 1));
  // A kind that acts on the press alone (a pop-up's menu) leaves the release unclaimed.
  app.discardEventsMatchingMask(eventMask(EventType::LeftMouseUp), w);
}

}  // namespace kit
