// The program's 16-bit tone path: the scan module's tone tables made from a user tone setting at
// 65536 entries (ToneTables::fromSetting, as a 16-bit scan asks for them), then applied row by row
// to a 20-megapixel 16-bit RGB image by the image stage's tone pass (ImageStage::applyTone), the
// same call the stage makes on every row of a 16-bit scan. Beside it, in interleaved rounds on
// the same image and the same tables, the least that pass can be: a plain loop looking each
// sample up in its channel's table. The image is made before any clock. Goal: the tone pass at
// most 1.3 times the plain look-up (medians of the rounds). Checked outside the clock: the two
// give the same samples, and the tables are not flat. The tables' making is timed and reported.
// Short mode: one round on 100 000 pixels.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/ToneTables.h"
#include "scanrecord/ToneDic/ToneDic.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::medianOf;

const int kWidth = benchsupport::pick(5000, 500);
const int kHeight = benchsupport::pick(4000, 200);  // 20 megapixels
const int kRounds = benchsupport::rounds(9);

// A typical correction: some brightness and contrast, the grey point moved in red and blue.
UserToneSetting setting() {
  UserToneSetting tone;
  UIM_Neutral_UserToneSetting(&tone);
  tone.Brightness[0] = 140;
  tone.Contrast[0] = 150;
  tone.Brightness[1] = 120;
  tone.Brightness[3] = 135;
  return tone;
}

template <class Fn>
double seconds(Fn fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  const std::size_t samples = std::size_t(kWidth) * std::size_t(kHeight) * 3;
  const std::size_t rowBytes = std::size_t(kWidth) * 3 * 2;
  std::vector<std::uint16_t> source(samples), stage(samples), plain(samples);
  std::uint32_t state = 2463534242u;  // xorshift: any spread of levels will do
  for (auto& s : source) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    s = static_cast<std::uint16_t>(state);
  }
  const UserToneSetting tone = setting();

  std::vector<double> making, passes, lookUps;
  std::shared_ptr<const velmor::ToneTables> tables;
  for (int round = 0; round < kRounds; ++round) {
    making.push_back(seconds([&] { tables = velmor::ToneTables::fromSetting(tone, 1.0, true); }));
    if (!benchsupport::check(tables && tables->hasTable16(), "the 16-bit tone tables were made")) break;
    // The plain look-up reads the same tables the pass reads.
    std::vector<std::uint16_t> t[3];
    for (int c = 0; c < 3; ++c) {
      t[c].resize(65536);
      for (int v = 0; v < 65536; ++v) t[c][std::size_t(v)] = tables->map16(c, std::uint16_t(v));
    }
    lookUps.push_back(seconds([&] {
      const std::uint16_t *__restrict r = t[0].data(), *__restrict g = t[1].data(), *__restrict b = t[2].data();
      const std::uint16_t* __restrict s = source.data();
      std::uint16_t* __restrict o = plain.data();
      for (std::size_t i = 0; i < samples; i += 3) {
        o[i] = r[s[i]];
        o[i + 1] = g[s[i + 1]];
        o[i + 2] = b[s[i + 2]];
      }
    }));
    passes.push_back(seconds([&] {
      const auto* in = reinterpret_cast<const std::uint8_t*>(source.data());
      auto* out = reinterpret_cast<std::uint8_t*>(stage.data());
      for (int y = 0; y < kHeight; ++y)
        velmor::ImageStage::applyTone(*tables, 3, 16, in + rowBytes * std::size_t(y), out + rowBytes * std::size_t(y), kWidth);
    }));
    benchsupport::check(stage == plain, "the tone pass gives the plain look-up's samples");
    benchsupport::check(plain != source, "the tone tables change the image");
  }
  if (passes.empty()) return benchsupport::exitStatus();
  std::printf("16-bit tone, %d x %d RGB (%.1f MP), medians of %d interleaved rounds\n", kWidth, kHeight,
              kWidth * double(kHeight) / 1e6, kRounds);
  std::printf("  making the 65536-entry tables:           %.1f ms\n", medianOf(making) * 1e3);
  std::printf("  plain look-up in the same tables:        %.1f ms\n", medianOf(lookUps) * 1e3);
  std::printf("  the image stage's tone pass:             %.1f ms\n", medianOf(passes) * 1e3);
  std::vector<double> ratios;
  for (std::size_t i = 0; i < passes.size() && i < lookUps.size(); ++i) ratios.push_back(passes[i] / lookUps[i]);
  std::printf("  tone pass / plain look-up, each round: %s (goal at most 1.3); the ratio of the medians %.2f\n",
              benchsupport::spreadOf(ratios, "%.2f").c_str(), medianOf(passes) / medianOf(lookUps));
  std::printf("load: %s\n", benchsupport::loadAverage().c_str());
  return benchsupport::exitStatus();
}
