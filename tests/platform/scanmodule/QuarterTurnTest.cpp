// Rows set aside for a quarter turn come back as whole columns, whatever the tiles and bands the
// image is cut into on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scanmodule/QuarterTurn.h"

namespace velmor {
namespace {

std::uint8_t sample(int x, int y, std::size_t byte) { return static_cast<std::uint8_t>(x * 7 + y * 13 + byte * 101); }

TEST(QuarterTurn, GivesEveryColumnWholeAcrossTilesAndBands) {
  struct Case {
    int width, height;
    std::size_t pixelBytes, bandBytes;
  } cases[] = {
      {5, 4, 3, 1 << 20},  // one tile, one band
      {17, 11, 3, 64},     // tiles of 1 row, bands of 1 to 2 columns
      {23, 19, 1, 60},     // grey, uneven last tile and band
      {9, 30, 6, 200},     // 16-bit colour
      {1, 7, 3, 10},       // one column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.pixelBytes << " " << c.bandBytes);
    QuarterTurn turn(c.width, c.height, c.pixelBytes, c.bandBytes);
    ASSERT_TRUE(turn.ok());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(c.width) * c.pixelBytes);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x)
        for (std::size_t b = 0; b < c.pixelBytes; ++b) row[static_cast<std::size_t>(x) * c.pixelBytes + b] = sample(x, y, b);
      ASSERT_TRUE(turn.add(row.data()));
    }
    std::vector<std::uint8_t> column(static_cast<std::size_t>(c.height) * c.pixelBytes);
    // Right to left (a counter-clockwise turn's order), then left to right.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < c.width; ++i) {
        const int x = pass == 0 ? c.width - 1 - i : i;
        ASSERT_TRUE(turn.column(x, column.data())) << x;
        for (int y = 0; y < c.height; ++y)
          for (std::size_t b = 0; b < c.pixelBytes; ++b)
            ASSERT_EQ(column[static_cast<std::size_t>(y) * c.pixelBytes + b], sample(x, y, b)) << x << "," << y;
      }
    EXPECT_FALSE(turn.column(c.width, column.data())) << "past the last column";
    EXPECT_FALSE(turn.add(row.data())) << "a row past the image";
  }
}

TEST(QuarterTurn, NoColumnBeforeTheLastRow) {
  QuarterTurn turn(4, 3, 1, 8);
  const std::uint8_t row[4] = {1, 2, 3, 4};
  ASSERT_TRUE(turn.add(row));
  std::uint8_t column[3];
  EXPECT_FALSE(turn.column(0, column));
}

}  // namespace
}  // namespace velmor
