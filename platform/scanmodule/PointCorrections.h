#pragma once

// Step 4 of a scan, inside the image stage: the corrections from the whole image's statistics.

#include <array>
#include <cstdint>
#include <vector>

#include "scanmodule/CorrectionSet.h"

namespace velmor {

// The corrections that follow from the whole image's statistics, carried out pixel by pixel:
// a gain per column or per row that brightens a book's gutter, then one tone table per channel
// made of fading correction (each channel's range stretched: range and cast restored), automatic
// photo correction (the same, with a gentle contrast curve), automatic tone (the range
// stretched alike in every channel), automatic document correction (the paper made white, the
// text black) and backlight correction (the shadows lifted, the highlights kept).
//
// The statistics come from a small picture of the whole area (the scanner's quick look before
// the scan), so the memory they take does not depend on the image's size.
class PointCorrections {
 public:
  // `sample`: 8-bit packed rows, `samples` 1 or 3 a pixel, of the same area as the image of
  // width x height pixels the corrections are for, at `bitsPerSample` 8 or 16.
  PointCorrections(const CorrectionSet& corrections, const std::uint8_t* sample, int sampleWidth, int sampleHeight,
                   int samples, int width, int height, int bitsPerSample);

  // True when nothing is changed.
  bool identity() const { return identity_; }
  // Corrects image row `row` (width pixels) in place.
  void apply(int row, std::uint8_t* pixels) const;

  // The tone curve of channel c (0 red or grey, 1 green, 2 blue) at an 8-bit level.
  std::uint8_t curve8(int c, int level) const { return table8_[static_cast<std::size_t>(c)][static_cast<std::size_t>(level)]; }

 private:
  void findGutter(std::vector<std::uint8_t>& luma, int sw, int sh);
  void buildTables(const std::uint8_t* sample, int sw, int sh);

  const CorrectionSet set_;
  int samples_, width_, height_, bits_;
  bool identity_ = true;
  // Gain per image column (or per image row), 1 where nothing is brightened; empty when none.
  std::vector<float> columnGain_, rowGain_;
  std::array<std::array<std::uint8_t, 256>, 3> table8_{};
  std::array<std::vector<std::uint16_t>, 3> table16_;
};

}  // namespace velmor
