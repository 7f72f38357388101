/*
 * Hands a device's rows to the caller while two threads stay ahead of it: one reads bands, the
 * other runs the pointwise work on them. Bands circle from spare_ through read_ and ready_ to
 * taking_ and back, so a slow caller leaves the reader without a spare band and it pauses. mutex_
 * guards the queues and end flags, and one condition variable wakes whichever side is waiting.
 */
#include "scanmodule/BandReader.h"

#include <algorithm>
#include <cstring>

#include "foundation/VectorState.h"

namespace velmor {

namespace {
constexpr int kBands = 4;
}

BandReader::BandReader(int rows, std::size_t rowBytes, int bandRows, int workerThreads, Read read, Work work)
    : rows_(rows),
      rowBytes_(rowBytes),
      bandRows_(std::max(1, bandRows)),
      readRow_(std::move(read)),
      work_(std::move(work)),
      workers_(workerThreads) {
  // One fewer than kBands because taking_ is the fourth; it starts without bytes, so it isn't put
  // among the spares before a real band has replaced it.
  for (int i = 0; i < kBands - 1; ++i) spare_.emplace_back();
}

BandReader::~BandReader() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a thread between testing its condition and going to sleep can't
    // miss the wake-up.
    stopping_ = true;
    stop_ = true;
  }
  changed_.notify_all();
  if (reading_.joinable()) reading_.join();
  if (working_.joinable()) working_.join();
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
    // Sized for a full band even when fewer rows remain, so a recycled band keeps its allocation.
    band.bytes.resize(static_cast<std::size_t>(bandRows_) * rowBytes_);
    band.first = next;
    band.held = 0;
    band.failed = false;
    while (band.held < count) {
      if (stop_) break;
      if (!readRow_(next + band.held, band.bytes.data() + static_cast<std::size_t>(band.held) * rowBytes_)) {
        band.failed = true;
        break;
      }
      ++band.held;
    }
    next += band.held;
    const bool failed = band.failed || stop_;
    {
      std::lock_guard lock(mutex_);
      // A failed band is passed on too: if row 70 fails in bands of 32, the band from 64 arrives
      // with held = 6, and the caller gets rows 64 to 69 before false.
      read_.push_back(std::move(band));
    }
    changed_.notify_all();
    if (failed) break;
  }
  {
    std::lock_guard lock(mutex_);
    readOver_ = true;
  }
  changed_.notify_all();
}

void BandReader::workOn() {
  for (;;) {
    Band band;
    {
      std::unique_lock lock(mutex_);
      // The reading thread always hands a band on or ends, so this wait ends.
      changed_.wait(lock, [this] { return stopping_ || !read_.empty() || readOver_; });
      // Bands still queued are worked off before readOver_ ends the loop; only stopping_ abandons
      // them.
      if (stopping_ || read_.empty()) break;
      band = std::move(read_.front());
      read_.pop_front();
    }
    workers_.run(band.held, [&](int first, int end) {
      for (int r = first; r < end; ++r) work_(band.bytes.data() + static_cast<std::size_t>(r) * rowBytes_);
    });
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(std::move(band));
    }
    changed_.notify_all();
  }
  {
    std::lock_guard lock(mutex_);
    over_ = true;
  }
  changed_.notify_all();
}

bool BandReader::row(int row, std::uint8_t* out) {
  // A thread stays joinable until the destructor joins it, so the pair starts only once, even
  // after both have run out.
  if (!reading_.joinable()) {
    // Threads inherit the starter's upper vector state: see fnd::VectorState.
    reading_ = std::thread([this] {
      fnd::VectorState::clearUpper();
      readAhead();
    });
    working_ = std::thread([this] {
      fnd::VectorState::clearUpper();
      workOn();
    });
  }
  while (row >= taking_.first + taking_.held) {
    if (taking_.failed) return false;
    std::unique_lock lock(mutex_);
    if (!taking_.bytes.empty()) {
      spare_.push_back(std::move(taking_));
      changed_.notify_all();
    }
    // The working thread always hands a band on or ends, so this wait ends.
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
