#pragma once
// Saved pictures of the road tests as 8-bit RGB samples, and the checks that tell a corrected
// picture of the simulated scanner's documents from an uncorrected one.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRoadSupport.h"
#include "scanmodule/Scene.h"

namespace launchertest {

// A saved picture's samples, 8-bit RGB.
struct RoadPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
  int luma(int x, int y) const {
    const std::uint8_t* p = at(x, y);
    return (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8;
  }
};

// The samples of a saved 24-bit picture (empty, with a failure, for anything else).
inline RoadPicture roadPictureOf(const SavedImage& saved) {
  RoadPicture out;
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.bitsPerPixel, 24u);
  if (!saved.ok || saved.bitsPerPixel != 24) return out;
  out.width = int(saved.width);
  out.height = int(saved.height);
  out.rgb = roadPackedRows(saved);
  return out;
}

// The mean colour of grey step i of a faded photo's strip along its bottom.
inline std::array<double, 3> roadGreyStep(const RoadPicture& p, int i) {
  const int x0 = p.width * i / velmor::Scene::kSteps, x1 = p.width * (i + 1) / velmor::Scene::kSteps;
  const int y0 = int(p.height * (1 - velmor::Scene::kStepStripShare)), y1 = p.height;
  std::array<double, 3> mean{};
  int n = 0;
  for (int y = y0 + (y1 - y0) / 4; y < y1 - (y1 - y0) / 4; ++y)
    for (int x = x0 + (x1 - x0) / 4; x < x1 - (x1 - x0) / 4; ++x, ++n)
      for (int c = 0; c < 3; ++c) mean[std::size_t(c)] += p.at(x, y)[c];
  for (double& m : mean) m /= std::max(1, n);
  return mean;
}

// How far a grey is from neutral: its largest channel less its smallest.
inline double roadColourCast(const std::array<double, 3>& m) {
  return *std::max_element(m.begin(), m.end()) - *std::min_element(m.begin(), m.end());
}

// A faded photo scanned without and with the correction that restores it: the corrected greys
// are neutral within 6 levels, and its green spans well past the faded print's range (about 135
// levels from the black step to the white; the automatic tone a frame asks for by default may
// widen it without the correction too, so the cast tells the two apart).
inline void expectFadedPhotoRestored(const RoadPicture& off, const RoadPicture& on) {
  for (int i = 2; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(roadColourCast(roadGreyStep(off, i)), 6.0) << "the faded grey has a cast";
    EXPECT_LE(roadColourCast(roadGreyStep(on, i)), 6.0) << "the restored grey is neutral";
  }
  const double faded = 255 * (0.78 - 0.25);
  EXPECT_GE(roadGreyStep(on, velmor::Scene::kSteps - 1)[1] - roadGreyStep(on, 0)[1], faded + 90)
      << "the range is widened";
}

}  // namespace launchertest
