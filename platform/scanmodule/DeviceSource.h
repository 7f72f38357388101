#pragma once

// Step 3 of a scan: the device source, one interface for every device.

#include "scanmodule/DeviceModel.h"
#include "scanmodule/ScanRequest.h"

namespace velmor {

class DocumentRun;
class PreviewKeeper;
class ScanReporter;

// The second step of a scan: where the device's rows come from. The controller
// (ScanController.h) picks one device source for the device the initial setting named: the
// simulated scanner (SceneSource.h) or a SANE device (SaneSource.h). For each page of a document
// the source makes the page's rows (a RowSource, RowSource.h) and the image stage over them
// (ImageStage.h), and hands the stage to the document's run (DocumentRun.h), which delivers the
// page (PageDelivery.h). The source decides how many pages there are, since each device knows
// that its own way (the simulated feeder by its definition, SANE by starting the next page).
class DeviceSource {
 public:
  virtual ~DeviceSource() = default;

  // The pages of a document, on the module's thread: each read through an image stage and
  // handed to `run`. Sets `status` (report::kStatus...) when a page fails or is cancelled, and
  // `stopped` when the module is going.
  virtual void scanPages(const ScanRequest& request, const DeviceModel& model, DocumentRun& run, int& status,
                         bool& stopped) = 0;
  // A preview of the whole area at the preview resolution, sent through `previews` block by
  // block as it is read and ended there; a failure is reported with `reporter`.
  virtual void preview(const DeviceModel& model, int inputSource, PreviewKeeper& previews,
                       const ScanReporter& reporter) = 0;
};

}  // namespace velmor
