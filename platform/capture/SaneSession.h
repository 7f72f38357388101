#pragma once

#include <memory>
#include <chrono>
#include <mutex>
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
  std::unique_lock<std::timed_mutex> hold(double seconds);
  // The longest wait for the hold, seconds: a device's longest answer (SaneDevice), so that a
  // slow close still finishes first.
  static constexpr double kHoldTimeout = 60.0;

 private:
  SaneSession() = default;
  std::timed_mutex mutex_;
};

}  // namespace capture
