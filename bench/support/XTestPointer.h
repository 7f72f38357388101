#pragma once

// A person's pointer on a real X server: the pointer moved and the left button pressed and
// released through the XTEST extension, on a connection of the benchmark's own. The X server
// turns them into the same events a mouse gives, delivered to whichever window is under the
// pointer after the window manager has had its say, so that a click pays for the server's and the
// toolkit's input handling as well as the program's own.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <string>

namespace benchsupport {

class XTestPointer {
 public:
  XTestPointer() = default;
  XTestPointer(const XTestPointer&) = delete;
  XTestPointer& operator=(const XTestPointer&) = delete;
  ~XTestPointer() {
    if (c_) xcb_disconnect(c_);
  }

  // False when the server or its XTEST extension is missing.
  bool open(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_test_id);
    if (!ext || !ext->present) return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    return true;
  }

  // Moves the pointer to (x, y) of window (a top-level window's own coordinates, which the server
  // translates: the window manager may have moved it since its program last heard) and returns
  // once the server has done it, so that the crossing and hover events it causes come before a
  // click that follows.
  bool moveTo(uint32_t window, int x, int y) {
    if (!c_) return false;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, int16_t(x), int16_t(y)), nullptr);
    if (!at) return false;
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at->dst_x, at->dst_y, 0);
    std::free(at);
    return sync();
  }

  // The left button pressed and released where the pointer is; returns once both are sent
  // (not waiting for the server, so a clock started before it holds the whole way).
  bool click() {
    if (!c_) return false;
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    return xcb_flush(c_) > 0;
  }

 private:
  bool sync() {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    const bool answered = reply != nullptr;
    std::free(reply);
    return answered;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
};

}  // namespace benchsupport
