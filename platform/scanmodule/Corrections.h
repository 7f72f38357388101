#pragma once

// Step 4 of a scan, inside the image stage: a crop's corrections over the device's rows.

#include <cstdint>
#include <memory>

#include "scanmodule/BandFilter.h"
#include "scanmodule/CorrectionSet.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/PointCorrections.h"
#include "scanmodule/RowSource.h"

namespace velmor {

// The device's rows of one area with a crop's corrections carried out: first a quick look at
// the whole area at a low resolution for the statistics (PointCorrections), then each row
// through the tables and gains, then the neighbourhood filters a band at a time (BandFilter).
// Works on 8 or 16-bit grey or colour rows.
class Corrections {
 public:
  // Null when `corrections` asks for nothing or the device's rows are black and white. `device`
  // must outlive the corrections. The statistics come from a quick look at the device's scene,
  // or the look a real device's rows come with; without one, the corrections that need them
  // are left out.
  static std::unique_ptr<Corrections> open(RowSource& device, const CorrectionSet& corrections);

  // Writes corrected device row `row` into out (the device's row bytes). Rows come in order.
  // False when the device failed.
  bool produceRow(int row, std::uint8_t* out);

  // The longest side of the quick look, pixels.
  static constexpr int kSampleSide = 512;

 private:
  Corrections(RowSource& device, const CorrectionSet& corrections);
  bool pointRow(int row, std::uint8_t* out);

  RowSource& device_;
  std::unique_ptr<PointCorrections> point_;
  std::unique_ptr<BandFilter> band_;
};

}  // namespace velmor
