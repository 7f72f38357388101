/*
 * Samples a scene at pixel centres and writes each row as packed bits, grey or RGB samples. The
 * constructor settles the request first, and renderRow() and rowBytes() rely on the settled
 * values. Rows share no changing state, so they can be rendered in any order.
 */
#include "scanmodule/ImageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmor {

namespace {

// std::lround's value for a sample (halves away from zero), without its call at every sample of
// every row. A double's whole part taken off it leaves the fraction exactly.
long roundSample(double v) {
  // The cast cuts towards zero, so the fraction keeps the sign of v: 2.5 gives 2 and 0.5, hence 3,
  // and -2.5 gives -3.
  const auto whole = static_cast<long>(v);
  const double fraction = v - static_cast<double>(whole);
  return whole + static_cast<long>(fraction >= 0.5) - static_cast<long>(fraction <= -0.5);
}

}  // namespace

// The scene is held by reference and must outlive the renderer.
ImageRenderer::ImageRenderer(const Scene& scene, const RenderSpec& renderSpec) : scene_(scene), spec_(renderSpec) {
  // Either sign of black and white, the mode or the depth, settles both.
  if (spec_.mode == ColourMode::BlackWhite || spec_.bitsPerSample == 1) {
    spec_.mode = ColourMode::BlackWhite;
    spec_.bitsPerSample = 1;
  } else if (spec_.bitsPerSample != 16) {
    spec_.bitsPerSample = 8;
  }
  spec_.resolution = std::max(1, spec_.resolution);
  spec_.width = std::max(1, spec_.width);
  spec_.height = std::max(1, spec_.height);
  spec_.threshold = std::clamp(spec_.threshold, 0, 255);
}

std::size_t ImageRenderer::rowBytesFor(int width, int samples, int bitsPerSample) {
  const auto w = static_cast<std::size_t>(std::max(0, width));
  const int bits = samples * bitsPerSample;
  // Packed pixels round up to whole bytes: 10 pixels take 2.
  if (bits == 1) return (w + 7) / 8;
  return static_cast<std::size_t>(bits / 8) * w;
}

std::size_t ImageRenderer::rowBytes() const { return rowBytesFor(spec_.width, samplesPerPixel(), spec_.bitsPerSample); }

void ImageRenderer::renderRow(int row, std::uint8_t* out) const {
  const double res = spec_.resolution;
  // The half moves the sample to the pixel's centre: at 300 dots per inch, row 0 of an area at y =
  // 0 reads 0.5/300 inch down.
  const double y = (spec_.y + row + 0.5) / res;
  const int width = spec_.width;
  // White pixels are only ORed in below, so bits left in the buffer would show as white.
  if (spec_.mode == ColourMode::BlackWhite) std::memset(out, 0, rowBytes());
  for (int i = 0; i < width; ++i) {
    const double x = (spec_.x + i + 0.5) / res;
    const Rgb c = scene_.colourAt(x, y);
    const double grey = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    switch (spec_.mode) {
      case ColourMode::BlackWhite: {
        const int g8 = static_cast<int>(roundSample(grey * 255.0));
        // Pixel 10 is bit 0x20 of byte 1.
        if (g8 >= spec_.threshold) out[i / 8] |= static_cast<std::uint8_t>(0x80U >> (i % 8));
        break;
      }
      case ColourMode::Grey:
        if (spec_.bitsPerSample == 16) {
          const auto v = static_cast<std::uint16_t>(roundSample(grey * 65535.0));
          // Copied as bytes because `out` need not be aligned for 16-bit values.
          std::memcpy(out + 2 * i, &v, 2);
        } else {
          out[i] = static_cast<std::uint8_t>(roundSample(grey * 255.0));
        }
        break;
      case ColourMode::Colour: {
        const double s[3] = {c.r, c.g, c.b};
        if (spec_.bitsPerSample == 16) {
          for (int k = 0; k < 3; ++k) {
            const auto v = static_cast<std::uint16_t>(roundSample(s[k] * 65535.0));
            std::memcpy(out + 6 * i + 2 * k, &v, 2);
          }
        } else {
          for (int k = 0; k < 3; ++k) out[3 * i + k] = static_cast<std::uint8_t>(roundSample(s[k] * 255.0));
        }
        break;
      }
    }
  }
}

}  // namespace velmor
