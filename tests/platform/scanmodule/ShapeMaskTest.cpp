// The outline of a shaped frame over its rows: which pixels of a row it keeps, and the rest white.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "scanmodule/CropFrame.h"
#include "scanmodule/ShapeMask.h"

namespace velmor {
namespace {

TEST(ShapeMask, KeepsThePixelsWhoseCentreLiesWithinTheMarginOfTheOutline) {
  // A square through the centres of pixels 2 .. 7, and a diamond standing on the same box.
  const ShapeMask square({{2.5, 2.5}, {7.5, 2.5}, {7.5, 7.5}, {2.5, 7.5}}, 0.5);
  const ShapeMask diamond({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, 0.5);
  const ShapeMask wide({{2.5, 2.5}, {7.5, 2.5}, {7.5, 7.5}, {2.5, 7.5}}, 2.0);
  struct Case {
    const char* what;
    const ShapeMask& mask;
    int row;
    std::pair<int, int> span;
  } cases[] = {
      {"square, a middle row", square, 4, {2, 7}},
      {"square, its top row", square, 2, {2, 7}},
      {"square, the row above", square, 1, {0, -1}},
      {"square, the row below", square, 8, {0, -1}},
      {"diamond, its widest row", diamond, 4, {0, 9}},
      {"diamond, near its tip", diamond, 0, {4, 5}},
      {"a wider margin", wide, 1, {0, 9}},
      {"a wider margin, past it", wide, 10, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.mask.span(c.row, 10), c.span);
  }
  // Nothing to mask keeps the whole row.
  EXPECT_EQ(ShapeMask().span(3, 10), (std::pair<int, int>{0, 9}));
}

TEST(ShapeMask, TurnsThePixelsOutsideWhiteAtEitherDepth) {
  const ShapeMask square({{2.5, 0.5}, {3.5, 0.5}, {3.5, 1.5}, {2.5, 1.5}}, 0.5);
  std::vector<std::uint8_t> rgb(6 * 3, 7);
  square.apply(rgb.data(), 0, 6, 3, 8);
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255, 7, 7, 7, 7, 7, 7, 255, 255, 255, 255, 255, 255}));
  std::vector<std::uint16_t> grey(6, 1000);
  square.apply(reinterpret_cast<std::uint8_t*>(grey.data()), 1, 6, 1, 16);
  EXPECT_EQ(grey, (std::vector<std::uint16_t>{65535, 65535, 1000, 1000, 65535, 65535}));
  square.apply(reinterpret_cast<std::uint8_t*>(grey.data()), 5, 6, 1, 16);
  EXPECT_EQ(grey, std::vector<std::uint16_t>(6, 65535));
}

// A frame's place from its record: the box around the corners, narrowed by its trim (pixels at
// the optical resolution from the box's top left); a trim that misses the frame keeps it.
TEST(CropFrame, TheBoxAroundTheCornersNarrowedByTheTrim) {
  auto frame = [](ScanRect trim, int format) {
    CropSetting crop{};
    crop.ScanRect = ScanRect{1, 2, 3, 4};
    crop.CropShape.Format = format;
    const std::int32_t corners[8] = {10, 20, 109, 20, 109, 69, 10, 69};
    std::memcpy(crop.CropShape.Shape, corners, sizeof corners);
    crop.TRIMRECT = trim;
    return CropFrame::of(crop, 750);  // ten optical pixels a preview pixel
  };
  struct Case {
    const char* what;
    ScanRect trim;
    int format;
    std::vector<double> box;
  } cases[] = {
      {"no trim", {}, 4, {10, 20, 100, 50}},
      {"a trim inside", {100, 50, 300, 200}, 4, {20, 25, 30, 20}},
      {"a trim over the edge", {900, 400, 500, 500}, 4, {100, 60, 10, 10}},
      {"a trim beside the frame", {5000, 0, 100, 100}, 4, {10, 20, 100, 50}},
      {"a plain rectangle keeps its own", {100, 50, 300, 200}, 0, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CropFrame f = frame(c.trim, c.format);
    EXPECT_EQ((std::vector<double>{f.x, f.y, f.width, f.height}), c.box);
    EXPECT_EQ(f.outline.size(), c.format == 4 ? 4u : 0u);
  }
}

}  // namespace
}  // namespace velmor
