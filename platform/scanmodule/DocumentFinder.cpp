#include "scanmodule/DocumentFinder.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

// The background: the median colour of the preview's outermost pixels, and how far they stray.
struct Background {
  cv::Vec3b colour;
  int spread = 0;
};

Background backgroundOf(const cv::Mat& image) {
  std::vector<int> channel[3];
  const auto take = [&](int x, int y) {
    const cv::Vec3b& p = image.at<cv::Vec3b>(y, x);
    for (int c = 0; c < 3; ++c) channel[c].push_back(p[c]);
  };
  for (int x = 0; x < image.cols; ++x) take(x, 0), take(x, image.rows - 1);
  for (int y = 1; y + 1 < image.rows; ++y) take(0, y), take(image.cols - 1, y);
  Background b;
  for (int c = 0; c < 3; ++c) {
    std::vector<int>& v = channel[c];
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    b.colour[c] = static_cast<std::uint8_t>(v[v.size() / 2]);
    // The spread: three quarters of the border's pixels lie this close to the median.
    std::vector<int> off;
    for (int x : v) off.push_back(std::abs(x - b.colour[c]));
    std::nth_element(off.begin(), off.begin() + static_cast<std::ptrdiff_t>(off.size() * 3 / 4), off.end());
    b.spread = std::max(b.spread, off[off.size() * 3 / 4]);
  }
  return b;
}

}  // namespace

std::vector<DocumentFinder::Found> DocumentFinder::find(const std::uint8_t* rgb, int width, int height, int resolution) {
  std::vector<Found> out;
  if (!rgb || width < 3 || height < 3) return out;
  const double res = std::max(1, resolution);
  const cv::Mat image(height, width, CV_8UC3, const_cast<std::uint8_t*>(rgb));
  const Background background = backgroundOf(image);

  // Pixels apart from the background in any channel.
  const int t = std::max(2, 3 * background.spread);
  const cv::Vec3b& b = background.colour;
  cv::Mat mask;
  cv::inRange(image, cv::Scalar(b[0] - t, b[1] - t, b[2] - t), cv::Scalar(b[0] + t, b[1] + t, b[2] + t), mask);
  cv::bitwise_not(mask, mask);
  // Close gaps narrower than about 1/25 inch (between words, along a faint stretch of edge),
  // then drop specks of the same size.
  const int gap = std::max(3, static_cast<int>(std::lround(res / 25)) | 1);
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(gap, gap));
  cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, kernel);
  cv::morphologyEx(mask, mask, cv::MORPH_OPEN, kernel);

  std::vector<std::vector<cv::Point>> outlines;
  cv::findContours(mask, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  const double smallest = 0.25 * res * res;
  for (const auto& outline : outlines) {
    if (cv::contourArea(outline) < smallest) continue;
    const cv::RotatedRect box = cv::minAreaRect(outline);
    // The outline runs through the outermost pixels' middles: the document reaches half a pixel
    // further each way. Pixel i spans i to i + 1.
    const double a = box.angle * CV_PI / 180, c = std::cos(a), s = std::sin(a);
    const double hw = box.size.width / 2.0 + 0.5, hh = box.size.height / 2.0 + 0.5;
    const double cx = box.center.x + 0.5, cy = box.center.y + 0.5;
    std::array<std::array<double, 2>, 4> p;
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
      p[static_cast<std::size_t>(k)] = {cx + sx[k] * hw * c - sy[k] * hh * s, cy + sx[k] * hw * s + sy[k] * hh * c};
    // Top left first (the least x + y), then clockwise as seen on the screen (y down).
    int first = 0;
    for (int k = 1; k < 4; ++k)
      if (p[static_cast<std::size_t>(k)][0] + p[static_cast<std::size_t>(k)][1] <
          p[static_cast<std::size_t>(first)][0] + p[static_cast<std::size_t>(first)][1])
        first = k;
    Found f;
    for (int k = 0; k < 4; ++k) f.corners[static_cast<std::size_t>(k)] = p[static_cast<std::size_t>((first + k) % 4)];
    const auto& q = f.corners;
    const double turn = (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[1][1] - q[0][1]) * (q[2][0] - q[0][0]);
    if (turn < 0) std::swap(f.corners[1], f.corners[3]);
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const auto& c : f.corners) {
      x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]);
      x1 = std::max(x1, c[0]), y1 = std::max(y1, c[1]);
    }
    f.x = std::max(0, static_cast<int>(std::lround(x0)));
    f.y = std::max(0, static_cast<int>(std::lround(y0)));
    f.width = std::min(width, static_cast<int>(std::lround(x1))) - f.x;
    f.height = std::min(height, static_cast<int>(std::lround(y1))) - f.y;
    const double top = std::atan2(f.corners[1][1] - f.corners[0][1], f.corners[1][0] - f.corners[0][0]);
    f.angle = -top * 180 / CV_PI;
    out.push_back(f);
  }
  // Reading order: rows of documents whose tops lie within a tenth of an inch, left to right.
  std::sort(out.begin(), out.end(), [&](const Found& a, const Found& b) {
    if (std::abs(a.y - b.y) > res / 10) return a.y < b.y;
    return a.x < b.x;
  });
  return out;
}

}  // namespace velmor
