#pragma once

// Step 4 of a scan, inside the image stage: the corrections that look at a pixel's neighbours.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scanmodule/CorrectionSet.h"

namespace velmor {

// The corrections that look at a pixel's neighbours (dust and scratch reduction, descreening,
// grain reduction, unsharp mask, crisp text), carried out a band of rows at a time: each band
// is read with the rows of context above and below that the filters need, filtered and handed
// out row by row, so memory depends on the image's width and the filters' sizes, never on its
// height. Each step of a filter works only the rows and columns that the steps after it read, so
// the context is filtered no wider than it is needed. Sizes are physical (inches) and scale with the resolution; the rows
// given out are the same as the same filters give over the whole image held in memory.
//
// Rows are 8 or 16 bits a sample (host order), 1 or 3 samples a pixel.
class BandFilter {
 public:
  // Writes input row `row` (0 = top) into out; rows are asked for in order.
  using Source = std::function<bool(int row, std::uint8_t* out)>;

  // A window of rows at most this large where the filters' context allows; it is filtered a few
  // columns at a time, so their temporaries stay a fraction of it.
  static constexpr std::size_t kWindowBytes = 9u << 20;

  BandFilter(int width, int height, int samples, int bitsPerSample, int resolution, const CorrectionSet& corrections,
             Source source, std::size_t windowBytes = kWindowBytes);
  ~BandFilter();
  BandFilter(const BandFilter&) = delete;
  BandFilter& operator=(const BandFilter&) = delete;

  // Writes output row `row` into out. Rows are asked for in order; asking for an earlier row
  // starts again from the top. False when the source failed.
  bool produceRow(int row, std::uint8_t* out);

  // Rows of context each side of a band.
  int context() const { return context_; }
  std::size_t rowBytes() const { return rowBytes_; }

  // The same filters over a whole image held in memory (`height` rows of packed pixels, in
  // place): what the bands' rows equal.
  static void filterWhole(std::uint8_t* pixels, int width, int height, int samples, int bitsPerSample, int resolution,
                          const CorrectionSet& corrections);

 private:
  struct Plan;
  bool loadBand(int first);
  bool fetch(int row, std::uint8_t* out);

  int width_, height_, samples_, bits_;
  std::size_t rowBytes_;
  int context_ = 0;
  int bandRows_ = 0;
  int tileColumns_ = 0;
  Source source_;
  std::unique_ptr<Plan> plan_;
  // Input rows [first - context, first + bandRows + context), edges repeated past the image.
  std::vector<std::uint8_t> window_;
  std::vector<std::uint8_t> filtered_;  // the band's output rows
  int first_ = -1;        // first output row of the band in filtered_
  int nextInput_ = 0;     // next row the source gives
  std::vector<std::uint8_t> lastRow_;  // the image's last row, repeated below it
};

}  // namespace velmor
