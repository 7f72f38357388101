/*
 * Splits a count of rows into contiguous pieces and lets the caller and waiting threads claim them
 * from a shared atomic counter. run() publishes a band under the mutex and wakes loop(), and both
 * sides drain it through takePieces(). There is one set of band fields, so calls to run() must not
 * overlap or nest.
 */
#include "scanmodule/RowWorkers.h"

#include <algorithm>

#include "foundation/Thread.h"
#include "foundation/VectorState.h"

namespace velmor {

namespace {

// Run `part` of `parts` over rows 0 .. count - 1.
void runPart(const std::function<void(int, int)>& work, int count, int part, int parts) {
  // Neighbouring parts share a bound, so no row is lost or doubled: 10 rows in 4 parts give 0-2,
  // 2-5, 5-7, 7-10, ends excluded. The product is 64-bit so it cannot overflow int.
  const long long first = static_cast<long long>(count) * part / parts;
  const long long end = static_cast<long long>(count) * (part + 1) / parts;
  if (end > first) work(static_cast<int>(first), static_cast<int>(end));
}

}  // namespace

RowWorkers::RowWorkers(int threads) {
  threads_.reserve(static_cast<std::size_t>(std::max(0, threads)));
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this] {
      // Threads inherit the starter's upper vector state: see fnd::VectorState.
      fnd::VectorState::clearUpper();
      loop();
    });
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  start_.notify_all();
  for (std::thread& t : threads_) t.join();
}

int RowWorkers::machineThreads() {
  return std::clamp(fnd::Thread::usableProcessors() - 1, 0, 7);
}

void RowWorkers::run(int count, const std::function<void(int, int)>& work) {
  if (count <= 0) return;
  const int parts = std::min(count, threads() + 1);
  if (parts == 1) {
    work(0, count);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    work_ = &work;
    count_ = count;
    pieces_ = std::min(count, parts * kPiecesPerThread);
    nextPiece_.store(0, std::memory_order_relaxed);
    // Every thread must check in, even one that finds no piece left; otherwise a late waker could
    // use a dead `work` or claim pieces of the next band.
    busy_ = threads();
    ++band_;
  }
  start_.notify_all();
  takePieces(work, count, pieces_);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  work_ = nullptr;
}

void RowWorkers::takePieces(const std::function<void(int, int)>& work, int count, int pieces) {
  for (;;) {
    const int piece = nextPiece_.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces) return;
    runPart(work, count, piece, pieces);
  }
}

void RowWorkers::loop() {
  unsigned long long seen = 0;
  for (;;) {
    const std::function<void(int, int)>* work;
    int count, pieces;
    {
      std::unique_lock lock(mutex_);
      // Comparing band numbers catches a band published before this thread began waiting.
      start_.wait(lock, [&] { return ending_ || band_ != seen; });
      if (ending_) return;
      seen = band_;
      work = work_;
      count = count_;
      pieces = pieces_;
    }
    takePieces(*work, count, pieces);
    std::lock_guard lock(mutex_);
    if (--busy_ == 0) done_.notify_all();
  }
}

}  // namespace velmor
