#pragma once

// The first paint of another program's windows, seen from outside on a real X server: every
// top-level window created on the screen (a child of the root) is watched through the X server's
// DAMAGE extension from its creation on; the wait notes the first drawing into any of them and
// ends at the first drawing into the window with the title awaited. The program under measurement
// is not changed: what is timed is the moment its pixels reach the screen. A window already mapped
// when its watch began may have painted unseen: the wait then says so (raced) and the caller runs
// that round again.

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace benchsupport {

class FirstPaint {
 public:
  FirstPaint() = default;
  FirstPaint(const FirstPaint&) = delete;
  FirstPaint& operator=(const FirstPaint&) = delete;
  ~FirstPaint() {
    if (c_) xcb_disconnect(c_);
  }

  // Connects to display and starts watching the root's children; false when the server or its
  // DAMAGE extension is missing.
  bool open(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
    if (!ext || !ext->present) return false;
    damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
    std::free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    return true;
  }

  // Forgets the windows of the last wait (the caller has ended their program) and what came
  // from them.
  void reset() {
    for (const Watched& w : watched_) xcb_damage_destroy(c_, w.damage);
    watched_.clear();
    syncWithServer();
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
    raced_ = false;
  }

  using Moment = std::chrono::steady_clock::time_point;

  // Waits until a window created since the last reset with the title wanted is drawn into, at
  // most timeout; *first is the moment of the first drawing into any of them (with that window's
  // title in *firstTitle), *wanted that of the window wanted. False on the time-out or when a
  // watch came too late (raced()).
  bool wait(std::chrono::milliseconds timeout, const std::string& title, Moment* first, std::string* firstTitle,
            Moment* wanted) {
    bool any = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
          const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
          if (created->parent == root_) watch(created->window);
        } else if (type == damageEvent_) {
          const Moment now = std::chrono::steady_clock::now();
          const std::string painted = this->title(reinterpret_cast<xcb_damage_notify_event_t*>(e)->drawable);
          if (!any) {
            any = true;
            *first = now;
            *firstTitle = painted;
          }
          if (painted == title) {
            *wanted = now;
            std::free(e);
            return true;
          }
        }
        std::free(e);
        if (raced_) return false;
      }
      if (xcb_connection_has_error(c_)) return false;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&p, 1, int(left));
    }
  }

  bool raced() const { return raced_; }

  // The window's title (_NET_WM_NAME, else WM_NAME); empty when it has none.
  std::string title(xcb_window_t window) {
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
      xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
          c_, xcb_intern_atom(c_, 1, uint16_t(std::strlen(property)), property), nullptr);
      if (!atom) continue;
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
      std::free(atom);
      std::string text;
      if (reply) text.assign(static_cast<const char*>(xcb_get_property_value(reply)), std::size_t(xcb_get_property_value_length(reply)));
      std::free(reply);
      if (!text.empty()) return text;
    }
    return {};
  }

 private:
  struct Watched {
    xcb_window_t window;
    xcb_damage_damage_t damage;
  };

  void watch(xcb_window_t window) {
    const xcb_damage_damage_t damage = xcb_generate_id(c_);
    xcb_damage_create(c_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    watched_.push_back({window, damage});
    // Answered after the watch began: a window already viewable then may have been drawn unseen.
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    if (a && a->map_state != XCB_MAP_STATE_UNMAPPED) raced_ = true;
    std::free(a);
  }

  void syncWithServer() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t damageEvent_ = 0;
  std::vector<Watched> watched_;
  bool raced_ = false;
};

}  // namespace benchsupport
