#pragma once

// A click as a person's on a real X server: the pointer moved to the middle of a view and the
// left button pressed and released through the X server's XTEST extension, so that the click
// pays for what a person's does (the server, the window manager's view of it, the program's
// event handling). Off an X server (offscreen) the click is posted to the program's own event
// queue instead (ClickThroughQueue.h).

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QGuiApplication>
#include <QPoint>
#include <QStyleHints>
#include <QWidget>
#include <chrono>
#include <cstdlib>

#include "ClickThroughQueue.h"
#include "kit/View.h"

namespace benchsupport {

class XTestClick {
 public:
  XTestClick() = default;
  XTestClick(const XTestClick&) = delete;
  XTestClick& operator=(const XTestClick&) = delete;
  ~XTestClick() {
    if (c_) xcb_disconnect(c_);
  }

  // Connects to DISPLAY; false (clicks go through the queue) when there is no X server or it
  // lacks XTEST.
  bool open() {
    if (!std::getenv("DISPLAY")) return false;
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return false;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_test_id);
    if (!ext || !ext->present) {
      xcb_disconnect(c_);
      c_ = nullptr;
      return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    return true;
  }
  bool throughTheServer() const { return c_ != nullptr; }

  // Moves the pointer onto the view before a click, so that the program has seen it enter (as a
  // hand's pointer comes before its click). Call before the clock starts, then turn the
  // program's loop until settled().
  void hover(kit::View& view) {
    QWidget* widget = view.nativeWidget();
    if (!c_ || !widget || !widget->isVisible()) return;
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(at.x() - 1),
                        static_cast<int16_t>(at.y() - 1), 0);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    hovered_ = std::chrono::steady_clock::now();
  }
  // True once the pointer has rested a moment, and the last click is further back than the
  // double-click interval: a press soon after the last one at the same place is a double click to
  // the toolkit, which a button does not take as a click.
  bool settled() const {
    if (!c_) return true;
    const auto now = std::chrono::steady_clock::now();
    const auto interval = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    return now - last_ >= interval && now - hovered_ >= std::chrono::milliseconds(100);
  }

  // False when the view is in no window (or shown nowhere on the screen).
  bool click(kit::View& view) {
    if (!c_) return postClick(view);
    QWidget* widget = view.nativeWidget();
    if (!widget || !widget->isVisible()) return false;
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    // Onto the view from beside it, so that the view sees the pointer enter as a hand's would.
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(at.x() - 1),
                        static_cast<int16_t>(at.y() - 1), 0);
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(at.x()),
                        static_cast<int16_t>(at.y()), 0);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Sent and taken by the server before the clock's caller waits: a round trip.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    last_ = std::chrono::steady_clock::now();
    return true;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::chrono::steady_clock::time_point last_{};
  std::chrono::steady_clock::time_point hovered_{};
};

}  // namespace benchsupport
