#include "scanmodule/BandReader.h"

#include <algorithm>
#include <cstring>

namespace velmor {

namespace {
constexpr int kBands = 3;
}

BandReader::BandReader(int rows, std::size_t rowBytes, int bandRows, int workerThreads, Read read, Work work)
    : rows_(rows),
      rowBytes_(rowBytes),
      bandRows_(std::max(1, bandRows)),
      read_(std::move(read)),
      work_(std::move(work)),
      workers_(workerThreads) {
  for (int i = 0; i < kBands - 1; ++i) spare_.emplace_back();
}

BandReader::~BandReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BandReader::readAhead() {
  int next = 0;
  while (next < rows_) {
    Band band;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !spare_.empty(); });
      if (stopping_) break;
      band = std::move(spare_.back());
      spare_.pop_back();
    }
    const int count = std::min(bandRows_, rows_ - next);
    band.bytes.resize(static_cast<std::size_t>(bandRows_) * rowBytes_);
    band.first = next;
    band.held = 0;
    band.failed = false;
    while (band.held < count) {
      if (stop_) break;
      if (!read_(next + band.held, band.bytes.data() + static_cast<std::size_t>(band.held) * rowBytes_)) {
        band.failed = true;
        break;
      }
      ++band.held;
    }
    workers_.run(band.held, [&](int first, int end) {
      for (int r = first; r < end; ++r) work_(band.bytes.data() + static_cast<std::size_t>(r) * rowBytes_);
    });
    next += band.held;
    const bool failed = band.failed;
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(std::move(band));
    }
    changed_.notify_all();
    if (failed) break;
  }
  {
    std::lock_guard lock(mutex_);
    over_ = true;
  }
  changed_.notify_all();
}

bool BandReader::row(int row, std::uint8_t* out) {
  if (!thread_.joinable()) thread_ = std::thread([this] { readAhead(); });
  while (row >= taking_.first + taking_.held) {
    if (taking_.failed) return false;
    std::unique_lock lock(mutex_);
    if (!taking_.bytes.empty()) {
      spare_.push_back(std::move(taking_));
      changed_.notify_all();
    }
    // The reader always hands a band on or ends, so this wait ends.
    changed_.wait(lock, [this] { return !ready_.empty() || over_; });
    if (ready_.empty()) return false;
    taking_ = std::move(ready_.front());
    ready_.pop_front();
  }
  if (row < taking_.first) return false;  // rows are asked for in order
  std::memcpy(out, taking_.bytes.data() + static_cast<std::size_t>(row - taking_.first) * rowBytes_, rowBytes_);
  return true;
}

}  // namespace velmor
