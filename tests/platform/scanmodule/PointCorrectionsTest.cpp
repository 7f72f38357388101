// The corrections made from the whole picture's statistics, on small pictures whose faults are
// known: a faded grey strip with a cast, a dim picture, a page with grey paper, a dark picture
// with a bright sky, a page darkening toward its fold; each at 8 and 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scanmodule/PointCorrections.h"

namespace {

constexpr int kW = 64, kH = 48;

// A picture of colours given by f(x, y) -> {r, g, b} in levels.
template <class F>
std::vector<std::uint8_t> picture(F f) {
  std::vector<std::uint8_t> p(std::size_t(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::array<int, 3> c = f(x, y);
      for (int s = 0; s < 3; ++s) p[(std::size_t(y) * kW + x) * 3 + s] = std::uint8_t(std::clamp(c[std::size_t(s)], 0, 255));
    }
  return p;
}

// Eight grey steps, black to white, faded toward the middle and toward red.
std::array<int, 3> fadedStep(int x, int) {
  const double g = (x * 8 / kW) / 7.0;
  return {int(77 + 142 * g), int(64 + 135 * g), int(46 + 122 * g)};
}

// Pixel (x, y) of `pixels` corrected, at 8 or 16 bits.
std::array<int, 3> corrected(const velmor::PointCorrections& p, const std::vector<std::uint8_t>& pixels, int bits,
                             int x, int y) {
  if (bits == 8) {
    std::vector<std::uint8_t> row(pixels.begin() + std::ptrdiff_t(y) * kW * 3, pixels.begin() + std::ptrdiff_t(y + 1) * kW * 3);
    p.apply(y, row.data());
    return {row[std::size_t(x) * 3], row[std::size_t(x) * 3 + 1], row[std::size_t(x) * 3 + 2]};
  }
  std::vector<std::uint16_t> row(std::size_t(kW) * 3);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint16_t(pixels[std::size_t(y) * kW * 3 + i] * 257);
  std::vector<std::uint8_t> bytes(row.size() * 2);
  std::memcpy(bytes.data(), row.data(), bytes.size());
  p.apply(y, bytes.data());
  std::memcpy(row.data(), bytes.data(), bytes.size());
  const std::size_t i = std::size_t(x) * 3;
  return {int(std::lround(row[i] / 257.0)), int(std::lround(row[i + 1] / 257.0)), int(std::lround(row[i + 2] / 257.0))};
}

int castOf(const std::array<int, 3>& c) { return *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end()); }

TEST(PointCorrections, FadingAndAutoPhotoRestoreTheGreysAndTheRange) {
  const std::vector<std::uint8_t> faded = picture(fadedStep);
  for (int bits : {8, 16})
    for (int which : {0, 1}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << (which ? "auto photo" : "fading"));
      velmor::CorrectionSet set;
      (which ? set.autoPhoto : set.fading) = 1;
      const velmor::PointCorrections p(set, faded.data(), kW, kH, 3, kW, kH, bits);
      ASSERT_FALSE(p.identity());
      for (int step = 0; step < 8; ++step) {
        const std::array<int, 3> c = corrected(p, faded, bits, step * kW / 8 + 2, 10);
        EXPECT_GT(castOf(fadedStep(step * kW / 8 + 2, 0)), 10);
        EXPECT_LE(castOf(c), 6) << "step " << step;
      }
      EXPECT_LE(corrected(p, faded, bits, 1, 1)[1], 2);
      EXPECT_GE(corrected(p, faded, bits, kW - 2, 1)[1], 253);
    }
}

TEST(PointCorrections, AutoToneStretchesTheRangeAlikeInEveryChannel) {
  const std::vector<std::uint8_t> dim = picture([](int x, int) { return std::array<int, 3>{60 + x * 2, 50 + x * 2, 40 + x * 2}; });
  velmor::CorrectionSet set;
  set.autoTone = 1;
  const velmor::PointCorrections p(set, dim.data(), kW, kH, 3, kW, kH, 8);
  const std::array<int, 3> dark = corrected(p, dim, 8, 0, 0), light = corrected(p, dim, 8, kW - 1, 0);
  EXPECT_LT(dark[2], 10);
  EXPECT_GT(light[0], 245);
  // The same table in every channel: the channels keep their order and spacing.
  EXPECT_GT(dark[0], dark[2]);
  // A picture that already spans the scale is left as it is.
  const std::vector<std::uint8_t> full = picture([](int x, int) { return std::array<int, 3>{x * 4, x * 4, x * 4}; });
  EXPECT_TRUE(velmor::PointCorrections(set, full.data(), kW, kH, 3, kW, kH, 8).identity());
}

TEST(PointCorrections, AutoDocumentWhitensThePaperAndBlackensTheText) {
  // Grey paper (200) with dark grey text (70) on a tenth of it.
  const std::vector<std::uint8_t> page = picture([](int x, int y) {
    const int v = (x % 10 == 3 && y % 4 != 0) ? 70 : 200;
    return std::array<int, 3>{v, v, v - 8};
  });
  velmor::CorrectionSet set;
  set.autoDocument = 1;
  const velmor::PointCorrections p(set, page.data(), kW, kH, 3, kW, kH, 8);
  for (int c : corrected(p, page, 8, 0, 0)) EXPECT_GE(c, 250);
  for (int c : corrected(p, page, 8, 3, 1)) EXPECT_LE(c, 10);
}

TEST(PointCorrections, BacklightLiftsTheShadowsAndKeepsTheHighlights) {
  const std::vector<std::uint8_t> backlit = picture([](int x, int y) {
    const int v = y < kH / 2 ? 215 + x / 2 : 10 + x / 2;
    return std::array<int, 3>{v, v, v};
  });
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    velmor::CorrectionSet set;
    set.backlight = level;
    const velmor::PointCorrections p(set, backlit.data(), kW, kH, 3, kW, kH, 8);
    EXPECT_GE(corrected(p, backlit, 8, 20, kH - 1)[0] - 20, 20) << "a shadow";
    EXPECT_LE(corrected(p, backlit, 8, 20, 0)[0] - 225, 5) << "a highlight";
  }
}

TEST(PointCorrections, TheGutterIsBrightenedAlongWhicheverSideTheFoldRuns) {
  const auto shade = [](int d) { return 1.0 - 0.6 * std::exp(-d / 6.0); };
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "fold on the left" : "fold at the top");
    const std::vector<std::uint8_t> page = picture([&](int x, int y) {
      const int v = int(240 * shade(vertical ? x : y));
      return std::array<int, 3>{v, v, v};
    });
    velmor::CorrectionSet set;
    set.gutter = 1;
    // The statistics come from a half-size look (each pixel the mean of four); the image is
    // twice as wide and high.
    std::vector<std::uint8_t> small(std::size_t(kW / 2) * (kH / 2) * 3);
    for (int y = 0; y < kH / 2; ++y)
      for (int x = 0; x < kW / 2; ++x)
        for (int s = 0; s < 3; ++s)
          small[(std::size_t(y) * (kW / 2) + x) * 3 + s] = std::uint8_t(
              (page[(std::size_t(2 * y) * kW + 2 * x) * 3 + s] + page[(std::size_t(2 * y) * kW + 2 * x + 1) * 3 + s] +
               page[(std::size_t(2 * y + 1) * kW + 2 * x) * 3 + s] + page[(std::size_t(2 * y + 1) * kW + 2 * x + 1) * 3 + s] + 2) / 4);
    const velmor::PointCorrections p(set, small.data(), kW / 2, kH / 2, 3, kW, kH, 8);
    ASSERT_FALSE(p.identity());
    EXPECT_LT(page[0], 120);
    for (int d : {0, 2, 5, 10, 30}) EXPECT_NEAR(corrected(p, page, 8, vertical ? d : 40, vertical ? 40 : d)[0], 240, 12) << d;
  }
  // An even page is left alone.
  const std::vector<std::uint8_t> even = picture([](int, int) { return std::array<int, 3>{240, 240, 240}; });
  velmor::CorrectionSet set;
  set.gutter = 1;
  EXPECT_TRUE(velmor::PointCorrections(set, even.data(), kW, kH, 3, kW, kH, 8).identity());
}

}  // namespace
