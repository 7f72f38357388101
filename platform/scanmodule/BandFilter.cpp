#include "scanmodule/BandFilter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmor {

namespace {

int oddAtLeast(double size, int least) {
  int k = std::max(least, static_cast<int>(std::lround(size)));
  return k | 1;
}

// A Gaussian's kernel size for sigma: three sigmas each side.
int gaussianSize(double sigma) { return 2 * static_cast<int>(std::ceil(3 * sigma)) + 1; }

// Each filter's temporaries are as large as what it filters, several at once: a window is
// filtered in columns of at most a quarter of its budget, overlapping by the filters' context.
constexpr std::size_t kTilesPerWindow = 4;

}  // namespace

// What each filter does at this resolution, and how many rows of context it needs.
struct BandFilter::Plan {
  int samples = 3, bits = 8;
  // The window (pixels) over which the spread of the differences from the local picture is
  // taken, and the least difference that marks a speck where the image is smooth.
  int dustSize = 0, dustThreshold = 0;
  double descreenSigma = 0;
  int grainSize = 0;
  double sharpenSigma = 0, sharpenAmount = 0;

  Plan(int samplesPerPixel, int bitsPerSample, int resolution, const CorrectionSet& c)
      : samples(samplesPerPixel), bits(bitsPerSample) {
    const double res = std::max(1, resolution);
    if (CorrectionSet::level(c.dust) > 0) {
      // Specks and hairs up to about a fiftieth of an inch across; a higher level takes fainter ones.
      dustSize = oddAtLeast(res * 0.04, 3);
      dustThreshold = 40 - 8 * CorrectionSet::level(c.dust);
    }
    // A halftone screen of 85 lines an inch or finer is blurred away at any resolution.
    if (CorrectionSet::level(c.descreen) > 0) descreenSigma = std::max(0.8, res / 150.0);
    if (CorrectionSet::level(c.grain) > 0) grainSize = CorrectionSet::level(c.grain) == 1 ? 3 : 5;
    if (CorrectionSet::level(c.unsharp) > 0 || c.autoDocument > 0) {
      sharpenSigma = std::max(0.3, res * 0.004);
      static constexpr double kAmount[] = {0.8, 0.6, 1.0, 1.5};
      sharpenAmount = kAmount[CorrectionSet::level(c.unsharp)];
      // Crisp text beyond the unsharp mask a frame asks for anyway.
      if (c.autoDocument > 0 && CorrectionSet::level(c.unsharp) > 0) sharpenAmount += 0.6;
    }
  }

  int context() const {
    int rows = 0;
    // The local picture (a closing, then an opening), the spread of the differences from it and
    // its spreading, then the marks grown by one pixel.
    if (dustSize) rows += 4 * (speckSize() / 2) + std::max(dustSize / 2, 1 + spreadSize() / 2) + 1;
    if (descreenSigma > 0) rows += gaussianSize(descreenSigma) / 2;
    if (grainSize) rows += grainSize / 2;
    if (sharpenSigma > 0) rows += gaussianSize(sharpenSigma) / 2;
    return rows;
  }

  // Matrices a caller keeps from one call to the next, for the last step to write into: memory
  // met for the first time is faulted in page by page, memory used before is not.
  struct Kept {
    cv::Mat blurred, sharpened;
  };

  // Filters `whole`, giving the pixels of its part `wanted`. Each step is worked only over the
  // part that the steps after it read, so the rows and columns of context are filtered once by
  // the step that needs them and no wider; OpenCV's filters read the neighbours of such a part
  // from the matrix around it, and at that matrix's own edges repeat them. Its first `above` and
  // last `below` rows stand for rows past the image's edges: after each filter they repeat the
  // edge row again, as each filter's own border does over the whole image. With `kept` the last
  // step writes into its matrices; the pixels answered then live there until the next call.
  cv::Mat apply(const cv::Mat& whole, cv::Rect wanted, int above = 0, int below = 0, Kept* kept = nullptr) const {
    const cv::Rect bounds(0, 0, whole.cols, whole.rows);
    const int descreenReach = descreenSigma > 0 ? gaussianSize(descreenSigma) / 2 : 0;
    const int grainReach = grainSize / 2;
    const int sharpenReach = sharpenSigma > 0 ? gaussianSize(sharpenSigma) / 2 : 0;
    const auto edges = [&](Piece& p) {
      const int top = p.area.y, end = p.area.y + p.area.height, last = whole.rows - below - 1;
      if (above >= top && above < end)
        for (int y = top; y < above; ++y) p.rows(above, 1).copyTo(p.rows(y, 1));
      if (last >= top && last < end)
        for (int y = std::max(top, last + 1); y < end; ++y) p.rows(last, 1).copyTo(p.rows(y, 1));
    };
    Piece m{whole, bounds};
    if (dustSize) {
      m = reduceDust(m, grow(wanted, descreenReach + grainReach + sharpenReach, bounds), bounds);
      edges(m);
    }
    if (descreenSigma > 0) {
      m = blur(m, grow(wanted, grainReach + sharpenReach, bounds), descreenSigma, bounds);
      edges(m);
    }
    if (grainSize) {
      m = median(m, grow(wanted, sharpenReach, bounds), grainSize, bounds);
      edges(m);
    }
    if (sharpenSigma > 0) {
      cv::Mat fresh;
      cv::Mat& sharpened = kept ? kept->sharpened : fresh;
      cv::addWeighted(m.part(wanted), 1 + sharpenAmount,
                      blur(m, wanted, sharpenSigma, bounds, kept ? &kept->blurred : nullptr).m, -sharpenAmount, 0,
                      sharpened);
      return sharpened;
    }
    return m.part(wanted);
  }

  // A part of an image being filtered: m holds its pixels in `area`, and only those, so that a
  // filter reading past a part of it reads the true neighbours or m's own edge.
  struct Piece {
    cv::Mat m;
    cv::Rect area;
    cv::Mat part(cv::Rect a) const { return m(a - area.tl()); }
    cv::Mat rows(int y, int count) const { return m.rowRange(y - area.y, y - area.y + count); }
  };

  static cv::Rect grow(cv::Rect a, int by, cv::Rect bounds) {
    return cv::Rect(a.x - by, a.y - by, a.width + 2 * by, a.height + 2 * by) & bounds;
  }

  // A morphological step over `area` of in (one of OpenCV's, which read the neighbours past it).
  static Piece morph(const Piece& in, cv::Rect area, int op, const cv::Mat& kernel) {
    Piece out{cv::Mat(), area};
    cv::morphologyEx(in.part(area), out.m, op, kernel, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    return out;
  }

  // OpenCV's median repeats the edges of what it is given, never reading past them, and its
  // Gaussian rounds the same over a part of a matrix as over a whole one only when it does not
  // read past them either: each is given the part with its reach around it, and the middle kept.
  // `into`, when given, is written over rather than fresh memory taken.
  static Piece isolated(const Piece& in, cv::Rect area, int reach, cv::Rect bounds,
                        const std::function<void(const cv::Mat&, cv::Mat&)>& filter,
                        cv::Mat* into = nullptr) {
    const cv::Rect around = grow(area, reach, bounds);
    cv::Mat fresh;
    cv::Mat& all = into ? *into : fresh;
    filter(around == in.area ? in.m : in.part(around).clone(), all);
    return Piece{around == area ? all : all(area - around.tl()).clone(), area};
  }
  static Piece median(const Piece& in, cv::Rect area, int size, cv::Rect bounds) {
    return isolated(in, area, size / 2, bounds, [&](const cv::Mat& from, cv::Mat& to) { cv::medianBlur(from, to, size); });
  }
  static Piece blur(const Piece& in, cv::Rect area, double sigma, cv::Rect bounds, cv::Mat* into = nullptr) {
    const int k = gaussianSize(sigma);
    const auto gaussian = [&](const cv::Mat& from, cv::Mat& to) {
      cv::GaussianBlur(from, to, cv::Size(k, k), sigma, sigma, cv::BORDER_REPLICATE);
    };
    return isolated(in, area, k / 2, bounds, gaussian, into);
  }

  // The largest speck the filter takes away: a square of it fits a speck or hair, not the
  // picture's larger shapes.
  int speckSize() const { return (dustSize / 2 + 1) | 1; }
  // How far from a strong edge of the local picture a speck must stand out by more.
  int spreadSize() const { return (dustSize / 2) | 1; }

  // The local picture over `area`: the image with every dark speck closed over and every bright
  // one opened away by a square larger than a speck. An edge, and a shape larger than a speck
  // with its corners (a film frame's rim), stay as they are in it, so only a speck differs from it.
  // Closing first lifts grain to its upper envelope and opening first lowers it to its lower one:
  // either alone leaves heavy grain's dark (or bright) half far from the local picture, and a
  // dark speck's difference measured from the grain's top. Their mean lies in the grain's middle,
  // so grain differs from it by about half its swing each way and a speck by its depth. Each
  // opening and closing is its two steps, so each step reads the true neighbours of its part.
  Piece localPicture(const Piece& image, cv::Rect area, cv::Rect bounds) const {
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(speckSize(), speckSize()));
    const int k = speckSize() / 2;
    const auto twice = [&](int first, int second) {
      const Piece a = morph(image, grow(area, 3 * k, bounds), first, square);
      const Piece b = morph(a, grow(area, 2 * k, bounds), second, square);
      const Piece c = morph(b, grow(area, k, bounds), second, square);
      return morph(c, area, first, square);
    };
    // A closing is a dilation then an erosion; an opening the other way round.
    const Piece upper = twice(cv::MORPH_DILATE, cv::MORPH_ERODE);
    const Piece lower = twice(cv::MORPH_ERODE, cv::MORPH_DILATE);
    Piece local{cv::Mat(), area};
    cv::addWeighted(upper.m, 0.5, lower.m, 0.5, 0, local.m);
    return local;
  }

  // Specks are pixels far from the local picture, farther than the image's own texture there
  // goes: the threshold grows with the local spread of the differences from it (their median,
  // a measure that the specks themselves, few in a window, do not move), so film grain, which
  // spreads every pixel a little, passes untouched while a speck, far off in a window of small
  // differences, takes the local picture's value. Next to an edge the local picture is the
  // edge itself: a speck there goes and the edge stays. 16-bit images are judged on their high
  // bytes (the median of a large window works on 8 bits). Gives `area` of the result.
  Piece reduceDust(const Piece& m, cv::Rect area, cv::Rect bounds) const {
    // The marks are grown by a pixel; the limit reads the spread's median and the edges' spreading.
    const cv::Rect marked = grow(area, 1, bounds);
    const cv::Rect edged = grow(marked, spreadSize() / 2, bounds);
    const cv::Rect pictured = grow(marked, std::max(dustSize / 2, 1 + spreadSize() / 2), bounds);
    const cv::Rect read = grow(pictured, 4 * (speckSize() / 2), bounds);
    Piece eight = m;
    if (bits == 16) {
      eight = Piece{cv::Mat(), read};
      m.part(read).convertTo(eight.m, CV_MAKETYPE(CV_8U, samples), 1.0 / 257);
    }
    // Each temporary is released as soon as its largest channel is taken: a gigapixel's band is
    // tens of MiB wide, and the filter's memory is bounded by the few that live at once.
    const auto largest = [&](cv::Mat perChannel) {
      if (!perChannel.isContinuous()) perChannel = perChannel.clone();
      cv::Mat one = perChannel.reshape(1, static_cast<int>(perChannel.total()));
      cv::Mat most;
      if (samples > 1)
        cv::reduce(one, most, 1, cv::REDUCE_MAX);
      else
        most = one;
      cv::Mat wide;
      most.reshape(1, perChannel.rows).convertTo(wide, CV_16S);
      return wide;
    };
    Piece local = localPicture(eight, pictured, bounds);
    Piece difference{cv::Mat(), pictured};
    cv::absdiff(eight.part(pictured), local.m, difference.m);
    if (bits == 16) {
      eight = Piece{};
      local = localPicture(m, pictured, bounds);
    }
    // Beside a strong edge of the local picture (a film frame's rim against the flat holder) the
    // window's median spread is the flat side's: there a pixel must differ by more than the
    // grain's whole swing besides, so the grain along the edge stays as it came.
    cv::Mat edgeLimit;
    {
      Piece gradient = morph(local, edged, cv::MORPH_GRADIENT, cv::Mat());
      if (bits == 16) gradient.m.convertTo(gradient.m, CV_MAKETYPE(CV_8U, samples), 1.0 / 257);
      cv::Mat spreadOut;
      cv::dilate(gradient.part(marked), spreadOut,
                 cv::getStructuringElement(cv::MORPH_RECT, cv::Size(spreadSize(), spreadSize())), cv::Point(-1, -1), 1,
                 cv::BORDER_REPLICATE);
      gradient = Piece{};
      edgeLimit = largest(spreadOut) > kStrongEdge;
    }
    // Differences from the (middle of the grain) local picture of a grainy patch reach about
    // twice their median spread; a speck must stand out by more than that, and by the level's
    // least difference besides.
    cv::Mat limit = largest(median(difference, marked, dustSize, bounds).m);
    limit = limit * kSpreadsPerSpeck + dustThreshold;
    limit.setTo(cv::Scalar(kNearEdgeLimit), edgeLimit & (limit < kNearEdgeLimit));
    edgeLimit.release();
    Piece marks{largest(difference.part(marked)) > limit, marked};
    limit.release();
    difference = Piece{};
    cv::Mat grown;
    cv::dilate(marks.part(area), grown, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), cv::Point(-1, -1), 1,
               cv::BORDER_REPLICATE);
    Piece out{m.part(area).clone(), area};
    local.part(area).copyTo(out.m, grown);
    return out;
  }
  static constexpr int kSpreadsPerSpeck = 2;
  // A step of the local picture this large is an edge; beside one a speck differs by at least this.
  static constexpr int kStrongEdge = 64, kNearEdgeLimit = 72;
};

BandFilter::BandFilter(int width, int height, int samples, int bitsPerSample, int resolution,
                       const CorrectionSet& corrections, Source source, std::size_t windowBytes)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      samples_(samples == 3 ? 3 : 1),
      bits_(bitsPerSample == 16 ? 16 : 8),
      rowBytes_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(samples_) * (bits_ == 16 ? 2 : 1)),
      source_(std::move(source)),
      plan_(std::make_unique<Plan>(samples_, bits_, resolution, corrections)) {
  context_ = plan_->context();
  // Bands long beside their context, so little is filtered twice, within a bounded window.
  const int fits = static_cast<int>(windowBytes / rowBytes_) - 2 * context_;
  bandRows_ = std::min(std::max(std::min(16 * context_, fits), std::max(16, context_)), height_);
  const std::size_t windowRows = static_cast<std::size_t>(bandRows_ + 2 * context_);
  window_.resize(windowRows * rowBytes_);
  filtered_.resize(static_cast<std::size_t>(bandRows_) * rowBytes_);
  lastRow_.resize(rowBytes_);
  // Columns wide beside their context, so little is filtered twice.
  const std::size_t columnBytes = windowRows * (rowBytes_ / static_cast<std::size_t>(width_));
  tileColumns_ = std::max(static_cast<int>(windowBytes / kTilesPerWindow / columnBytes), std::max(64, 8 * context_));
}

BandFilter::~BandFilter() = default;

bool BandFilter::fetch(int row, std::uint8_t* out) {
  if (row != nextInput_ - 1) {
    while (nextInput_ <= row) {
      if (!source_(nextInput_, lastRow_.data())) return false;
      ++nextInput_;
    }
  }
  std::memcpy(out, lastRow_.data(), rowBytes_);
  return true;
}

bool BandFilter::loadBand(int first) {
  const int windowRows = bandRows_ + 2 * context_;
  int from = 0;
  if (first_ >= 0 && first == first_ + bandRows_) {
    // The next band: the context it shares with the last one stays.
    std::memmove(window_.data(), window_.data() + static_cast<std::size_t>(bandRows_) * rowBytes_,
                 static_cast<std::size_t>(2 * context_) * rowBytes_);
    from = 2 * context_;
  } else {
    nextInput_ = 0;
  }
  for (int i = from; i < windowRows; ++i) {
    const int row = std::clamp(first - context_ + i, 0, height_ - 1);
    if (!fetch(row, window_.data() + static_cast<std::size_t>(i) * rowBytes_)) return false;
  }
  first_ = first;
  // The window stays as read (its context rows are the next band's); the filters read it in place.
  const int type = CV_MAKETYPE(bits_ == 16 ? CV_16U : CV_8U, samples_);
  const cv::Mat window(windowRows, width_, type, window_.data(), rowBytes_);
  cv::Mat filtered(bandRows_, width_, type, filtered_.data(), rowBytes_);
  const int above = std::min(std::max(0, context_ - first), windowRows - 1);
  const int below = std::min(std::max(0, first - context_ + windowRows - height_), windowRows - 1 - above);
  // A few columns at a time, so the filters' temporaries stay a fraction of the window; each
  // reads the columns beside it from the window, and at the image's left and right edges the
  // filters' own borders are the whole image's.
  for (int x = 0; x < width_; x += tileColumns_) {
    const int end = std::min(width_, x + tileColumns_);
    plan_->apply(window, cv::Rect(x, context_, end - x, bandRows_), above, below).copyTo(filtered.colRange(x, end));
  }
  return true;
}

bool BandFilter::produceRow(int row, std::uint8_t* out) {
  if (row < 0 || row >= height_) return false;
  if (first_ < 0 || row < first_ || row >= first_ + bandRows_) {
    if (!loadBand(row)) {
      first_ = -1;
      return false;
    }
  }
  std::memcpy(out, filtered_.data() + static_cast<std::size_t>(row - first_) * rowBytes_, rowBytes_);
  return true;
}

void BandFilter::filterWhole(std::uint8_t* pixels, int width, int height, int samples, int bitsPerSample,
                             int resolution, const CorrectionSet& corrections) {
  const int s = samples == 3 ? 3 : 1, bits = bitsPerSample == 16 ? 16 : 8;
  const Plan plan(s, bits, resolution, corrections);
  cv::Mat image(height, width, CV_MAKETYPE(bits == 16 ? CV_16U : CV_8U, s), pixels);
  // The rows past the top and bottom edges are made as the bands make them: OpenCV's own
  // borders round differently in places (its 16-bit Gaussian, a median larger than the image).
  const int context = plan.context();
  // Kept by each thread from one call to the next: a preview's frames are corrected again and
  // again at like sizes, and a large frame's fresh temporaries cost tens of milliseconds of page
  // faults each time (the allocator hands such blocks back to the system when they are freed).
  thread_local cv::Mat padded;
  thread_local Plan::Kept kept;
  cv::copyMakeBorder(image, padded, context, context, 0, 0, cv::BORDER_REPLICATE);
  // Every step over the whole padded image, as plain filters would go.
  plan.apply(padded, cv::Rect(0, 0, padded.cols, padded.rows), context, context, &kept)
      .rowRange(context, context + height)
      .copyTo(image);
}

}  // namespace velmor
