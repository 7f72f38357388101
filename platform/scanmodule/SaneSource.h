#pragma once

// Step 3 of a scan: the device source of a SANE device.

#include <memory>
#include <string>

#include "scanmodule/DeviceSource.h"
#include "scanmodule/SaneDevice.h"

namespace velmor {

// A SANE device as a device source (DeviceSource.h): each page is started on the device and its
// rows read through SaneRows (SaneRows.h) into the image stage, the feeder's pages until SANE
// says it is empty; the preview is a low-resolution scan of the whole platen.
//
// The device is open from the initial setting to the release. It is opened and closed on the
// data source's thread while no document runs; the module's thread reads from it, and cancel
// may come from the data source's thread at any time (the controller calls it under its lock).
class SaneSource final : public DeviceSource {
 public:
  // Opens device `name` in place of the one open before: its description, or null with the
  // device error number in `error`.
  const SaneDevice::Description* open(const std::string& name, int& error);
  void close() { device_.reset(); }
  // A cancel ends the page before its next read (at once, for a device that reads without
  // blocking); it holds until the next document or preview clears it.
  void cancel() {
    if (device_) device_->cancel();
  }
  void clearCancel() {
    if (device_) device_->clearCancel();
  }

  void scanPages(const ScanRequest& request, const DeviceModel& model, DocumentRun& run, int& status,
                 bool& stopped) override;
  // A failure is reported as the device's error, and nothing of the preview is kept.
  void preview(const DeviceModel& model, int inputSource, PreviewKeeper& previews,
               const ScanReporter& reporter) override;

 private:
  std::unique_ptr<SaneDevice> device_;
};

}  // namespace velmor
