#include "scanmodule/QuarterTurn.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace velmor {

namespace {

// The tile in memory: about 2 MiB of rows, which OpenCV's transpose turns with the rows it reads
// still in the processor's cache.
constexpr std::size_t kMemoryTileBytes = std::size_t(2) << 20;

// `rows` x `columns` pixels of `bytes` each at `from` (rows `fromStep` apart) into `to`, turned:
// `columns` runs of `rows` pixels, `toStep` apart.
void transpose(const std::uint8_t* from, std::size_t fromStep, int rows, int columns, std::uint8_t* to,
               std::size_t toStep, std::size_t bytes) {
  // OpenCV turns pixels of these sizes (grey and colour, 8 and 16 bits); others one at a time.
  if (bytes == 1 || bytes == 2 || bytes == 3 || bytes == 4 || bytes == 6 || bytes == 8) {
    const int type = CV_8UC(static_cast<int>(bytes));
    const cv::Mat source(rows, columns, type, const_cast<std::uint8_t*>(from), fromStep);
    cv::Mat target(columns, rows, type, to, toStep);
    cv::transpose(source, target);
    return;
  }
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r)
      std::memcpy(to + static_cast<std::size_t>(c) * toStep + static_cast<std::size_t>(r) * bytes,
                  from + static_cast<std::size_t>(r) * fromStep + static_cast<std::size_t>(c) * bytes, bytes);
}

}  // namespace

QuarterTurn::QuarterTurn(int width, int height, std::size_t pixelBytes, std::size_t bandBytes)
    : QuarterTurn(width, height, pixelBytes, false, Options{bandBytes, 0, 0, std::string()}) {}

QuarterTurn::QuarterTurn(int width, int height, std::size_t pixelBytes, bool reversed, const Options& options)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixelBytes_(pixelBytes), reversed_(reversed) {
  const std::size_t row = static_cast<std::size_t>(width_) * pixelBytes_;
  const std::size_t column = static_cast<std::size_t>(height_) * pixelBytes_;
  const std::size_t image = row * static_cast<std::size_t>(height_);
  if (image <= options.memoryBudget) {
    tileRows_ = static_cast<int>(std::clamp<std::size_t>(kMemoryTileBytes / row, 1, static_cast<std::size_t>(height_)));
    memory_ = TurnMemory::take(image + row * static_cast<std::size_t>(tileRows_));
    if (memory_) {
      tile_ = memory_->data() + image;
      return;
    }
  }
  // Over the budget, or no memory to be had: the file.
  tileRows_ = static_cast<int>(std::clamp<std::size_t>(options.bandBytes / row, 1, static_cast<std::size_t>(height_)));
  bandColumns_ = static_cast<int>(std::clamp<std::size_t>(options.bandBytes / column, 1, static_cast<std::size_t>(width_)));
  if (options.workerThreads > 0) workers_ = std::make_unique<RowWorkers>(options.workerThreads);
  file_ = std::make_unique<RowSpill>(row, options.spillFolder);
  ok_ = file_->ok();
  tileBuffer_.resize(row * static_cast<std::size_t>(tileRows_));
  tile_ = tileBuffer_.data();
}

std::uint8_t* QuarterTurn::nextRow() {
  if (!ok_ || rowsAdded_ >= height_) return nullptr;
  const int slot = reversed_ ? tileRows_ - 1 - rowsInTile_ : rowsInTile_;
  return tile_ + static_cast<std::size_t>(slot) * static_cast<std::size_t>(width_) * pixelBytes_;
}

bool QuarterTurn::rowDone() {
  if (!ok_ || rowsAdded_ >= height_) return ok_ = false;
  ++rowsAdded_;
  if (++rowsInTile_ == tileRows_ || rowsAdded_ == height_) return flushTile();
  return true;
}

bool QuarterTurn::add(const std::uint8_t* row) {
  std::uint8_t* to = nextRow();
  if (!to) return ok_ = false;
  std::memcpy(to, row, static_cast<std::size_t>(width_) * pixelBytes_);
  return rowDone();
}

bool QuarterTurn::flushTile() {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * pixelBytes_;
  const int rows = rowsInTile_;
  const int top = rowsAdded_ - rows;
  // The tile's rows, in the order they lie down a column (reversed: the last row first).
  const std::uint8_t* first = tile_ + static_cast<std::size_t>(reversed_ ? tileRows_ - rows : 0) * rowBytes;
  rowsInTile_ = 0;
  if (memory_) {
    const std::size_t column = static_cast<std::size_t>(height_) * pixelBytes_;
    transpose(first, rowBytes, rows, width_, memory_->data() + static_cast<std::size_t>(placeOf(top, rows)) * pixelBytes_,
              column, pixelBytes_);
    return true;
  }
  for (int left = 0; left < width_; left += bandColumns_) {
    const int columns = std::min(bandColumns_, width_ - left);
    const std::size_t run = static_cast<std::size_t>(rows) * pixelBytes_;
    chunk_.resize(static_cast<std::size_t>(columns) * run);
    transpose(first + static_cast<std::size_t>(left) * pixelBytes_, rowBytes, rows, columns, chunk_.data(), run, pixelBytes_);
    if (!file_->appendBytes(chunk_.data(), chunk_.size())) return ok_ = false;
  }
  return true;
}

bool QuarterTurn::loadBand(int band) {
  const int first = band * bandColumns_;
  const int columns = std::min(bandColumns_, width_ - first);
  const std::size_t column = static_cast<std::size_t>(height_) * pixelBytes_;
  band_.resize(column * static_cast<std::size_t>(columns));
  if (!file_->flush()) return ok_ = false;
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * pixelBytes_;
  const int tiles = (height_ + tileRows_ - 1) / tileRows_;
  std::atomic<bool> failed{false};
  // Each tile's part of the band is one run in the file, its columns one after another: read
  // straight into the band's columns, the tiles shared out among the threads.
  auto load = [&](int firstTile, int endTile) {
    std::vector<iovec> pieces(static_cast<std::size_t>(columns));
    for (int t = firstTile; t < endTile && !failed; ++t) {
      const int top = t * tileRows_;
      const int rows = std::min(tileRows_, height_ - top);
      // A tile's bands lie in order after the whole tiles before it.
      const std::uint64_t at = static_cast<std::uint64_t>(top) * rowBytes +
                               static_cast<std::uint64_t>(first) * static_cast<std::uint64_t>(rows) * pixelBytes_;
      const std::size_t run = static_cast<std::size_t>(rows) * pixelBytes_;
      const std::size_t place = static_cast<std::size_t>(placeOf(top, rows)) * pixelBytes_;
      for (int c = 0; c < columns; ++c)
        pieces[static_cast<std::size_t>(c)] = {band_.data() + static_cast<std::size_t>(c) * column + place, run};
      if (!file_->readPieces(at, pieces.data(), columns)) failed = true;
    }
  };
  if (workers_)
    workers_->run(tiles, load);
  else
    load(0, tiles);
  if (failed) return ok_ = false;
  loadedBand_ = band;
  return true;
}

bool QuarterTurn::column(int column, std::uint8_t* out) {
  if (!ok_ || rowsAdded_ != height_ || column < 0 || column >= width_) return false;
  const std::size_t bytes = static_cast<std::size_t>(height_) * pixelBytes_;
  if (memory_) {
    std::memcpy(out, memory_->data() + static_cast<std::size_t>(column) * bytes, bytes);
    return true;
  }
  const int band = column / bandColumns_;
  if (band != loadedBand_ && !loadBand(band)) return false;
  std::memcpy(out, band_.data() + static_cast<std::size_t>(column - band * bandColumns_) * bytes, bytes);
  return true;
}

}  // namespace velmor
