#include "scanmodule/QuarterTurn.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace velmor {

namespace {

// Copies `count` pixels of `bytes` each from `from` (pixels `step` apart) to `to` (adjacent).
void gather(const std::uint8_t* from, std::size_t step, std::uint8_t* to, int count, std::size_t bytes) {
  switch (bytes) {
    case 1:
      for (int i = 0; i < count; ++i, from += step) *to++ = *from;
      return;
    case 3:
      for (int i = 0; i < count; ++i, from += step, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
      return;
    default:
      for (int i = 0; i < count; ++i, from += step, to += bytes) std::memcpy(to, from, bytes);
  }
}

}  // namespace

QuarterTurn::QuarterTurn(int width, int height, std::size_t pixelBytes, std::size_t bandBytes, int workerThreads)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixelBytes_(pixelBytes) {
  if (workerThreads > 0) workers_ = std::make_unique<RowWorkers>(workerThreads);
  const std::size_t row = static_cast<std::size_t>(width_) * pixelBytes_;
  const std::size_t column = static_cast<std::size_t>(height_) * pixelBytes_;
  tileRows_ = static_cast<int>(std::clamp<std::size_t>(bandBytes / row, 1, static_cast<std::size_t>(height_)));
  bandColumns_ = static_cast<int>(std::clamp<std::size_t>(bandBytes / column, 1, static_cast<std::size_t>(width_)));
  file_ = std::make_unique<RowSpill>(row);
  ok_ = file_->ok();
  tile_.resize(row * static_cast<std::size_t>(tileRows_));
}

bool QuarterTurn::add(const std::uint8_t* row) {
  if (!ok_ || rowsAdded_ >= height_) return ok_ = false;
  const std::size_t bytes = static_cast<std::size_t>(width_) * pixelBytes_;
  std::memcpy(tile_.data() + static_cast<std::size_t>(rowsInTile_) * bytes, row, bytes);
  ++rowsAdded_;
  if (++rowsInTile_ == tileRows_ || rowsAdded_ == height_) return flushTile();
  return true;
}

bool QuarterTurn::flushTile() {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * pixelBytes_;
  for (int first = 0; first < width_; first += bandColumns_) {
    const int columns = std::min(bandColumns_, width_ - first);
    chunk_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rowsInTile_) * pixelBytes_);
    std::uint8_t* to = chunk_.data();
    for (int c = 0; c < columns; ++c, to += static_cast<std::size_t>(rowsInTile_) * pixelBytes_)
      gather(tile_.data() + static_cast<std::size_t>(first + c) * pixelBytes_, rowBytes, to, rowsInTile_, pixelBytes_);
    if (!file_->appendBytes(chunk_.data(), chunk_.size())) return ok_ = false;
  }
  rowsInTile_ = 0;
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
      for (int c = 0; c < columns; ++c)
        pieces[static_cast<std::size_t>(c)] = {
            band_.data() + static_cast<std::size_t>(c) * column + static_cast<std::size_t>(top) * pixelBytes_, run};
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
  const int band = column / bandColumns_;
  if (band != loadedBand_ && !loadBand(band)) return false;
  const std::size_t bytes = static_cast<std::size_t>(height_) * pixelBytes_;
  std::memcpy(out, band_.data() + static_cast<std::size_t>(column - band * bandColumns_) * bytes, bytes);
  return true;
}

}  // namespace velmor
