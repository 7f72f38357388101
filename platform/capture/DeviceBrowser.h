#pragma once

#include <memory>
#include <string>
#include <vector>

#include "capture/DeviceBrowserDelegate.h"
#include "capture/ScannerDevice.h"

namespace capture {

// Finds the scanners SANE reaches and those of the device definition file, and reports them to
// its delegate, one call per device on the main thread after start(), as a real browser reports
// devices that it discovers. The file's devices are reported at once (on the main loop, with more
// coming), while SANE lists its devices on a thread of its own, never longer than kSaneTimeout
// (a later answer is dropped); SANE's devices follow when it answers, and then the end of the
// enumeration. The file's devices (the virtual scanner) stay listed when SANE found none, or
// always when the file was named (the constructor's argument or TRIVOLAN_DEVICE_FILE); otherwise
// SANE's answer takes them away again (didRemoveDevice) before its own devices come.
// Use from the main thread; the delegate is not owned (clear it before it goes).
class DeviceBrowser {
 public:
  // Longest wait for SANE's list of devices, seconds.
  static constexpr double kSaneTimeout = 10.0;

  // The default device definition file (DeviceDefinition::defaultFile()).
  DeviceBrowser();
  explicit DeviceBrowser(std::string definitionFile);
  ~DeviceBrowser();
  DeviceBrowser(const DeviceBrowser&) = delete;
  DeviceBrowser& operator=(const DeviceBrowser&) = delete;

  void setDelegate(DeviceBrowserDelegate* delegate);
  DeviceBrowserDelegate* delegate() const;

  // Kinds and locations to report: type bits in the low byte, location bits in the next
  // (0xFF02: scanners wherever they are). Devices outside the mask are not reported.
  void setBrowsedDeviceTypeMask(unsigned mask);
  unsigned browsedDeviceTypeMask() const;

  // Asks SANE for its devices, reads the definition file and reports the devices; a second
  // start does nothing.
  void start();
  // No further reports; the devices found stay listed.
  void stop();
  bool isBrowsing() const;
  // SANE's answer (or its time-out) has not come yet: the list may still change.
  bool isSearching() const;
  // The device was listed only until SANE answers, and SANE has not answered yet: its answer may
  // still take the device away.
  bool mayWithdraw(const std::string& identifier) const;

  // The devices reported so far, in the order they were reported.
  const std::vector<std::shared_ptr<ScannerDevice>>& devices() const;

  // The device with this identifier goes away (unplugged, switched off): it leaves the list and
  // the delegates hear of it. False when there is no such device.
  bool removeDevice(const std::string& identifier);

 private:
  struct State;
  // Reports the file's devices, on the main thread, once.
  static void reportFile(const std::shared_ptr<State>& state);
  // Reports SANE's devices, taking the file's away per the rule above, and the end: once.
  static void report(const std::shared_ptr<State>& state, std::vector<DeviceDefinition> sane);
  // Reports `defs` that the mask lets through; `last` when nothing follows them in this round.
  static bool add(const std::shared_ptr<State>& state, std::vector<DeviceDefinition> defs, bool last);
  std::shared_ptr<State> state_;
};

}  // namespace capture
