#pragma once

// The scan module's neighbourhood corrections done the plain way, as a baseline: OpenCV's own
// filters called one after the other on the whole image, with OpenCV's own borders, no bands, no
// tiles and none of the module's code. What each filter is asked at a resolution and level is the
// module's setting (the same work). Dust reduction: the local picture is the mean of a closing
// then an opening and of an opening then a closing, by a square a little larger than a speck (half
// a twenty-fifth of an inch); a pixel is a speck where its difference from the local picture, in
// its largest channel, exceeds twice the median of those differences over a twenty-fifth of an
// inch plus the level's least difference, and at least 72 within a few pixels of a strong edge of
// the local picture (a morphological gradient above 64, spread by a square); the marks grown by a
// pixel take the local picture's value. The unsharp mask subtracts a Gaussian (sigma 0.004 inch,
// three sigmas each side) at the level's amount. 8-bit RGB only; descreening and grain are not
// done here. The matrices are members, so that a later call writes into the last one's memory.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "scanmodule/CorrectionSet.h"

namespace benchsupport {

class PlainFilters {
 public:
  PlainFilters(const velmor::CorrectionSet& set, int resolution) {
    const int dust = std::clamp(set.dust, 0, 3), unsharp = std::clamp(set.unsharp, 0, 3);
    if (dust > 0) {
      medianSize_ = std::max(3, int(std::lround(std::max(1, resolution) * 0.04))) | 1;
      speckSize_ = (medianSize_ / 2 + 1) | 1;
      edgeSize_ = (medianSize_ / 2) | 1;
      threshold_ = 40 - 8 * dust;
    }
    if (unsharp > 0 || set.autoDocument > 0) {
      sigma_ = std::max(0.3, std::max(1, resolution) * 0.004);
      static constexpr double kAmount[] = {0.8, 0.6, 1.0, 1.5};
      amount_ = kAmount[unsharp] + (set.autoDocument > 0 && unsharp > 0 ? 0.6 : 0.0);
    }
  }

  // Rows at the top and bottom edges that the filters' borders reach (beyond them, the module's
  // bands give the same pixels): the four morphological steps of the local picture, the wider of
  // the median and the edge's gradient and spreading, the marks' growth, and the Gaussian.
  int edgeRows() const {
    int rows = 0;
    if (medianSize_) rows += 4 * (speckSize_ / 2) + std::max(medianSize_ / 2, 1 + edgeSize_ / 2) + 1;
    if (sigma_ > 0) rows += int(std::ceil(3 * sigma_));
    return rows;
  }

  // Filters an 8-bit RGB image in place.
  void apply(cv::Mat& image) {
    if (medianSize_) {
      const cv::Point centre(-1, -1);
      const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(speckSize_, speckSize_));
      cv::morphologyEx(image, upper_, cv::MORPH_CLOSE, square, centre, 1, cv::BORDER_REPLICATE);
      cv::morphologyEx(upper_, upper_, cv::MORPH_OPEN, square, centre, 1, cv::BORDER_REPLICATE);
      cv::morphologyEx(image, lower_, cv::MORPH_OPEN, square, centre, 1, cv::BORDER_REPLICATE);
      cv::morphologyEx(lower_, lower_, cv::MORPH_CLOSE, square, centre, 1, cv::BORDER_REPLICATE);
      cv::addWeighted(upper_, 0.5, lower_, 0.5, 0, local_);
      cv::absdiff(image, local_, difference_);
      cv::medianBlur(difference_, spread_, medianSize_);
      // Strong edges of the local picture, spread a few pixels each way.
      cv::morphologyEx(local_, gradient_, cv::MORPH_GRADIENT, cv::Mat(), centre, 1, cv::BORDER_REPLICATE);
      cv::dilate(gradient_, gradient_, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(edgeSize_, edgeSize_)),
                 centre, 1, cv::BORDER_REPLICATE);
      largest(gradient_, largestGradient_);
      cv::compare(largestGradient_, kStrongEdge, nearEdge_, cv::CMP_GT);
      // The limit: twice the spread plus the level's least difference, at least 72 beside an edge.
      largest(spread_, limit_);
      limit_.convertTo(limit_, CV_16S, kSpreads, threshold_);
      cv::max(limit_, cv::Scalar(kNearEdgeLimit), raised_);
      raised_.copyTo(limit_, nearEdge_);
      largest(difference_, largestDifference_);
      cv::compare(largestDifference_, limit_, marks_, cv::CMP_GT);
      cv::dilate(marks_, grown_, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), centre, 1,
                 cv::BORDER_REPLICATE);
      local_.copyTo(image, grown_);
    }
    if (sigma_ > 0) {
      const int k = 2 * int(std::ceil(3 * sigma_)) + 1;
      cv::GaussianBlur(image, blurred_, cv::Size(k, k), sigma_, sigma_, cv::BORDER_REPLICATE);
      cv::addWeighted(image, 1 + amount_, blurred_, -amount_, 0, image);
    }
  }

 private:
  static constexpr int kSpreads = 2, kStrongEdge = 64, kNearEdgeLimit = 72;

  // The largest of the three channels of m, widened to 16 bits (into out).
  void largest(const cv::Mat& m, cv::Mat& out) {
    cv::reduce(m.reshape(1, int(m.total())), most_, 1, cv::REDUCE_MAX);
    most_.reshape(1, m.rows).convertTo(out, CV_16S);
  }

  int medianSize_ = 0, speckSize_ = 0, edgeSize_ = 0, threshold_ = 0;
  double sigma_ = 0, amount_ = 0;
  cv::Mat upper_, lower_, local_, difference_, spread_, gradient_, largestGradient_, nearEdge_, most_, limit_,
      raised_, largestDifference_, marks_, grown_, blurred_;
};

}  // namespace benchsupport
