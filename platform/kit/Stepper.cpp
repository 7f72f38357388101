/*
 * Steps a value up or down from presses, keys or program calls. They all meet in step, which
 * applies the limits, redraws and sends the action; setDoubleValue clamps and sends none. A mouse
 * press steps at once, then runs its own event loop until the press ends, with pressed_ telling
 * drawRect which arrow to show held down.
 */
#include "kit/Stepper.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "kit/Accessibility.h"
#include "kit/ControlDrawing.h"
#include "kit/MouseTracking.h"
#include "kit/Window.h"

namespace kit {

using fnd::Rect;

namespace {
constexpr double kFirstRepeat = 0.5;
constexpr double kRepeat = 0.1;
}  // namespace

Stepper::Stepper(const Rect& frame) : Control(frame) { setContinuous(true); }
Stepper::~Stepper() = default;

void Stepper::setMinValue(double v) {
  min_ = v;
  if (value_ < min_) value_ = min_;
  setNeedsDisplay(true);
}

void Stepper::setMaxValue(double v) {
  max_ = v;
  if (value_ > max_) value_ = max_;
  setNeedsDisplay(true);
}

void Stepper::setDoubleValue(double value) {
  const double was = value_;
  value_ = std::clamp(value, min_, std::max(min_, max_));
  setNeedsDisplay(true);
  if (value_ != was) accessibility::valueChanged(*this);
}

std::string Stepper::stringValue() const {
  std::ostringstream s;
  // Default stream formatting gives up to six significant digits and no trailing zeros: 0.5 gives
  // "0.5", 1234567 gives "1.23457e+06".
  s << value_;
  return s.str();
}

void Stepper::step(bool up) {
  double next = value_ + (up ? increment_ : -increment_);
  // Passing an end lands exactly on the other one and drops the excess: with 0 to 59 and an
  // increment of 10, 55 goes to 0, not 5.
  if (next > max_) next = wraps_ ? min_ : max_;
  if (next < min_) next = wraps_ ? max_ : min_;
  value_ = next;
  setNeedsDisplay(true);
  sendAction();
}

void Stepper::keyDown(const Event& event) {
  const std::string& c = event.characters();
  if (c != keys::kUpArrow && c != keys::kDownArrow) return Control::keyDown(event);
  if (!isEnabled()) return;
  step(c == keys::kUpArrow);
  // A key press counts as a whole press, so it ends with the same call as a mouse press.
  stopTracking(true);
}

bool Stepper::performClick() {
  if (!isEnabled()) return false;
  step(true);
  return true;
}

void Stepper::stopTracking(bool mouseIsUp) {
  if (stopHook_) stopHook_(*this, mouseIsUp);
}

void Stepper::trackMouseDown(const Event& event) {
  bool up = inUpperHalf(locationOf(event));
  // Set before step, whose redraw then shows the arrow held.
  pressed_ = up ? 1 : -1;
  step(up);
  bool mouseUp = false;
  if (!autorepeat_) {
    mouseUp = trackMouse([](const Event&) {});
  } else {
    MouseTracking tracking(window());
    bool inside = true;
    double wait = kFirstRepeat;
    for (;;) {
      // An empty result means that no event came within the wait. The first wait is 0.5 seconds,
      // those after a timeout 0.1.
      std::optional<Event> e = tracking.next(wait);
      if (!e) {
        // The press ended without a release (MouseTracking), or the time to repeat came.
        if (tracking.ended()) break;
        if (inside && isEnabled()) step(up);
        wait = kRepeat;
        continue;
      }
      fnd::Point p = locationOf(*e);
      // Leaving the arrow, even for the other one, pauses the repeat without ending the press;
      // coming back resumes it in the first direction.
      inside = bounds().contains(p) && inUpperHalf(p) == up;
      int shown = inside ? (up ? 1 : -1) : 0;
      if (shown != pressed_) {
        pressed_ = shown;
        setNeedsDisplay(true);
      }
      if (e->type() == EventType::LeftMouseUp) {
        mouseUp = true;
        break;
      }
    }
  }
  pressed_ = 0;
  setNeedsDisplay(true);
  stopTracking(mouseUp);
}

void Stepper::drawRect(const Rect&) {
  Rect b = bounds();
  double w = std::min(b.size.width, 15.0);
  Rect body(std::round(b.midX() - w / 2), b.minY() + 1, w, b.size.height - 2);
  // y grows upwards, as in inUpperHalf, so the upper half starts at midY.
  Rect upper(body.minX(), body.midY(), body.size.width, body.size.height / 2);
  Rect lower(body.minX(), body.minY(), body.size.width, body.size.height / 2);
  bool enabled = isEnabled();
  look::bezel(upper, 3, pressed_ == 1, enabled);
  look::bezel(lower, 3, pressed_ == -1, enabled);
  look::textColor(enabled).setFill();
  double aw = 6;
  BezierPath a, v;
  a.moveTo({upper.midX() - aw / 2, upper.midY() - 2});
  a.lineTo({upper.midX() + aw / 2, upper.midY() - 2});
  a.lineTo({upper.midX(), upper.midY() + 2});
  a.closePath();
  v.moveTo({lower.midX() - aw / 2, lower.midY() + 2});
  v.lineTo({lower.midX() + aw / 2, lower.midY() + 2});
  v.lineTo({lower.midX(), lower.midY() - 2});
  v.closePath();
  a.fill();
  v.fill();
}

}  // namespace kit
