#include "scanmodule/PointCorrections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace velmor {

namespace {

using Histogram = std::array<std::uint64_t, 256>;
using Curve = std::array<double, 256>;  // 0..1 for each 8-bit level

// The level below which `share` of the histogram's counts lie.
int percentile(const Histogram& h, double share) {
  std::uint64_t total = 0;
  for (std::uint64_t n : h) total += n;
  if (total == 0) return 0;
  const double wanted = share * static_cast<double>(total);
  std::uint64_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += h[static_cast<std::size_t>(v)];
    if (static_cast<double>(seen) >= wanted) return v;
  }
  return 255;
}

std::uint8_t lumaOf(const std::uint8_t* p) { return static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8); }

// The gain of position i of n positions over a profile of `gains` (one per sample position).
float interpolated(const std::vector<float>& gains, int i, int n) {
  const int m = static_cast<int>(gains.size());
  if (m == 1) return gains[0];
  // Straight on past the first and last sample positions: a fold darkens fastest at the edge.
  const double at = (i + 0.5) * m / n - 0.5;
  const int a = std::clamp(static_cast<int>(std::floor(at)), 0, m - 2);
  const double t = at - a;
  const double g = gains[static_cast<std::size_t>(a)] * (1 - t) + gains[static_cast<std::size_t>(a + 1)] * t;
  return static_cast<float>(std::clamp(g, 1.0, 3.0));
}

// The paper's level along one line of the sample: a level brighter than most of it, so that the
// text on it does not count.
std::uint8_t paperLevel(std::vector<std::uint8_t>& line) {
  const auto at = line.begin() + static_cast<std::ptrdiff_t>(line.size() * 6 / 10);
  std::nth_element(line.begin(), at, line.end());
  return *at;
}

// Gains that lift each line's paper to the page's; the darkening's mean gain above 1 in
// `strength`.
std::vector<float> gainsFor(const std::vector<std::uint8_t>& paper, double& strength) {
  std::vector<std::uint8_t> sorted = paper;
  std::sort(sorted.begin(), sorted.end());
  const double page = sorted[sorted.size() * 9 / 10];
  std::vector<float> out(paper.size());
  strength = 0;
  for (std::size_t i = 0; i < paper.size(); ++i) {
    out[i] = static_cast<float>(std::clamp(page / std::max<double>(1, paper[i]), 1.0, 3.0));
    strength += out[i] - 1;
  }
  strength /= static_cast<double>(std::max<std::size_t>(1, paper.size()));
  return out;
}

}  // namespace

PointCorrections::PointCorrections(const CorrectionSet& corrections, const std::uint8_t* sample, int sampleWidth,
                                   int sampleHeight, int samples, int width, int height, int bitsPerSample)
    : set_(corrections),
      samples_(samples == 3 ? 3 : 1),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      bits_(bitsPerSample == 16 ? 16 : 8) {
  const int sw = std::max(1, sampleWidth), sh = std::max(1, sampleHeight);
  // Without a gutter the statistics read the sample where it lies: a copy of it (a preview's
  // frame is a megabyte or more) would be fresh memory touched for nothing.
  if (set_.gutter <= 0) {
    buildTables(sample, sw, sh);
    return;
  }
  std::vector<std::uint8_t> pixels(sample, sample + static_cast<std::size_t>(sw) * sh * samples_);
  {
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(sw) * sh);
    for (std::size_t i = 0; i < luma.size(); ++i)
      luma[i] = samples_ == 3 ? lumaOf(&pixels[3 * i]) : pixels[i];
    findGutter(luma, sw, sh);
    // The statistics below see the page as the gain leaves it.
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        const float g = !columnGain_.empty() ? interpolated(columnGain_, x, sw) : !rowGain_.empty() ? interpolated(rowGain_, y, sh) : 1.0f;
        for (int s = 0; s < samples_; ++s) {
          std::uint8_t& v = pixels[(static_cast<std::size_t>(y) * sw + x) * samples_ + s];
          v = static_cast<std::uint8_t>(std::min(255.0f, v * g + 0.5f));
        }
      }
    // From the sample's columns to the image's.
    if (!columnGain_.empty()) {
      std::vector<float> full(static_cast<std::size_t>(width_));
      for (int x = 0; x < width_; ++x) full[static_cast<std::size_t>(x)] = interpolated(columnGain_, x, width_);
      columnGain_ = std::move(full);
    }
  }
  buildTables(pixels.data(), sw, sh);
}

void PointCorrections::findGutter(std::vector<std::uint8_t>& luma, int sw, int sh) {
  std::vector<std::uint8_t> line, columns(static_cast<std::size_t>(sw)), rows(static_cast<std::size_t>(sh));
  for (int x = 0; x < sw; ++x) {
    line.clear();
    for (int y = 0; y < sh; ++y) line.push_back(luma[static_cast<std::size_t>(y) * sw + x]);
    columns[static_cast<std::size_t>(x)] = paperLevel(line);
  }
  for (int y = 0; y < sh; ++y) {
    line.assign(luma.begin() + static_cast<std::ptrdiff_t>(y) * sw, luma.begin() + static_cast<std::ptrdiff_t>(y + 1) * sw);
    rows[static_cast<std::size_t>(y)] = paperLevel(line);
  }
  // The fold runs along the side whose lines darken most.
  double acrossColumns = 0, acrossRows = 0;
  std::vector<float> c = gainsFor(columns, acrossColumns), r = gainsFor(rows, acrossRows);
  if (std::max(acrossColumns, acrossRows) < 0.005) return;
  identity_ = false;
  if (acrossColumns >= acrossRows)
    columnGain_ = std::move(c);
  else
    rowGain_ = std::move(r);
}

void PointCorrections::buildTables(const std::uint8_t* sample, int sw, int sh) {
  const std::size_t pixels = static_cast<std::size_t>(sw) * sh;
  std::array<Curve, 3> curve;
  for (auto& c : curve)
    for (int v = 0; v < 256; ++v) c[static_cast<std::size_t>(v)] = v / 255.0;
  // The sample's histogram of channel ch (-1: luminance) as the curves so far leave it. The curves
  // are rounded to 8-bit tables first: once a level, not once a sample.
  const auto histogram = [&](int ch) {
    std::array<std::array<std::uint8_t, 256>, 3> mapped;
    for (int c = 0; c < samples_; ++c)
      for (int v = 0; v < 256; ++v)
        mapped[static_cast<std::size_t>(c)][static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(std::lround(curve[static_cast<std::size_t>(c)][static_cast<std::size_t>(v)] * 255));
    Histogram h{};
    const std::uint8_t* p = sample;
    if (samples_ == 1) {
      for (std::size_t i = 0; i < pixels; ++i) ++h[mapped[0][p[i]]];
    } else if (ch >= 0) {
      const auto& m = mapped[static_cast<std::size_t>(ch)];
      for (std::size_t i = 0; i < pixels; ++i) ++h[m[p[3 * i + static_cast<std::size_t>(ch)]]];
    } else {
      for (std::size_t i = 0; i < pixels; ++i, p += 3) {
        const std::uint8_t rgb[3] = {mapped[0][p[0]], mapped[1][p[1]], mapped[2][p[2]]};
        ++h[lumaOf(rgb)];
      }
    }
    return h;
  };
  const auto then = [&](int ch, const std::function<double(double)>& g) {
    for (double& v : curve[static_cast<std::size_t>(ch)]) v = std::clamp(g(v), 0.0, 1.0);
    identity_ = false;
  };
  // `slack`: levels short of either end that still count as the whole scale.
  const auto stretch = [&](int ch, int lo, int hi, int slack = 0) {
    if (hi - lo < 16 || (lo <= slack && hi >= 255 - slack)) return;
    const double a = lo / 255.0, b = hi / 255.0;
    then(ch, [a, b](double x) { return (x - a) / (b - a); });
  };
  const int channels = samples_;

  // Each channel's own range: a faded photo's dyes faded each their own way.
  if (set_.fading > 0 || set_.autoPhoto > 0) {
    for (int ch = 0; ch < channels; ++ch) {
      const Histogram h = histogram(ch);
      stretch(ch, percentile(h, 0.005), percentile(h, 0.995));
    }
  }
  if (set_.autoPhoto > 0)
    for (int ch = 0; ch < channels; ++ch) then(ch, [](double x) { return x + 0.25 * x * (1 - x) * (2 * x - 1); });
  if (set_.autoTone > 0) {
    const Histogram h = histogram(-1);
    const int lo = percentile(h, 0.005), hi = percentile(h, 0.995);
    // A picture that nearly spans the scale is left as it is.
    for (int ch = 0; ch < channels; ++ch) stretch(ch, lo, hi, 4);
  }
  if (set_.autoDocument > 0) {
    for (int ch = 0; ch < channels; ++ch) {
      const Histogram h = histogram(ch);
      const int paper = percentile(h, 0.8);
      int ink = percentile(h, 0.02);
      if (paper - ink < 64) ink = 0;  // hardly any text: only the paper is whitened
      stretch(ch, ink, std::max(paper - 4, ink + 16));
    }
  }
  if (set_.backlight > 0) {
    // At most 5 levels added above three quarters of the scale.
    const double a = 1.5 + 0.5 * CorrectionSet::level(set_.backlight);
    for (int ch = 0; ch < channels; ++ch)
      then(ch, [a](double x) { return x + a * x * (1 - x) * (1 - x) * (1 - x); });
  }

  for (int ch = 0; ch < 3; ++ch) {
    const Curve& c = curve[static_cast<std::size_t>(std::min(ch, channels - 1))];
    for (int v = 0; v < 256; ++v)
      table8_[static_cast<std::size_t>(ch)][static_cast<std::size_t>(v)] =
          static_cast<std::uint8_t>(std::lround(c[static_cast<std::size_t>(v)] * 255));
    if (bits_ != 16) continue;
    std::vector<std::uint16_t>& t = table16_[static_cast<std::size_t>(ch)];
    t.resize(65536);
    for (int v = 0; v < 65536; ++v) {
      const double at = v / 257.0;
      const int a = std::min(254, static_cast<int>(at));
      const double f = c[static_cast<std::size_t>(a)] + (c[static_cast<std::size_t>(a + 1)] - c[static_cast<std::size_t>(a)]) * (at - a);
      t[static_cast<std::size_t>(v)] = static_cast<std::uint16_t>(std::lround(std::clamp(f, 0.0, 1.0) * 65535));
    }
  }
}

void PointCorrections::apply(int row, std::uint8_t* pixels) const {
  if (identity_) return;
  const std::size_t n = static_cast<std::size_t>(width_) * samples_;
  const float rowGain = rowGain_.empty() ? 1.0f : interpolated(rowGain_, row, height_);
  if (bits_ == 16) {
    const float top = 65535.0f;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint16_t v;
      std::memcpy(&v, pixels + 2 * i, 2);
      const float g = columnGain_.empty() ? rowGain : columnGain_[i / samples_];
      if (g != 1.0f) v = static_cast<std::uint16_t>(std::min(top, v * g + 0.5f));
      v = table16_[samples_ == 1 ? 0 : i % 3][v];
      std::memcpy(pixels + 2 * i, &v, 2);
    }
    return;
  }
  if (columnGain_.empty() && rowGain == 1.0f) {
    // No fold to lift: the tables alone, a pixel at a time.
    if (samples_ == 1) {
      for (std::size_t i = 0; i < n; ++i) pixels[i] = table8_[0][pixels[i]];
      return;
    }
    for (std::uint8_t* p = pixels; p < pixels + n; p += 3) {
      p[0] = table8_[0][p[0]];
      p[1] = table8_[1][p[1]];
      p[2] = table8_[2][p[2]];
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t v = pixels[i];
    const float g = columnGain_.empty() ? rowGain : columnGain_[i / samples_];
    if (g != 1.0f) v = static_cast<std::uint8_t>(std::min(255.0f, v * g + 0.5f));
    pixels[i] = table8_[samples_ == 1 ? 0 : i % 3][v];
  }
}

}  // namespace velmor
