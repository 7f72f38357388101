#include "kit/MouseTracking.h"

#include <QWidget>
#include <algorithm>

#include "foundation/RunLoopMode.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "kit/X11Connection.h"

namespace kit {

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for input lasts before the window system is asked about the pointer.
constexpr double kLookSeconds = 0.05;
// A release the server sent before it answered may still be on its way through Qt: the button
// must be found up twice in a row, with the queue looked at between, before it counts as lost.
constexpr int kLooksBeforeLost = 2;

MouseTracking::Probe& probeSlot() {
  static MouseTracking::Probe probe;
  return probe;
}

double& idleBoundSlot() {
  static double bound = MouseTracking::kIdleBoundSeconds;
  return bound;
}

std::optional<MouseTracking::PointerState> askWindowSystem(Window& window) {
  xcb_connection_t* c = bridge::x11Connection();
  QWidget* widget = window.nativeWidget();
  if (!c || !widget) return std::nullopt;
  int x = 0, y = 0;
  bool held = false;
  if (!bridge::queryPointer(c, &x, &y, &held)) return std::nullopt;
  const double ratio = widget->devicePixelRatioF();
  const QPointF local = widget->mapFromGlobal(QPointF(x / ratio, y / ratio));
  return MouseTracking::PointerState{held, {local.x(), window.contentRectSize().height - local.y()}};
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

void MouseTracking::setPointerProbe(Probe probe) { probeSlot() = std::move(probe); }
void MouseTracking::setIdleBound(double seconds) { idleBoundSlot() = seconds > 0 ? seconds : kIdleBoundSeconds; }

MouseTracking::MouseTracking(Window* window, std::function<bool()> stop)
    : window_(window), stop_(std::move(stop)), lastInput_(Clock::now()) {
  Application& app = Application::shared();
  wasKey_ = window && app.keyWindow() == window;
  wasActive_ = app.isActive();
}

bool MouseTracking::untilRelease(Window* window, std::function<bool()> stop) {
  MouseTracking tracking(window, std::move(stop));
  while (std::optional<Event> e = tracking.next())
    if (e->type() == EventType::LeftMouseUp) return true;
  return false;
}

// The keyboard counts as lost only once it was had: a press can activate its window, which
// becomes key with it, and a program that was not active becomes so after the press.
bool MouseTracking::lostTheKeyboard() {
  Application& app = Application::shared();
  if (app.keyWindow() == window_)
    wasKey_ = true;
  else if (wasKey_)
    return true;
  if (app.isActive())
    wasActive_ = true;
  else if (wasActive_)
    return true;
  return false;
}

std::optional<Event> MouseTracking::end() {
  ended_ = true;
  return std::nullopt;
}

Event MouseTracking::inThisWindow(const Event& event) const {
  if (!event.window() || event.window() == window_) return event;
  // Both frames are in screen points with the content's bottom-left at the frame's.
  const fnd::Point from = event.window()->frame().origin;
  const fnd::Point to = window_->frame().origin;
  const fnd::Point at = event.locationInWindow();
  return Event::mouseEvent(event.type(), {at.x + from.x - to.x, at.y + from.y - to.y}, event.modifierFlags(), window_,
                           event.clickCount());
}

std::optional<Event> MouseTracking::next(double timeoutSeconds) {
  if (ended_ || !window_) return end();
  Application& app = Application::shared();
  const Clock::time_point start = Clock::now();
  auto takes = [this](const Event& e) {
    switch (e.type()) {
      case EventType::LeftMouseDragged:
        return !e.window() || e.window() == window_;
      case EventType::LeftMouseUp:
      case EventType::LeftMouseDown:
      case EventType::RightMouseDown:
      case EventType::KeyDown:
        return true;
      default:
        return false;
    }
  };
  for (;;) {
    if (app.isTerminated() || (stop_ && stop_()) || lostTheKeyboard()) return end();
    double look = kLookSeconds;
    if (timeoutSeconds >= 0) look = std::clamp(timeoutSeconds - secondsSince(start), 0.0, look);
    std::optional<Event> e = app.nextEventMatching(takes, look, fnd::RunLoopMode::EventTracking, window_);
    if (e) {
      lastInput_ = Clock::now();
      looksReleased_ = 0;
      const bool ofThePress = e->type() == EventType::LeftMouseDragged || e->type() == EventType::LeftMouseUp;
      if (ofThePress && !lostTheKeyboard()) return inThisWindow(*e);
      // A key, a new press, or input after the keyboard went: this press is over, and what came
      // is delivered next.
      app.postEvent(*e, true);
      return end();
    }
    const std::vector<Window*> open = app.windows();
    if (std::find(open.begin(), open.end(), window_) == open.end() || !window_->isVisible()) return end();
    const Probe& probe = probeSlot();
    if (std::optional<PointerState> p = probe ? probe(*window_) : askWindowSystem(*window_)) {
      if (p->leftHeld) {
        looksReleased_ = 0;
      } else if (++looksReleased_ >= kLooksBeforeLost) {
        return Event::mouseEvent(EventType::LeftMouseUp, p->locationInWindow, 0, window_, 1);
      }
    }
    if (secondsSince(lastInput_) >= idleBoundSlot()) return end();
    if (timeoutSeconds >= 0 && secondsSince(start) >= timeoutSeconds) return std::nullopt;
  }
}

}  // namespace kit
