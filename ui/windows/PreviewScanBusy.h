#pragma once

// Whether a preview or a scan runs in the main window, as whatever runs them (each scan mode, and
// the window's controller for all of them) answers it. A box that can wait asks first: the run's
// waits serve the main loop, and a box shown there would hold the run's pages until answered.
class Quirel_PreviewScanBusy {
 public:
  virtual ~Quirel_PreviewScanBusy() = default;
  virtual bool previewOrScanRuns() const = 0;
};
