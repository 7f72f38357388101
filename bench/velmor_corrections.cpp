// The scan module's neighbourhood corrections (unsharp mask and dust reduction) on a
// 50-megapixel 8-bit RGB scan at 600 dpi: the band filter taking and giving the rows in 1 MiB
// blocks, against OpenCV's own filters called plainly over the whole image held in memory (the
// same openings and closings, median, limits, dilations and Gaussian, with OpenCV's own borders),
// in rounds whose order turns.
// Both sides run on kept memory: an allocator that keeps freed matrices serves both, after a
// warm-up round of each before the clock, so neither pays for fresh pages (the minor faults of
// each side are printed). Then the band filter's peak memory on a 1-gigapixel scan whose rows are
// made as they are asked for, above what the rows' source and the caller's block take. Last,
// finding the documents on a 1200 x 1700 preview of the platen.
// Checks outside the clock that the bands give the whole image's pixels away from its top and
// bottom edges (there the bands repeat the edge row after each filter, OpenCV once).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include "BenchSupport.h"
#include "KeptMatAllocator.h"
#include "PlainFilters.h"
#include "scanmodule/BandFilter.h"
#include "scanmodule/DocumentFinder.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlockBytes = 1u << 20;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A scan of the simulated platen with specks and a hair drawn on it.
std::vector<std::uint8_t> scan(int width, int height, int resolution) {
  const velmor::Scene scene = velmor::Scene::platen(width / double(resolution) + 0.1, height / double(resolution) + 0.1);
  velmor::RenderSpec area;
  area.resolution = resolution;
  area.width = width;
  area.height = height;
  const velmor::ImageRenderer renderer(scene, area);
  std::vector<std::uint8_t> pixels(renderer.rowBytes() * std::size_t(height));
  for (int r = 0; r < height; ++r) renderer.renderRow(r, pixels.data() + renderer.rowBytes() * std::size_t(r));
  const std::size_t rowBytes = renderer.rowBytes();
  for (int i = 0; i < 4000; ++i) {
    const int x = int((i * 7919L) % width), y = int((i * 104729L) % height);
    for (int dy = 0; dy < 4 && y + dy < height; ++dy)
      for (int dx = 0; dx < 4 && x + dx < width; ++dx) std::memset(&pixels[rowBytes * (y + dy) + 3 * (x + dx)], 250, 3);
  }
  for (int y = 0; y < height; ++y) std::memset(&pixels[rowBytes * y + 3 * std::size_t(width / 3 + y / 8 % 40)], 20, 6);
  return pixels;
}

// The band filter over `pixels`: its rows read and its output written a 1 MiB block at a time.
double banded(const std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>& out, int width, int height,
              int resolution, const velmor::CorrectionSet& set) {
  const std::size_t rowBytes = std::size_t(width) * 3;
  const int blockRows = int(std::max<std::size_t>(1, kBlockBytes / rowBytes));
  std::vector<std::uint8_t> in(rowBytes * blockRows), block(rowBytes * blockRows);
  int inFirst = -1;
  const auto start = Clock::now();
  velmor::BandFilter filter(width, height, 3, 8, resolution, set, [&](int row, std::uint8_t* dst) {
    if (inFirst < 0 || row < inFirst || row >= inFirst + blockRows) {
      inFirst = row;
      const int n = std::min(blockRows, height - row);
      std::memcpy(in.data(), &pixels[rowBytes * std::size_t(row)], rowBytes * std::size_t(n));
    }
    std::memcpy(dst, &in[rowBytes * std::size_t(row - inFirst)], rowBytes);
    return true;
  });
  for (int r = 0; r < height; r += blockRows) {
    const int n = std::min(blockRows, height - r);
    for (int i = 0; i < n; ++i)
      if (!filter.produceRow(r + i, &block[rowBytes * std::size_t(i)])) benchsupport::fail("band filter row");
    std::memcpy(&out[rowBytes * std::size_t(r)], block.data(), rowBytes * std::size_t(n));
  }
  return seconds(start);
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

bool sameAwayFromEdges(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, int height,
                       int edgeRows) {
  const std::size_t rowBytes = std::size_t(width) * 3;
  if (height <= 2 * edgeRows) return a == b;
  return std::equal(a.begin() + std::ptrdiff_t(rowBytes * edgeRows), a.end() - std::ptrdiff_t(rowBytes * edgeRows),
                    b.begin() + std::ptrdiff_t(rowBytes * edgeRows));
}

}  // namespace

int main() {
  const int width = benchsupport::pick(8660, 900), height = benchsupport::pick(5800, 700), resolution = 600;
  velmor::CorrectionSet set;
  set.unsharp = 2;
  set.dust = 2;
  std::vector<double> library, stage, ratios;
  long libraryFaults = 0, stageFaults = 0;
  {
  benchsupport::KeptMatAllocator kept;
  cv::MatAllocator* const stock = cv::Mat::getDefaultAllocator();
  cv::Mat::setDefaultAllocator(&kept);
  const std::vector<std::uint8_t> pixels = scan(width, height, resolution);
  std::vector<std::uint8_t> whole(pixels.size()), bands(pixels.size());
  benchsupport::PlainFilters filters(set, resolution);
  const auto runWhole = [&] {
    whole = pixels;
    const long faults = minorFaults();
    cv::Mat image(height, width, CV_8UC3, whole.data());
    const auto start = Clock::now();
    filters.apply(image);
    const double s = seconds(start);
    libraryFaults = minorFaults() - faults;
    return s;
  };
  const auto runBands = [&] {
    const long faults = minorFaults();
    const double s = banded(pixels, bands, width, height, resolution, set);
    stageFaults = minorFaults() - faults;
    return s;
  };
  // The warm-up: each side's memory taken once before the clock.
  runWhole();
  runBands();
  benchsupport::check(sameAwayFromEdges(bands, whole, width, height, filters.edgeRows()), "the bands give the whole image's pixels");
  for (int round = 0; round < benchsupport::rounds(15); ++round) {
    double lib = 0, ours = 0;
    benchsupport::inTurn(round, [&] { lib = runWhole(); }, [&] { ours = runBands(); });
    library.push_back(lib);
    stage.push_back(ours);
    ratios.push_back(ours / lib);
    benchsupport::check(sameAwayFromEdges(bands, whole, width, height, filters.edgeRows()), "the bands give the whole image's pixels");
  }
  cv::Mat::setDefaultAllocator(stock);
  }  // the images and the kept memory are freed before the memory is measured
  std::printf("unsharp mask and dust reduction, %d x %d RGB at %d dpi (%.1f MP), %zu rounds whose order turns, "
              "load %s\n",
              width, height, resolution, width * double(height) / 1e6, library.size(),
              benchsupport::loadAverage().c_str());
  std::printf("  both on kept memory (freed matrices kept for the next; a warm-up round each before the clock); "
              "minor faults in the last round: OpenCV %ld, band filter %ld\n",
              libraryFaults, stageFaults);
  std::printf("  OpenCV's filters over the whole image in memory: %s s\n", benchsupport::spreadOf(library).c_str());
  std::printf("  band filter, 1 MiB blocks in and out:            %s s\n", benchsupport::spreadOf(stage).c_str());
  std::printf("  ratio of each round (bands / whole image): %s  <- judged, goal at most 1.3\n",
              benchsupport::spreadOf(ratios, "%.2f").c_str());

  // Peak memory: a gigapixel (8-bit RGB at 600 dpi) made row by row, into one 1 MiB block.
  const int bigWidth = benchsupport::pick(40000, 2000), bigHeight = benchsupport::pick(25000, 2000);
  const std::size_t rowBytes = std::size_t(bigWidth) * 3;
  std::vector<std::uint8_t> block(std::max(kBlockBytes, rowBytes));
  benchsupport::resetPeakMemory();
  const double before = benchsupport::peakMemoryMiB();
  const auto start = Clock::now();
  {
    velmor::BandFilter filter(bigWidth, bigHeight, 3, 8, resolution, set, [&](int row, std::uint8_t* dst) {
      for (std::size_t i = 0; i < rowBytes; ++i) dst[i] = std::uint8_t((i * 7 + std::size_t(row) * 3) >> 4);
      return true;
    });
    for (int r = 0; r < bigHeight; ++r)
      if (!filter.produceRow(r, block.data())) benchsupport::fail("gigapixel row");
  }
  const double peak = benchsupport::peakMemoryMiB() - before;
  std::printf("  %d x %d RGB (%.2f gigapixels) in %.1f s: peak memory %.1f MiB above the caller's block "
              "(goal at most 64)\n",
              bigWidth, bigHeight, bigWidth * double(bigHeight) / 1e9, seconds(start), peak);

  // Finding the documents on a 1200 x 1700 preview of the platen (141 dpi).
  {
    const int pw = 1200, ph = 1700, dpi = 141;
    const velmor::Scene platen = velmor::Scene::platen(pw / double(dpi), ph / double(dpi));
    velmor::RenderSpec area;
    area.resolution = dpi;
    area.width = pw;
    area.height = ph;
    const velmor::ImageRenderer renderer(platen, area);
    std::vector<std::uint8_t> preview(renderer.rowBytes() * std::size_t(ph));
    for (int r = 0; r < ph; ++r) renderer.renderRow(r, preview.data() + renderer.rowBytes() * std::size_t(r));
    std::vector<double> times;
    std::size_t found = 0;
    for (int round = 0; round < benchsupport::rounds(15); ++round) {
      const auto begin = Clock::now();
      found = velmor::DocumentFinder::find(preview.data(), pw, ph, dpi).size();
      times.push_back(seconds(begin));
    }
    benchsupport::check(found == platen.documents().size(), "every document on the preview is found");
    for (double& t : times) t *= 1000;
    std::printf("  documents found on a %d x %d preview: %zu in %s ms (goal at most 30)\n", pw, ph, found,
                benchsupport::spreadOf(times, "%.1f").c_str());
  }
  return benchsupport::exitStatus();
}
