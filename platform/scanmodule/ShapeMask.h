#pragma once

// Step 4 of a scan, inside the image stage: the outline of a shaped or tilted document.

#include <cstdint>
#include <utility>
#include <vector>

namespace velmor {

// The outline of a document inside the rows that hold its box: the pixels outside it turn
// white, as bare paper, so a tilted or shaped document is saved without what lay around it.
// Coordinates are continuous, in the rows' own pixels: (0, 0) is the first row's first pixel's
// top left corner, so the centre of pixel (x, y) is (x + 0.5, y + 0.5). A pixel is kept when its
// centre lies inside the outline or within `margin` pixels of it across the row (or above and
// below its ends): the outline runs through the centres of the frame's corner pixels, and half
// of such a pixel, at whatever scale, still belongs to the document.
class ShapeMask {
 public:
  struct Point {
    double x, y;
  };
  ShapeMask() = default;  // keeps every pixel
  ShapeMask(std::vector<Point> outline, double margin);

  bool empty() const { return outline_.size() < 3; }
  const std::vector<Point>& outline() const { return outline_; }
  // The first and last pixel of row `y` kept (first > last: none), within [0, width).
  std::pair<int, int> span(int y, int width) const;
  // Row `y` (`samples` a pixel, 8 or 16 bits each) with the pixels outside turned white.
  void apply(std::uint8_t* row, int y, int width, int samples, int bitsPerSample) const;

 private:
  std::vector<Point> outline_;
  double margin_ = 0.5;
  double top_ = 0, bottom_ = 0;
};

}  // namespace velmor
