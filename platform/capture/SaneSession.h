#pragma once

#include <memory>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

namespace capture {

// The process's one use of the SANE library: sane_init when the first holder asks for it,
// sane_exit when the last holder lets it go. The device browser holds it while it lists the
// devices, the scan module while a SANE device is open; SANE reads its configuration anew at
// each start (SANE_CONFIG_DIR chooses the folder, which is how tests point it at their own).
class SaneSession {
 public:
  // What sane_get_devices says about one device.
  struct Device {
    std::string name;  // SANE's device name, e.g. "test:0"
    std::string vendor;
    std::string model;
    std::string type;
  };

  // The running session, or a new one; null when the library cannot start.
  static std::shared_ptr<SaneSession> acquire();

  ~SaneSession();
  SaneSession(const SaneSession&) = delete;
  SaneSession& operator=(const SaneSession&) = delete;

  // Every device SANE can reach (blocking: call off the main thread). Empty on failure.
  std::vector<Device> devices();

  // Held around every call that SANE does not allow at the same time as another: listing,
  // opening and closing devices. A close that a hung backend never finishes keeps it for good,
  // so every holder waits at most `seconds` (the lock then owns nothing, and the caller fails
  // instead of hanging).
  class Hold {
   public:
    Hold(SaneSession* session, bool owns) : session_(session), owns_(owns) {}
    Hold(Hold&& other) noexcept : session_(other.session_), owns_(std::exchange(other.owns_, false)) {}
    Hold& operator=(Hold&&) = delete;
    ~Hold();
    bool owns_lock() const { return owns_; }

   private:
    SaneSession* session_;
    bool owns_;
  };
  Hold hold(double seconds);
  // The longest wait for the hold, seconds: a device's longest answer (SaneDevice), so that a
  // slow close still finishes first.
  static constexpr double kHoldTimeout = 60.0;

 private:
  SaneSession() = default;
  // A flag under a plain mutex rather than a timed mutex, whose timed wait the thread checker
  // cannot follow.
  std::mutex mutex_;
  std::condition_variable freed_;
  bool held_ = false;
};

}  // namespace capture
