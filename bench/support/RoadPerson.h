#pragma once

// A person at a road's screen: clicks the program's buttons and waits for the answer to be on the
// screen. On a real X server the pointer is first brought over the button (aim(), before the
// clock: a person's hand rests there before the click) and the left button then pressed and
// released through the server (XTestPointer.h), so the click takes a mouse's way, through the
// server, the window manager and the toolkit; a round ends when the server has drawn what follows
// the awaited paint (PaintOnScreen.h). Offscreen there is no server: the press and release are
// posted to the program's event queue (ClickThroughQueue.h) and a round ends as the paint begins.

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

#include "ClickThroughQueue.h"
#include "PaintOnScreen.h"
#include "XTestPointer.h"
#include "foundation/RunLoop.h"
#include "kit/View.h"

namespace benchsupport {

class RoadPerson {
 public:
  using Clock = std::chrono::steady_clock;

  // display empty: offscreen; window: the program's top-level window, whose drawing is watched.
  // False when the server lacks XTEST or DAMAGE.
  bool open(const std::string& display, QWidget* window) {
    throughServer_ = !display.empty();
    return (!throughServer_ || pointer_.open(display)) && screen_.open(display, window);
  }

  bool onScreen() const { return screen_.onScreen(); }

  // Brings the pointer over the middle of button, coming from just above it as a hand does, and
  // lets the program take its coming (the crossing, the hover) before the clock; false when
  // button is not shown. (A pointer left resting on the button from the last round would leave
  // a button that was disabled in between not knowing it is under the pointer.) A click sooner
  // after the last than the double-click time would be taken as a double click, which a button
  // does not take: the aim waits that long.
  bool aim(kit::View& button) {
    QWidget* w = button.nativeWidget();
    if (!w || !w->isVisible()) return false;
    const auto apart = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    if (Clock::now() < lastClick_ + apart)
      spin(std::chrono::duration_cast<std::chrono::milliseconds>(lastClick_ + apart - Clock::now()));
    if (throughServer_) {
      const uint32_t window = uint32_t(w->window()->winId());
      const QPoint above = w->mapTo(w->window(), QPoint(w->width() / 2, -8));
      const QPoint at = w->mapTo(w->window(), w->rect().center());
      if (!pointer_.moveTo(window, above.x(), above.y())) return false;
      spin(std::chrono::milliseconds(10));
      if (!pointer_.moveTo(window, at.x(), at.y())) return false;
    }
    spin(std::chrono::milliseconds(30));
    return true;
  }

  // Clicks where the pointer was aimed (offscreen: the middle of button).
  bool click(kit::View& button) {
    lastClick_ = Clock::now();
    return throughServer_ ? pointer_.click() : postClick(button);
  }

  // The paint that ends the round: the first one that rule counts (PaintOnScreen::await). The
  // rule is dropped by end(), so what it refers to need live only until then.
  void await(PaintOnScreen::Rule rule) { screen_.await(std::move(rule)); }

  // The moment the awaited paint was on the screen, once the road's end was reached at `reached`
  // (the program's loop is run meanwhile): the paint waited for up to a second; else `reached`,
  // counted in unpainted().
  Clock::time_point end(Clock::time_point reached) {
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (!screen_.painted() && Clock::now() < until) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.001);
    const auto shown = screen_.shown(std::chrono::milliseconds(1000));
    screen_.await({});
    if (shown) return *shown;
    ++unpainted_;
    return reached;
  }

  // The paint that ends a round whose click takes the window from the person and gives it back:
  // the first paint in window once enabled() holds again after it did not.
  void awaitGivenBack(QWidget* window, std::function<bool()> enabled) {
    taken_ = false;
    enabled_ = std::move(enabled);
    await([this, window](QWidget* painted) { return givenBack() && painted->window() == window; });
  }

  // Whether the window was taken and is given back again (see awaitGivenBack()); notes the taking
  // when it sees it.
  bool givenBack() {
    const bool enabled = enabled_ && enabled_();
    taken_ = taken_ || !enabled;
    return taken_ && enabled;
  }

  // Drops the awaited paint's rule without waiting (a round that failed).
  void giveUp() { screen_.await({}); }

  // Rounds whose paint was not seen (see end()).
  int unpainted() const { return unpainted_; }

 private:
  void spin(std::chrono::milliseconds period) {
    const auto until = Clock::now() + period;
    while (Clock::now() < until) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.001);
  }

  XTestPointer pointer_;
  PaintOnScreen screen_;
  bool throughServer_ = false;
  int unpainted_ = 0;
  Clock::time_point lastClick_;
  std::function<bool()> enabled_;
  bool taken_ = false;
};

// The road program's person, from its window on (set by main, cleared before the program ends).
inline RoadPerson*& roadPerson() {
  static RoadPerson* p = nullptr;
  return p;
}

}  // namespace benchsupport
