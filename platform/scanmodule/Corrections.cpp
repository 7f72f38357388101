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
  const double f = look.resolution / double(std::max(1, device.resolution));
  look.x = static_cast<int>(std::lround(device.x * f));
  look.y = static_cast<int>(std::lround(device.y * f));
  look.width = std::max(1, static_cast<int>(std::lround(device.width * f)));
  look.height = std::max(1, static_cast<int>(std::lround(device.height * f)));
  look.bitsPerSample = 8;
  return look;
}

}  // namespace

std::unique_ptr<Corrections> Corrections::open(const Scene& scene, const RenderSpec& device,
                                               const CorrectionSet& corrections) {
  if (!corrections.any() || device.mode == ColourMode::BlackWhite || device.bitsPerSample == 1) return nullptr;
  return std::unique_ptr<Corrections>(new Corrections(scene, device, corrections));
}

Corrections::Corrections(const Scene& scene, const RenderSpec& device, const CorrectionSet& corrections)
    : device_(scene, device) {
  const RenderSpec& d = device_.renderSpec();
  const int samples = device_.samplesPerPixel();
  if (corrections.needsStatistics()) {
    const ImageRenderer look(scene, quickLook(d));
    std::vector<std::uint8_t> sample(look.rowBytes() * static_cast<std::size_t>(look.rows()));
    for (int r = 0; r < look.rows(); ++r) look.renderRow(r, sample.data() + look.rowBytes() * static_cast<std::size_t>(r));
    point_ = std::make_unique<PointCorrections>(corrections, sample.data(), look.renderSpec().width, look.rows(), samples,
                                                d.width, d.height, d.bitsPerSample);
    if (point_->identity()) point_.reset();
  }
  if (corrections.needsNeighbours())
    band_ = std::make_unique<BandFilter>(d.width, d.height, samples, d.bitsPerSample, d.resolution, corrections,
                                         [this](int row, std::uint8_t* out) {
                                           device_.renderRow(row, out);
                                           if (point_) point_->apply(row, out);
                                           return true;
                                         });
}

bool Corrections::produceRow(int row, std::uint8_t* out) {
  if (band_) return band_->produceRow(row, out);
  device_.renderRow(row, out);
  if (point_) point_->apply(row, out);
  return true;
}

}  // namespace velmor
