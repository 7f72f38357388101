/*
 * Puts a crop's corrections between the device and whoever asks for rows. The constructor settles
 * the statistics from a small look at the area before any full-size row is read; after that, rows
 * are pulled on demand. With a band filter, produceRow asks the filter, which calls back into
 * pointRow for its input, so the tables are applied before the neighbourhood filters; without one,
 * pointRow answers directly.
 */
#include "scanmodule/Corrections.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmor {

namespace {

// The same area at a resolution that makes its longest side at most kSampleSide pixels, 8 bits.
RenderSpec quickLook(const RenderSpec& device) {
  const double k = std::min(1.0, Corrections::kSampleSide / double(std::max({1, device.width, device.height})));
  RenderSpec look = device;
  look.resolution = std::max(1, static_cast<int>(std::lround(device.resolution * k)));
  // The area follows the rounded resolution, not k, so that it still covers the same part of the
  // page: 3000 x 2000 at 300 gives k = 0.1707, resolution 51, f = 0.17 and a look of 510 x 340.
  const double f = look.resolution / double(std::max(1, device.resolution));
  look.x = static_cast<int>(std::lround(device.x * f));
  look.y = static_cast<int>(std::lround(device.y * f));
  look.width = std::max(1, static_cast<int>(std::lround(device.width * f)));
  look.height = std::max(1, static_cast<int>(std::lround(device.height * f)));
  look.bitsPerSample = 8;
  return look;
}

}  // namespace

std::unique_ptr<Corrections> Corrections::open(RowSource& device, const CorrectionSet& corrections) {
  const RenderSpec& d = device.renderSpec();
  if (!corrections.any() || d.mode == ColourMode::BlackWhite || d.bitsPerSample == 1) return nullptr;
  auto made = std::unique_ptr<Corrections>(new Corrections(device, corrections));
  // Reached when only statistics were asked for and there was no look to take them from, or the
  // tables would change nothing.
  if (!made->point_ && !made->band_) return nullptr;
  return made;
}

Corrections::Corrections(RowSource& device, const CorrectionSet& corrections) : device_(device) {
  const RenderSpec& d = device_.renderSpec();
  const int samples = device_.samplesPerPixel();
  if (corrections.needsStatistics() && device_.scene()) {
    const ImageRenderer look(*device_.scene(), quickLook(d));
    std::vector<std::uint8_t> sample(look.rowBytes() * static_cast<std::size_t>(look.rows()));
    for (int r = 0; r < look.rows(); ++r) look.renderRow(r, sample.data() + look.rowBytes() * static_cast<std::size_t>(r));
    point_ = std::make_unique<PointCorrections>(corrections, sample.data(), look.renderSpec().width, look.rows(), samples,
                                                d.width, d.height, d.bitsPerSample);
    // Tables that change nothing are dropped, which spares pointRow the work on each row.
    if (point_->identity()) point_.reset();
  } else if (int lookWidth = 0, lookHeight = 0; corrections.needsStatistics()) {
    // A real device's look comes with its rows (a preview of the same area, say).
    const std::vector<std::uint8_t>& sample = device_.quickLook(lookWidth, lookHeight);
    if (!sample.empty()) {
      point_ = std::make_unique<PointCorrections>(corrections, sample.data(), lookWidth, lookHeight, samples, d.width,
                                                  d.height, d.bitsPerSample);
      if (point_->identity()) point_.reset();
    }
  }
  // Not an alternative to point_: autoDocument alone asks for both. The callback holds this, so
  // the object must stay at its address, as it does behind the pointer open returns.
  if (corrections.needsNeighbours())
    band_ = std::make_unique<BandFilter>(d.width, d.height, samples, d.bitsPerSample, d.resolution, corrections,
                                         [this](int row, std::uint8_t* out) { return pointRow(row, out); });
}

bool Corrections::pointRow(int row, std::uint8_t* out) {
  if (!device_.readRow(row, out)) return false;
  if (point_) point_->apply(row, out);
  return true;
}

bool Corrections::produceRow(int row, std::uint8_t* out) {
  if (band_) return band_->produceRow(row, out);
  return pointRow(row, out);
}

}  // namespace velmor
