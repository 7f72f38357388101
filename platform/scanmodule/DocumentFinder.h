#pragma once

// Beside the path of a scan: the documents found on a preview (PreviewKeeper.h).

#include <array>
#include <cstdint>
#include <vector>

namespace velmor {

// Finds the documents on a preview from its pixels: whatever differs from the background (the
// lid, or the film holder) by more than the background's own variation, or stands out by an
// edge, closed over small gaps; each outline's smallest enclosing turned rectangle is a
// document. Outlines smaller than about a quarter of a square inch are dust, film sprocket holes
// or noise, and left out.
class DocumentFinder {
 public:
  struct Found {
    // Corners in preview pixels, top left origin: the rectangle's top left, top right, bottom
    // right and bottom left as the document lies when turned straight.
    std::array<std::array<double, 2>, 4> corners;
    // The box around the corners, whole pixels, right and bottom edges exclusive.
    int x = 0, y = 0, width = 0, height = 0;
    double angle = 0;  // degrees the document is turned counter-clockwise
  };

  // `rgb`: width x height pixels, 8-bit R, G, B, rows packed; `resolution` its dots per inch.
  // The documents in reading order: by rows from the top, left to right within a row.
  static std::vector<Found> find(const std::uint8_t* rgb, int width, int height, int resolution);
};

}  // namespace velmor
