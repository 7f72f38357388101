/*
 * Whitens the pixels of a row that fall outside a polygon. The constructor records the polygon's
 * vertical extent, span intersects one row's centre line with the edges to get a single kept
 * range, and apply overwrites the bytes on both sides of it in place.
 */
#include "scanmodule/ShapeMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmor {

ShapeMask::ShapeMask(std::vector<Point> outline, double margin) : outline_(std::move(outline)), margin_(margin) {
  if (empty()) return;
  top_ = bottom_ = outline_.front().y;
  for (const Point& p : outline_) top_ = std::min(top_, p.y), bottom_ = std::max(bottom_, p.y);
}

std::pair<int, int> ShapeMask::span(int y, int width) const {
  if (empty()) return {0, width - 1};
  double at = y + 0.5;
  // A row whose centre lies within the margin above or below the outline touches it.
  if (at < top_ - margin_ || at > bottom_ + margin_) return {0, -1};
  // Rows in the margin borrow the crossings of the nearest end; unclamped, they would meet no edge
  // and be dropped.
  at = std::clamp(at, top_, bottom_);
  // Only the outermost crossings count, so a notch in a concave outline stays kept.
  double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
  const std::size_t n = outline_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = outline_[i];
    const Point& b = outline_[(i + 1) % n];
    if (at < std::min(a.y, b.y) || at > std::max(a.y, b.y)) continue;
    // A level edge has no single crossing, and the division below would be by zero.
    if (a.y == b.y) {
      low = std::min({low, a.x, b.x});
      high = std::max({high, a.x, b.x});
      continue;
    }
    const double x = a.x + (at - a.y) * (b.x - a.x) / (b.y - a.y);
    low = std::min(low, x);
    high = std::max(high, x);
  }
  if (low > high) return {0, -1};
  // Kept: centres x + 0.5 within [low - margin, high + margin].
  const double first = std::ceil(low - margin_ - 0.5 - 1e-9), last = std::floor(high + margin_ - 0.5 + 1e-9);
  // With low 2.5, high 6.5 and margin 0.5, pixels 2 to 6 stay. An outline wholly right of the row
  // gives {width, width - 1}, which is none.
  const int f = static_cast<int>(std::clamp(first, 0.0, static_cast<double>(width)));
  const int l = static_cast<int>(std::clamp(last, -1.0, static_cast<double>(width - 1)));
  return {f, l};
}

void ShapeMask::apply(std::uint8_t* row, int y, int width, int samples, int bitsPerSample) const {
  if (empty()) return;
  const auto [first, last] = span(y, width);
  const std::size_t pixel = static_cast<std::size_t>(samples) * (bitsPerSample == 16 ? 2 : 1);
  // White is every bit set, at either depth.
  if (first > last) {
    std::memset(row, 0xFF, pixel * static_cast<std::size_t>(width));
    return;
  }
  std::memset(row, 0xFF, pixel * static_cast<std::size_t>(first));
  std::memset(row + pixel * static_cast<std::size_t>(last + 1), 0xFF, pixel * static_cast<std::size_t>(width - 1 - last));
}

}  // namespace velmor
