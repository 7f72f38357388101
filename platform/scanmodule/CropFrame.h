#pragma once

// Step 4 of a scan, inside the image stage and the crop correction: where a crop lies.

#include <vector>

#include "scanmodule/ShapeMask.h"
#include "scanrecord/ScanInfo.h"

namespace velmor {

// Where a crop lies and what of it is kept, in the units its request gives. A four-corner frame
// ("CropShape" format 4: a document the preview found, perhaps tilted) comes in the preview's
// pixels: the box around its corners, the corners as its outline, and, when the crop carries
// one, its trimming rectangle ("TRIMRECT": pixels at the device's optical resolution from the
// box's top left, before any turn), which narrows the box. Any other crop is its "ScanRect" as
// it stands, with no outline.
struct CropFrame {
  // The resolution of the previews frames are drawn on.
  static constexpr int kPreviewResolution = 75;

  double x = 0, y = 0, width = 0, height = 0;
  bool cornered = false;
  std::vector<ShapeMask::Point> outline;  // the corner pixels' centres, on the platen

  // `opticalResolution` 0 leaves the trimming rectangle out.
  static CropFrame of(const CropSetting& crop, int opticalResolution);

  // The outline over rows read at `k` times these units, the rows' first pixel at (originX,
  // originY) in those pixels, then scaled to `scalePercent`. Empty for a crop with no outline.
  ShapeMask mask(double k, double originX, double originY, double scalePercent) const;
};

}  // namespace velmor
