#include "scanmodule/CropFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velmor {

namespace {
constexpr int kCornerShape = 4;
}

CropFrame CropFrame::of(const CropSetting& crop, int opticalResolution) {
  CropFrame f;
  f.x = crop.ScanRect.x, f.y = crop.ScanRect.y, f.width = crop.ScanRect.width, f.height = crop.ScanRect.height;
  if (crop.CropShape.Format != kCornerShape) return f;
  // A four-corner frame is the frame itself, whatever rectangle comes with it (a thumbnail's
  // request carries the thumbnail's whole rectangle beside its corners).
  std::int32_t v[8];
  std::memcpy(v, crop.CropShape.Shape, sizeof v);
  const std::int32_t left = std::min({v[0], v[2], v[4], v[6]}), right = std::max({v[0], v[2], v[4], v[6]});
  const std::int32_t top = std::min({v[1], v[3], v[5], v[7]}), bottom = std::max({v[1], v[3], v[5], v[7]});
  // The corners are the frame's outermost pixels: the box holds them.
  f.x = left, f.y = top, f.width = double(right) - left + 1, f.height = double(bottom) - top + 1;
  f.cornered = true;
  for (int i = 0; i < 4; ++i) f.outline.push_back({v[2 * i] + 0.5, v[2 * i + 1] + 0.5});

  const ScanRect& t = crop.TRIMRECT;
  if (opticalResolution > 0 && t.width > 0 && t.height > 0) {
    const double k = double(kPreviewResolution) / opticalResolution;
    const double x0 = std::max(f.x, f.x + t.x * k), y0 = std::max(f.y, f.y + t.y * k);
    const double x1 = std::min(f.x + f.width, f.x + (t.x + t.width) * k);
    const double y1 = std::min(f.y + f.height, f.y + (t.y + t.height) * k);
    // A trim that misses the frame altogether keeps the frame.
    if (x1 > x0 && y1 > y0) f.x = x0, f.y = y0, f.width = x1 - x0, f.height = y1 - y0;
  }
  return f;
}

ShapeMask CropFrame::mask(double k, double originX, double originY, double scalePercent) const {
  if (outline.empty()) return ShapeMask();
  const double s = scalePercent / 100.0;
  std::vector<ShapeMask::Point> points;
  for (const ShapeMask::Point& p : outline) points.push_back({(p.x * k - originX) * s, (p.y * k - originY) * s});
  // Half a corner pixel of the frame's own, at the rows' scale.
  return ShapeMask(std::move(points), 0.5 * k * s);
}

}  // namespace velmor
