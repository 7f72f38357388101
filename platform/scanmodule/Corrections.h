#pragma once

#include <cstdint>
#include <memory>

#include "scanmodule/BandFilter.h"
#include "scanmodule/CorrectionSet.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/PointCorrections.h"

namespace velmor {

// The device's rows of one area with a crop's corrections carried out: first a quick look at
// the whole area at a low resolution for the statistics (PointCorrections), then each row
// through the tables and gains, then the neighbourhood filters a band at a time (BandFilter).
// Works on 8 or 16-bit grey or colour rows.
class Corrections {
 public:
  // Null when `corrections` asks for nothing or the device's rows are black and white.
  static std::unique_ptr<Corrections> open(const Scene& scene, const RenderSpec& device, const CorrectionSet& corrections);

  // Writes corrected device row `row` into out (the device's row bytes). Rows come in order;
  // an earlier row starts again from the top.
  bool produceRow(int row, std::uint8_t* out);

  // The longest side of the quick look, pixels.
  static constexpr int kSampleSide = 512;

 private:
  Corrections(const Scene& scene, const RenderSpec& device, const CorrectionSet& corrections);

  ImageRenderer device_;
  std::unique_ptr<PointCorrections> point_;
  std::unique_ptr<BandFilter> band_;
};

}  // namespace velmor
