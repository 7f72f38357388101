#pragma once

// Step 3 of a scan: the device source of the simulated scanner.

#include "scanmodule/DeviceSource.h"

namespace velmor {

// The simulated scanner as a device source (DeviceSource.h): each page's rows are rendered from
// a scene (Scene.h: the platen's documents, the feeder's pages or a film strip) as its device
// definition lays it out, and the definition's faults (cover open, no paper, a jam, a lost
// connection) happen where it says.
class SceneSource final : public DeviceSource {
 public:
  void scanPages(const ScanRequest& request, const DeviceModel& model, DocumentRun& run, int& status,
                 bool& stopped) override;
  void preview(const DeviceModel& model, int inputSource, PreviewKeeper& previews,
               const ScanReporter& reporter) override;
};

}  // namespace velmor
