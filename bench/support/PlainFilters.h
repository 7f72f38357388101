#pragma once

// The scan module's neighbourhood corrections done the plain way, as a baseline: OpenCV's own
// filters called one after the other on the whole image, with OpenCV's own borders, no bands, no
// tiles and none of the module's code. What each filter is asked at a resolution and level is the
// module's setting (the same work): dust reduction takes a pixel farther from the median of its
// neighbourhood (a twenty-fifth of an inch across) than three times the median of those
// differences plus the level's least difference, in its largest channel, and the marks grown by a
// pixel take the median; the unsharp mask subtracts a Gaussian (sigma 0.004 inch, three sigmas
// each side) at the level's amount. 8-bit RGB only; descreening and grain are not done here. The
// matrices are members, so that a later call writes into the last one's memory.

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
      medianSize_ = std::max(3, int(std::lround(resolution * 0.04))) | 1;
      threshold_ = 40 - 8 * dust;
    }
    if (unsharp > 0 || set.autoDocument > 0) {
      sigma_ = std::max(0.3, resolution * 0.004);
      static constexpr double kAmount[] = {0.8, 0.6, 1.0, 1.5};
      amount_ = kAmount[unsharp] + (set.autoDocument > 0 && unsharp > 0 ? 0.6 : 0.0);
    }
  }

  // Rows at the top and bottom edges that the filters' borders reach (beyond them, the module's
  // bands give the same pixels).
  int edgeRows() const {
    return (medianSize_ ? 2 * (medianSize_ / 2) + 1 : 0) + (sigma_ > 0 ? int(std::ceil(3 * sigma_)) : 0);
  }

  // Filters an 8-bit RGB image in place.
  void apply(cv::Mat& image) {
    if (medianSize_) {
      cv::medianBlur(image, median_, medianSize_);
      cv::absdiff(image, median_, difference_);
      cv::medianBlur(difference_, spread_, medianSize_);
      largest(spread_, limit_);
      limit_.convertTo(limit_, CV_16S, kSpreads, threshold_);
      largest(difference_, largestDifference_);
      cv::compare(largestDifference_, limit_, marks_, cv::CMP_GT);
      cv::dilate(marks_, grown_, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), cv::Point(-1, -1), 1,
                 cv::BORDER_REPLICATE);
      median_.copyTo(image, grown_);
    }
    if (sigma_ > 0) {
      const int k = 2 * int(std::ceil(3 * sigma_)) + 1;
      cv::GaussianBlur(image, blurred_, cv::Size(k, k), sigma_, sigma_, cv::BORDER_REPLICATE);
      cv::addWeighted(image, 1 + amount_, blurred_, -amount_, 0, image);
    }
  }

 private:
  static constexpr int kSpreads = 3;

  // The largest of the three channels of m, widened to 16 bits (into out).
  void largest(const cv::Mat& m, cv::Mat& out) {
    cv::reduce(m.reshape(1, int(m.total())), most_, 1, cv::REDUCE_MAX);
    most_.reshape(1, m.rows).convertTo(out, CV_16S);
  }

  int medianSize_ = 0, threshold_ = 0;
  double sigma_ = 0, amount_ = 0;
  cv::Mat median_, difference_, spread_, most_, largestDifference_, limit_, marks_, grown_, blurred_;
};

}  // namespace benchsupport
