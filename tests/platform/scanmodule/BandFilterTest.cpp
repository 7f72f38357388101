// The band filter gives, row by row and a band at a time, exactly what the same filters give
// over the whole image in memory, for every filter, depth and channel count and at the image's
// edges; a failing source ends the rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scanmodule/BandFilter.h"

namespace {

// A picture with edges, gradients and specks: samples x bits at width x height.
std::vector<std::uint8_t> picture(int width, int height, int samples, int bits) {
  const int bytes = bits == 16 ? 2 : 1;
  std::vector<std::uint8_t> p(std::size_t(width) * height * samples * bytes);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int s = 0; s < samples; ++s) {
        int v = (x * 3 + y * 2 + s * 40) % 256;
        if ((x / 9 + y / 7) % 2) v = 255 - v;
        if ((x * 31 + y * 17) % 97 == 0) v = 250;  // a speck
        const std::size_t i = (std::size_t(y) * width + x) * samples + s;
        if (bytes == 2) {
          const std::uint16_t w = std::uint16_t(v * 257 + (x % 7));
          std::memcpy(&p[2 * i], &w, 2);
        } else {
          p[i] = std::uint8_t(v);
        }
      }
  return p;
}

std::vector<std::uint8_t> banded(const std::vector<std::uint8_t>& in, int width, int height, int samples, int bits,
                                 int resolution, const velmor::CorrectionSet& set) {
  const std::size_t rowBytes = std::size_t(width) * samples * (bits == 16 ? 2 : 1);
  velmor::BandFilter filter(width, height, samples, bits, resolution, set, [&](int row, std::uint8_t* out) {
    EXPECT_GE(row, 0);
    EXPECT_LT(row, height);
    std::memcpy(out, &in[rowBytes * std::size_t(row)], rowBytes);
    return true;
  });
  EXPECT_EQ(filter.rowBytes(), rowBytes);
  std::vector<std::uint8_t> out(in.size());
  for (int r = 0; r < height; ++r) EXPECT_TRUE(filter.produceRow(r, &out[rowBytes * std::size_t(r)]));
  return out;
}

velmor::CorrectionSet with(int unsharp, int dust, int descreen, int grain, int document = 0) {
  velmor::CorrectionSet s;
  s.unsharp = unsharp;
  s.dust = dust;
  s.descreen = descreen;
  s.grain = grain;
  s.autoDocument = document;
  return s;
}

TEST(BandFilter, BandsGiveTheWholeImagesPixelsForEveryFilterDepthAndEdge) {
  struct Case {
    const char* what;
    int width, height, samples, bits, resolution;
    velmor::CorrectionSet set;
  } cases[] = {
      {"unsharp mask, colour", 120, 300, 3, 8, 300, with(2, 0, 0, 0)},
      {"dust, colour", 120, 300, 3, 8, 300, with(0, 3, 0, 0)},
      {"every filter, colour, 600 dpi", 90, 500, 3, 8, 600, with(1, 2, 1, 2)},
      {"every filter, 16-bit grey", 80, 260, 1, 16, 300, with(3, 1, 1, 1)},
      {"dust and unsharp mask, 16-bit colour", 70, 200, 3, 16, 300, with(2, 2, 0, 0)},
      {"crisp text, grey", 100, 150, 1, 8, 300, with(0, 0, 0, 0, 1)},
      {"an image shorter than a band", 60, 30, 3, 8, 600, with(2, 2, 1, 1)},
      {"an image shorter than the filters", 60, 5, 3, 8, 600, with(2, 2, 1, 1)},
      {"one row", 40, 1, 1, 8, 300, with(2, 2, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> in = picture(c.width, c.height, c.samples, c.bits);
    std::vector<std::uint8_t> whole = in;
    velmor::BandFilter::filterWhole(whole.data(), c.width, c.height, c.samples, c.bits, c.resolution, c.set);
    EXPECT_NE(whole, in) << "the filters change the picture";
    const std::vector<std::uint8_t> bands = banded(in, c.width, c.height, c.samples, c.bits, c.resolution, c.set);
    EXPECT_EQ(bands, whole);
  }
}

TEST(BandFilter, ContextGrowsWithTheResolution) {
  const velmor::CorrectionSet set = with(2, 2, 0, 0);
  const auto none = [](int, std::uint8_t*) { return true; };
  const velmor::BandFilter low(100, 100, 3, 8, 300, set, none), high(100, 100, 3, 8, 1200, set, none);
  EXPECT_GT(low.context(), 0);
  EXPECT_GT(high.context(), 3 * low.context());
}

TEST(BandFilter, AnEarlierRowStartsAgainAndAFailingSourceEndsTheRows) {
  const int width = 50, height = 400;
  const std::vector<std::uint8_t> in = picture(width, height, 1, 8);
  std::vector<std::uint8_t> whole = in;
  const velmor::CorrectionSet set = with(2, 2, 0, 0);
  velmor::BandFilter::filterWhole(whole.data(), width, height, 1, 8, 300, set);
  int failAt = -1;
  velmor::BandFilter filter(width, height, 1, 8, 300, set, [&](int row, std::uint8_t* out) {
    if (row == failAt) return false;
    std::memcpy(out, &in[std::size_t(width) * row], width);
    return true;
  });
  std::vector<std::uint8_t> row(width);
  for (int r = 0; r < height; ++r) ASSERT_TRUE(filter.produceRow(r, row.data()));
  ASSERT_TRUE(filter.produceRow(3, row.data()));
  EXPECT_EQ(0, std::memcmp(row.data(), &whole[std::size_t(width) * 3], width));
  failAt = 10;
  EXPECT_FALSE(filter.produceRow(height - 1, row.data()) && filter.produceRow(0, row.data()) &&
               filter.produceRow(1, row.data()));
  EXPECT_FALSE(filter.produceRow(height, row.data()));
}

}  // namespace
