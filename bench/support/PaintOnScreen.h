#pragma once

// When a paint of the program's reached the screen. The program's own paint events are watched
// (an event filter on the application): the first paint of a round that the caller's rule counts
// is noted as it begins. On a real X server the round then ends at the first drawing into the
// program's window that the server reports after that moment (WindowDamage.h): the paint done,
// its pixels copied to the server and drawn there, which is what a person sees. Offscreen there
// is no screen: the round ends as the counted paint begins, and says so (onScreen() false).

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "WindowDamage.h"

namespace benchsupport {

class PaintOnScreen : public QObject {
 public:
  using Clock = std::chrono::steady_clock;
  // Whether a paint of this widget, now, is the one awaited.
  using Rule = std::function<bool(QWidget*)>;

  // Watches the program's paints; on display (empty: offscreen) also the drawing into window,
  // the program's top-level window. False when the server has no DAMAGE extension.
  bool open(const std::string& display, QWidget* window) {
    qApp->installEventFilter(this);
    if (display.empty()) return true;
    damage_ = std::make_unique<WindowDamage>();
    return window && damage_->open(display, uint32_t(window->winId()));
  }
  ~PaintOnScreen() override {
    if (qApp) qApp->removeEventFilter(this);
  }

  bool onScreen() const { return damage_ != nullptr; }

  // Starts a round: the next paint that rule counts is the one awaited.
  void await(Rule rule) {
    rule_ = std::move(rule);
    painted_.reset();
  }

  // Whether the awaited paint has begun.
  bool painted() const { return painted_.has_value(); }

  // The moment the awaited paint was on the screen (offscreen: began), waiting at most timeout
  // for the server's report; none when the paint did not begin or nothing was drawn after it.
  std::optional<Clock::time_point> shown(std::chrono::milliseconds timeout) {
    if (!painted_) return std::nullopt;
    if (!damage_) return painted_;
    return damage_->firstAfter(mark_, timeout);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && rule_ && !painted_ && watched->isWidgetType() &&
        rule_(static_cast<QWidget*>(watched))) {
      painted_ = Clock::now();
      if (damage_) mark_ = damage_->mark();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::unique_ptr<WindowDamage> damage_;
  Rule rule_;
  std::optional<Clock::time_point> painted_;
  uint64_t mark_ = 0;
};

}  // namespace benchsupport
