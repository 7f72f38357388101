#pragma once

// When drawing into one window reached the screen, seen from outside on a real X server through
// its DAMAGE extension: every drawing the server does into the window is reported, and a thread
// of its own notes the moment each report arrives, so that a benchmark whose main thread is busy
// drawing still gets the moment the pixels were there. mark() tells apart what was drawn before
// and after a moment of the caller's: the server answers requests in order, so a report carrying
// a request number at or past the mark's was made after the server took the mark.

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace benchsupport {

class WindowDamage {
 public:
  using Clock = std::chrono::steady_clock;

  WindowDamage() = default;
  WindowDamage(const WindowDamage&) = delete;
  WindowDamage& operator=(const WindowDamage&) = delete;
  ~WindowDamage() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (c_) xcb_disconnect(c_);
  }

  // Watches window on display; false when the server or its DAMAGE extension is missing.
  bool open(const std::string& display, uint32_t window) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
    if (!ext || !ext->present) return false;
    damageEvent_ = uint8_t(ext->first_event + XCB_DAMAGE_NOTIFY);
    std::free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
    // Every drawing reported, none merged into an earlier report the caller has not asked about.
    xcb_damage_create(c_, xcb_generate_id(c_), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    thread_ = std::thread([this] { read(); });
    return true;
  }

  // A mark for firstAfter(): drawing the server does after this call reports past it. Safe from
  // any thread; does not wait for the server.
  uint64_t mark() {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c_);
    xcb_discard_reply(c_, cookie.sequence);
    xcb_flush(c_);
    return cookie.sequence;
  }

  // The moment the first drawing reported past the mark arrived, waiting at most timeout; none
  // when none came.
  std::optional<Clock::time_point> firstAfter(uint64_t mark, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<Clock::time_point> found;
    cv_.wait_for(lock, timeout, [&] {
      for (const Report& r : reports_)
        if (past(r.sequence, mark)) {
          found = r.at;
          return true;
        }
      return false;
    });
    return found;
  }

 private:
  struct Report {
    uint32_t sequence;
    Clock::time_point at;
  };

  // Request numbers count on past 2^32 only after billions of requests: compared modulo.
  static bool past(uint32_t sequence, uint64_t mark) { return int32_t(sequence - uint32_t(mark)) >= 0; }

  void read() {
    const int fd = xcb_get_file_descriptor(c_);
    while (!stop_ && !xcb_connection_has_error(c_)) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 50);
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7f) == damageEvent_) {
          const Clock::time_point now = Clock::now();
          std::lock_guard<std::mutex> lock(mutex_);
          reports_.push_back({e->full_sequence, now});
          // Only the recent past is ever asked about.
          if (reports_.size() > 4096) reports_.pop_front();
          cv_.notify_all();
        }
        std::free(e);
      }
    }
  }

  xcb_connection_t* c_ = nullptr;
  uint8_t damageEvent_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Report> reports_;
};

}  // namespace benchsupport
