/*
 * Maps a value in a range to a place along a bar and back, for drawing, mouse and arrow keys.
 * Every change goes through setDoubleValue, which clamps, redraws and tells accessibility but
 * sends no action; the mouse and key handlers send it themselves. knobRect and valueAt use the
 * same travel, so a press at the knob's centre gives back the value it shows.
 */
#include "kit/Slider.h"

#include <algorithm>
#include <cmath>

#include "kit/Accessibility.h"
#include "kit/ControlDrawing.h"

namespace kit {

using fnd::Point;
using fnd::Rect;

Slider::Slider(const Rect& frame) : Control(frame) { setContinuous(true); }
Slider::~Slider() = default;

void Slider::setMinValue(double v) {
  min_ = v;
  setDoubleValue(value_);
}

void Slider::setMaxValue(double v) {
  max_ = v;
  setDoubleValue(value_);
}

void Slider::setDoubleValue(double value) {
  const double was = value_;
  // std::clamp needs its bounds in order, so a maximum below the minimum counts as the minimum:
  // with min 5 and max still 1, the value becomes 5.
  value_ = std::clamp(value, min_, std::max(min_, max_));
  setNeedsDisplay(true);
  if (value_ != was) accessibility::valueChanged(*this);
}

void Slider::stopTracking(bool mouseIsUp) {
  if (stopHook_) stopHook_(*this, mouseIsUp);
}

Rect Slider::barRect() const {
  Rect b = bounds();
  double k = knobThickness();
  // The bar stops half a knob short of each end, where the knob's centre stops.
  if (isVertical()) return Rect(std::round(b.midX() - 2), b.minY() + k / 2, 4, std::max(0.0, b.size.height - k));
  return Rect(b.minX() + k / 2, std::round(b.midY() - 2), std::max(0.0, b.size.width - k), 4);
}

Rect Slider::knobRect() const {
  Rect b = bounds();
  double k = knobThickness();
  // An empty range puts the knob at the start instead of dividing by zero. With range 0 to 10,
  // value 5 and width 116, the knob starts at 50 and its centre is at 58.
  double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  if (isVertical()) return Rect(std::round(b.midX() - k / 2), b.minY() + f * (b.size.height - k), k, k);
  return Rect(b.minX() + f * (b.size.width - k), std::round(b.midY() - k / 2), k, k);
}

double Slider::valueAt(Point p) const {
  Rect bar = barRect();
  double f = isVertical() ? (bar.size.height > 0 ? (p.y - bar.minY()) / bar.size.height : 0)
                          : (bar.size.width > 0 ? (p.x - bar.minX()) / bar.size.width : 0);
  // Clamping lets a drag run past the bar and hold the end value.
  return min_ + std::clamp(f, 0.0, 1.0) * (max_ - min_);
}

void Slider::keyDown(const Event& event) {
  const std::string& c = event.characters();
  const int dir = c == keys::kUpArrow || c == keys::kRightArrow ? 1 : c == keys::kDownArrow || c == keys::kLeftArrow ? -1 : 0;
  if (dir == 0) return Control::keyDown(event);
  if (!isEnabled()) return;
  // At an end the value stays put, but the action is still sent.
  setDoubleValue(value_ + dir * (max_ - min_) / 20);
  sendAction();
  stopTracking(true);
}

void Slider::trackMouseDown(const Event& event) {
  setDoubleValue(valueAt(locationOf(event)));
  if (isContinuous()) sendAction();
  highlight(true);
  bool up = trackMouse([&](const Event& e) {
    double v = valueAt(locationOf(e));
    bool moved = v != value_;
    setDoubleValue(v);
    // The release is left out here because the action after the loop covers it; otherwise it would
    // be sent twice.
    if (moved && isContinuous() && e.type() != EventType::LeftMouseUp) sendAction();
  });
  highlight(false);
  if (up) sendAction();
  stopTracking(up);
}

void Slider::drawBar(const Rect& bar) {
  look::bezel(bar, 2, false, isEnabled());
  Rect filled = bar;
  Rect knob = knobRect();
  if (isVertical())
    filled.size.height = std::max(0.0, knob.midY() - bar.minY());
  else
    filled.size.width = std::max(0.0, knob.midX() - bar.minX());
  (isEnabled() ? Color::selectedControl() : Color::calibratedWhite(0.8)).setFill();
  BezierPath::fillRect(filled);
}

void Slider::drawKnob(const Rect& knob) {
  look::radioButton(knob.insetBy(1, 1), false, isHighlighted(), isEnabled());
}

void Slider::drawRect(const Rect&) {
  drawBar(barRect());
  drawKnob(knobRect());
}

}  // namespace kit
