#pragma once

#include <memory>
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
  // opening and closing devices.
  std::mutex& mutex() { return mutex_; }

 private:
  SaneSession() = default;
  std::mutex mutex_;
};

}  // namespace capture
