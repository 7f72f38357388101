#pragma once

// Beside the path of a scan: the device's requests other than scans and previews.

#include <map>
#include <mutex>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "scanmodule/ScanReporter.h"
#include "scanmodule/ScanState.h"

namespace velmor {

// The device's answers to the user interface's requests other than scans and previews, as the
// controller (ScanController.h) hands them on: the settings the device keeps, calibration, self
// test, the colour-pattern dialog's picture work, and the requests it only records (their last
// input kept by the name of the call, for tests and the document's modal question).
class DeviceRequests {
 public:
  DeviceRequests(const ScanState& state, const ScanReporter& reporter) : state_(state), reporter_(reporter) {}

  void record(const std::string& call, const fnd::Dictionary& input);
  // The last input of a recorded request, by the name of its call; empty when it never came.
  fnd::Dictionary recordedInput(const std::string& call) const;

  void smClearPreview(const fnd::Notification& note);
  void smCalibration(const fnd::Notification& note);
  void smScannterTest(const fnd::Notification& note);
  void smSetLampOff(const fnd::Dictionary& request);
  void smChangeInputSource(const fnd::Notification& note);
  void smExecuteHSL(const fnd::Notification& note);
  void smResizeBitmap(const fnd::Notification& note);
  void smSetSilentSetting(const fnd::Notification& note);
  void smGetSilentSetting(const fnd::Notification& note);
  void smSetAutoPowerOffSetting(const fnd::Notification& note);
  void smGetAutoPowerOffSetting(const fnd::Notification& note);
  void smSetAutoPowerOnSetting(const fnd::Notification& note);
  void smGetAutoPowerOnSetting(const fnd::Notification& note);

 private:
  const ScanState& state_;
  const ScanReporter& reporter_;
  mutable std::mutex mutex_;
  std::map<std::string, fnd::Dictionary> recorded_;
};

}  // namespace velmor
