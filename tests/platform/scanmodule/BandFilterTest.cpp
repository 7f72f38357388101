// The band filter gives, row by row and a band at a time, exactly what the same filters give
// over the whole image in memory, for every filter, depth and channel count, at the image's
// edges and where a window too wide for its budget is filtered a few columns at a time; a
// failing source ends the rows. Dust reduction tells dust from film grain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "scanmodule/BandFilter.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/Scene.h"

namespace {

// A picture with edges, gradients and specks: samples x bits at width x height, with grain of up
// to `grain` levels each way.
std::vector<std::uint8_t> picture(int width, int height, int samples, int bits, int grain = 0) {
  const int bytes = bits == 16 ? 2 : 1;
  std::vector<std::uint8_t> p(std::size_t(width) * height * samples * bytes);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int s = 0; s < samples; ++s) {
        int v = (x * 3 + y * 2 + s * 40) % 256;
        if ((x / 9 + y / 7) % 2) v = 255 - v;
        if (grain) v = std::clamp(v + int((x * 7919u + y * 104729u + s * 31u) * 2654435761u >> 7) % (2 * grain + 1) - grain, 0, 255);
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
                                 int resolution, const velmor::CorrectionSet& set,
                                 std::size_t windowBytes = velmor::BandFilter::kWindowBytes) {
  const std::size_t rowBytes = std::size_t(width) * samples * (bits == 16 ? 2 : 1);
  velmor::BandFilter filter(
      width, height, samples, bits, resolution, set,
      [&](int row, std::uint8_t* out) {
        EXPECT_GE(row, 0);
        EXPECT_LT(row, height);
        std::memcpy(out, &in[rowBytes * std::size_t(row)], rowBytes);
        return true;
      },
      windowBytes);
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
    std::size_t windowBytes = velmor::BandFilter::kWindowBytes;
    int grain = 0;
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
      // A 16 KiB budget: columns of eight times the filters' context, the last one narrower.
      {"in columns, the last narrower than the context, colour", 280, 120, 3, 8, 300, with(2, 2, 0, 0), 16 << 10},
      {"in columns, every filter, 16-bit grey", 600, 90, 1, 16, 600, with(1, 2, 1, 2), 16 << 10},
      {"in columns, 16-bit colour", 300, 70, 3, 16, 300, with(3, 3, 0, 0), 16 << 10},
      // Each step is worked only over the rows and columns the next one reads: on grain, where
      // the dust filter's median and marks move with every pixel, bands of an odd height (37
      // rows, the last one 26) and, below, as short as the context (31 rows, the last 8) in
      // columns of 248, 248 and 4 show a step cut one row or column too short.
      {"bands of 37 rows, grainy colour", 240, 618, 3, 8, 300, with(0, 2, 0, 0), (37 + 2 * 19) * 720, 40},
      {"bands as short as the context, in columns, every filter, grainy grey", 500, 101, 1, 8, 300,
       with(1, 2, 1, 2), 4 << 10, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> in = picture(c.width, c.height, c.samples, c.bits, c.grain);
    std::vector<std::uint8_t> whole = in;
    velmor::BandFilter::filterWhole(whole.data(), c.width, c.height, c.samples, c.bits, c.resolution, c.set);
    EXPECT_NE(whole, in) << "the filters change the picture";
    const std::vector<std::uint8_t> bands =
        banded(in, c.width, c.height, c.samples, c.bits, c.resolution, c.set, c.windowBytes);
    EXPECT_EQ(bands, whole);
  }
}

// The whole-image filters keep their memory from one call to the next on a thread: a call after
// others of other sizes, depths and filters gives the pixels a thread's first call gives.
TEST(BandFilter, TheWholeImagesPixelsDoNotDependOnTheCallsBefore) {
  struct Case {
    int width, height, samples, bits;
    velmor::CorrectionSet set;
  } cases[] = {
      {120, 300, 3, 8, with(2, 0, 0, 0)},
      {80, 260, 1, 16, with(3, 1, 1, 1)},
      {300, 90, 3, 8, with(1, 0, 0, 0)},
      {60, 30, 3, 8, with(2, 2, 1, 1)},
  };
  const auto filtered = [](const Case& c) {
    std::vector<std::uint8_t> pixels = picture(c.width, c.height, c.samples, c.bits, 20);
    velmor::BandFilter::filterWhole(pixels.data(), c.width, c.height, c.samples, c.bits, 300, c.set);
    return pixels;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<std::uint8_t> first;
    // A thread of its own: nothing kept from any call before.
    std::thread([&] { first = filtered(c); }).join();
    for (const Case& other : cases) filtered(other);
    EXPECT_EQ(filtered(c), first);
    EXPECT_EQ(filtered(c), first) << "called again at once";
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

// Dust reduction on the grainy film frame with dust and a hair, scanned as the film holder
// scans it: every speck and the hair give way to their surroundings, and the grain elsewhere
// stays as it came (pixels more than 3 pixels from the dust change by at most 4 levels at the
// 99th percentile), at each level and at a low and a high film resolution.
TEST(BandFilter, DustGoesAndTheGrainAroundItStays) {
  const velmor::Scene strip = velmor::Scene::filmStrip(3, true);
  const velmor::Scene::Document frame = strip.documents().front();
  ASSERT_EQ(frame.kind, velmor::Scene::DocumentKind::DustyFilmFrame);
  for (const int resolution : {150, 300, 600, 1200}) {
    // The frame less a border of a twentieth of an inch: the holder's edge is no dust.
    velmor::RenderSpec renderSpec;
    renderSpec.resolution = resolution;
    renderSpec.x = int((frame.x + 0.05) * resolution);
    renderSpec.y = int((frame.y + 0.05) * resolution);
    renderSpec.width = int((frame.width - 0.1) * resolution);
    renderSpec.height = int((frame.height - 0.1) * resolution);
    const velmor::ImageRenderer renderer(strip, renderSpec);
    const int w = renderSpec.width, h = renderSpec.height;
    std::vector<std::uint8_t> scanned(renderer.rowBytes() * std::size_t(h));
    for (int r = 0; r < h; ++r) renderer.renderRow(r, &scanned[renderer.rowBytes() * std::size_t(r)]);
    // Where the dust lies, and which pixels are within 3 of it.
    std::vector<char> dust(std::size_t(w) * h, 0), near(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double lx = (renderSpec.x + x + 0.5) / resolution - frame.x, ly = (renderSpec.y + y + 0.5) / resolution - frame.y;
        if (!velmor::Scene::onDust(frame, lx, ly)) continue;
        dust[std::size_t(y) * w + x] = 1;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx)
            if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) near[std::size_t(y + dy) * w + x + dx] = 1;
      }
    const auto luma = [&](const std::vector<std::uint8_t>& p, int x, int y) {
      const std::uint8_t* s = &p[(std::size_t(y) * w + x) * 3];
      return 0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2];
    };
    // A dust pixel stands out when it is darker than the median of the clean pixels around it
    // (9 pixels each way) by more than the grain's whole swing.
    const auto standingOut = [&](const std::vector<std::uint8_t>& p) {
      int count = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (!dust[std::size_t(y) * w + x]) continue;
          std::vector<double> around;
          for (int dy = -9; dy <= 9; ++dy)
            for (int dx = -9; dx <= 9; ++dx) {
              const int u = x + dx, v = y + dy;
              if (u >= 0 && u < w && v >= 0 && v < h && !near[std::size_t(v) * w + u]) around.push_back(luma(scanned, u, v));
            }
          if (around.size() < 20) continue;
          std::nth_element(around.begin(), around.begin() + std::ptrdiff_t(around.size() / 2), around.end());
          count += luma(p, x, y) < around[around.size() / 2] - 60;
        }
      return count;
    };
    const int before = standingOut(scanned);
    for (const int level : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(resolution) + " dpi, level " + std::to_string(level));
      const std::vector<std::uint8_t> filtered = banded(scanned, w, h, 3, 8, resolution, with(0, level, 0, 0));
      EXPECT_GT(before, 100) << "the dust shows on the scan";
      EXPECT_EQ(standingOut(filtered), 0) << "of " << before << " dust pixels that stood out";
      std::vector<int> changes;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (near[std::size_t(y) * w + x]) continue;
          for (int c = 0; c < 3; ++c) {
            const std::size_t i = (std::size_t(y) * w + x) * 3 + std::size_t(c);
            changes.push_back(std::abs(int(filtered[i]) - int(scanned[i])));
          }
        }
      ASSERT_FALSE(changes.empty());
      std::nth_element(changes.begin(), changes.begin() + std::ptrdiff_t(changes.size() * 99 / 100), changes.end());
      EXPECT_LE(changes[changes.size() * 99 / 100], 4) << "the grain away from the dust stays";
    }
  }
}

// Specks right beside a strong edge, at a high film resolution: a dark speck on the bright side
// and a bright one on the dark side, one to four pixels from the edge, on a little grain. Every
// speck gives way to its side's tone, and the edge beside it stays where and as it was (before,
// the large window's median moved the edge's pixels next to a speck by up to a hundred levels).
TEST(BandFilter, SpecksNextToAStrongEdgeGoAndTheEdgeStays) {
  constexpr int kWidth = 320, kHeight = 260, kEdge = 160, kDark = 30, kBright = 225, kRadius = 5;
  const auto grain = [](int x, int y) { return int((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) % 5) - 2; };
  const struct {
    const char* what;
    bool darkSpeck;  // on the bright side; else a bright one on the dark side
    int gap;         // pixels between the speck and the edge
    int resolution;
  } cases[] = {{"dark speck, touching", true, 1, 1200}, {"dark speck, two off", true, 2, 1200},
               {"bright speck, touching", false, 1, 1200}, {"bright speck, four off", false, 4, 1200},
               {"dark speck at 600 dpi", true, 1, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> in(std::size_t(kWidth) * kHeight * 3);
    std::vector<char> speck(std::size_t(kWidth) * kHeight, 0);
    const int cx = c.darkSpeck ? kEdge + c.gap + kRadius : kEdge - 1 - c.gap - kRadius;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int v = (x < kEdge ? kDark : kBright) + grain(x, y);
        // A speck every 50 rows along the edge.
        const int cy = (y / 50) * 50 + 25, dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy <= kRadius * kRadius) {
          v = c.darkSpeck ? 20 : 240;
          speck[std::size_t(y) * kWidth + x] = 1;
        }
        for (int s = 0; s < 3; ++s) in[(std::size_t(y) * kWidth + x) * 3 + std::size_t(s)] = std::uint8_t(v);
      }
    const std::vector<std::uint8_t> out = banded(in, kWidth, kHeight, 3, 8, c.resolution, with(0, 1, 0, 0));
    int speckLeft = 0, edgeMoved = 0, largestEdgeChange = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t i = (std::size_t(y) * kWidth + x) * 3;
        const int tone = x < kEdge ? kDark : kBright;
        if (speck[std::size_t(y) * kWidth + x]) {
          speckLeft += std::abs(int(out[i]) - tone) > 8;
        } else if (std::abs(x - kEdge) <= 3 || std::abs(x - (kEdge - 1)) <= 3) {
          const int change = std::abs(int(out[i]) - int(in[i]));
          largestEdgeChange = std::max(largestEdgeChange, change);
          edgeMoved += change > 4;
        }
      }
    EXPECT_EQ(speckLeft, 0) << "every speck pixel takes its side's tone";
    EXPECT_EQ(edgeMoved, 0) << "edge pixels changed; the largest change " << largestEdgeChange;
  }
}

// Small specks (one to four pixels, as a low film resolution shows them) on grain that swings up
// to 30 levels each way, a grainy film's whole swing: every speck gives way to about its
// surroundings' tone, and the grain away from the specks stays. Before, the local picture lay on
// the grain's upper envelope, so a heavy grain's differences from it were large and a dark speck
// of a hundred levels passed under three of their medians.
TEST(BandFilter, SmallSpecksOnHeavyGrainGo) {
  constexpr int kSize = 160, kStep = 20;
  const auto grain = [](int x, int y, int swing) {
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return int(h % std::uint32_t(2 * swing + 1)) - swing;
  };
  // The speck's pixels, relative to its place.
  const std::vector<std::pair<int, int>> one = {{0, 0}}, three = {{1, 0}, {0, 1}, {1, 1}},
                                         four = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const struct {
    const char* what;
    int tone, swing, speck, resolution;
    const std::vector<std::pair<int, int>>* shape;
  } cases[] = {{"dark pixel, heavy grain, 150 dpi", 85, 30, 5, 150, &one},
               {"dark three, heavy grain, 150 dpi", 85, 30, 5, 150, &three},
               {"dark four, heavy grain, 150 dpi", 85, 30, 5, 150, &four},
               {"dark four, heavy grain, 300 dpi", 85, 30, 5, 300, &four},
               {"dark three, light grain, 150 dpi", 85, 8, 5, 150, &three},
               {"bright three, heavy grain, 150 dpi", 150, 30, 250, 150, &three}};
  for (const auto& c : cases)
    for (const int level : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
      std::vector<std::uint8_t> in(std::size_t(kSize) * kSize * 3);
      std::vector<char> speck(std::size_t(kSize) * kSize, 0), near(std::size_t(kSize) * kSize, 0);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const int v = c.tone + grain(x, y, c.swing);
          for (int s = 0; s < 3; ++s) in[(std::size_t(y) * kSize + x) * 3 + std::size_t(s)] = std::uint8_t(v);
        }
      // A speck every kStep pixels each way.
      for (int sy = kStep / 2; sy < kSize; sy += kStep)
        for (int sx = kStep / 2; sx < kSize; sx += kStep)
          for (const auto& [dx, dy] : *c.shape) {
            const int x = sx + dx, y = sy + dy;
            speck[std::size_t(y) * kSize + x] = 1;
            for (int s = 0; s < 3; ++s) in[(std::size_t(y) * kSize + x) * 3 + std::size_t(s)] = std::uint8_t(c.speck);
            for (int ny = y - 3; ny <= y + 3; ++ny)
              for (int nx = x - 3; nx <= x + 3; ++nx) near[std::size_t(ny) * kSize + nx] = 1;
          }
      const std::vector<std::uint8_t> out = banded(in, kSize, kSize, 3, 8, c.resolution, with(0, level, 0, 0));
      int speckLeft = 0, worst = 0;
      std::vector<int> changes;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const std::size_t i = (std::size_t(y) * kSize + x) * 3;
          if (speck[std::size_t(y) * kSize + x]) {
            // Within the grain's swing of the tone.
            const int off = std::abs(int(out[i]) - c.tone);
            worst = std::max(worst, off);
            speckLeft += off > c.swing;
          } else if (!near[std::size_t(y) * kSize + x]) {
            for (int s = 0; s < 3; ++s) changes.push_back(std::abs(int(out[i + std::size_t(s)]) - int(in[i + std::size_t(s)])));
          }
        }
      EXPECT_EQ(speckLeft, 0) << "speck pixels left; the farthest from the tone by " << worst;
      std::nth_element(changes.begin(), changes.begin() + std::ptrdiff_t(changes.size() * 99 / 100), changes.end());
      EXPECT_LE(changes[changes.size() * 99 / 100], 4) << "the grain away from the specks stays";
    }
}

// The film frame's rim at a high resolution: the corner of a dusty frame with the dark holder
// round it. The rim and its corner stay exactly as scanned (before, the large window's median
// rounded the corner off).
TEST(BandFilter, TheFilmFramesRimAndCornersStayUnderDustRemoval) {
  const velmor::Scene strip = velmor::Scene::filmStrip(1, true);
  const velmor::Scene::Document frame = strip.documents().front();
  ASSERT_EQ(frame.kind, velmor::Scene::DocumentKind::DustyFilmFrame);
  constexpr int kResolution = 1200;
  const struct {
    const char* what;
    double x, y;  // the corner, inches on the strip
  } corners[] = {{"top left", frame.x, frame.y},
                 {"top right", frame.x + frame.width, frame.y},
                 {"bottom right", frame.x + frame.width, frame.y + frame.height},
                 {"bottom left", frame.x, frame.y + frame.height}};
  for (const auto& corner : corners) {
    SCOPED_TRACE(corner.what);
    velmor::RenderSpec area;
    area.resolution = kResolution;
    area.width = area.height = 360;
    area.x = int(corner.x * kResolution) - area.width / 2;
    area.y = int(corner.y * kResolution) - area.height / 2;
    const velmor::ImageRenderer renderer(strip, area);
    const int w = area.width, h = area.height;
    std::vector<std::uint8_t> scanned(renderer.rowBytes() * std::size_t(h));
    for (int r = 0; r < h; ++r) renderer.renderRow(r, &scanned[renderer.rowBytes() * std::size_t(r)]);
    const std::vector<std::uint8_t> out = banded(scanned, w, h, 3, 8, kResolution, with(0, 1, 0, 0));
    // Pixels within 12 of the rim, more than 3 from any dust.
    int rimPixels = 0, changed = 0, largest = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double px = (area.x + x + 0.5) / kResolution, py = (area.y + y + 0.5) / kResolution;
        const double right = frame.x + frame.width, bottom = frame.y + frame.height;
        const bool inside = px > frame.x && px < right && py > frame.y && py < bottom;
        const double outX = std::max({frame.x - px, 0.0, px - right}), outY = std::max({frame.y - py, 0.0, py - bottom});
        const double toRim = inside ? std::min({px - frame.x, right - px, py - frame.y, bottom - py})
                                    : std::hypot(outX, outY);
        if (toRim * kResolution > 12) continue;
        bool nearDust = false;
        for (int dy = -3; dy <= 3 && !nearDust; ++dy)
          for (int dx = -3; dx <= 3 && !nearDust; ++dx)
            nearDust = velmor::Scene::onDust(frame, px + dx / double(kResolution) - frame.x,
                                             py + dy / double(kResolution) - frame.y);
        if (nearDust) continue;
        ++rimPixels;
        for (int s = 0; s < 3; ++s) {
          const std::size_t i = (std::size_t(y) * w + x) * 3 + std::size_t(s);
          const int change = std::abs(int(out[i]) - int(scanned[i]));
          largest = std::max(largest, change);
          changed += change > 4;
        }
      }
    EXPECT_GT(rimPixels, 2000);
    EXPECT_EQ(changed, 0) << "rim samples changed; the largest change " << largest;
  }
}
