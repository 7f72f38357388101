#include "launcher/SaveWorkWatch.h"

#include <atomic>
#include <mutex>

#include "imageio/AtomicFile.h"
#include "imageio/RowReader.h"
#include "launcher/EnvironmentBound.h"
#include "launcher/save/SaveModuleCore.h"

namespace {

// When the work last moved, as every watch of the process has seen it: the mark of the last look
// and when it changed.
struct LastMove {
  std::mutex mutex;
  bool seen = false;
  std::uint64_t mark = 0;
  std::chrono::steady_clock::time_point at;
};
LastMove& lastMove() {
  static LastMove record;
  return record;
}

}  // namespace

Zorvik_SaveWorkWatch::Zorvik_SaveWorkWatch(const SaveModuleCore& save) : mSave(save), mSeen(mark()) {
  // Read here, on the thread that makes the watch, not on the one that asks it; again at every
  // watch, so that a bound shortened for one run of a process is not every later run's.
  readFlushBound();
  lastMoveWith(mSeen, std::chrono::steady_clock::now());
}

std::chrono::steady_clock::time_point Zorvik_SaveWorkWatch::lastMoveWith(std::uint64_t mark,
                                                                          std::chrono::steady_clock::time_point at) {
  LastMove& record = lastMove();
  std::lock_guard lock(record.mutex);
  if (!record.seen || record.mark != mark) {
    record.seen = true;
    record.mark = mark;
    record.at = at;
  }
  return record.at;
}

std::atomic<std::chrono::steady_clock::rep>& Zorvik_SaveWorkWatch::boundRecord() {
  // Below 0 until first read.
  static std::atomic<std::chrono::steady_clock::rep> record{-1};
  return record;
}

std::chrono::steady_clock::duration Zorvik_SaveWorkWatch::readFlushBound() {
  const std::chrono::steady_clock::duration bound = boundFromEnvironment("TRIVOLAN_FLUSH_BOUND_SECONDS", kFlushBound);
  boundRecord().store(bound.count());
  return bound;
}

std::chrono::steady_clock::duration Zorvik_SaveWorkWatch::flushBound() {
  const std::chrono::steady_clock::rep kept = boundRecord().load();
  return kept < 0 ? readFlushBound() : std::chrono::steady_clock::duration(kept);
}

std::uint64_t Zorvik_SaveWorkWatch::markOf(const SaveModuleCore& save) {
  return imageio::unfinishedFilesProgress() + imageio::RowReader::rowsReadInProcess() + save.GetFinishedImgCount() +
         save.GetLinesWritten();
}

std::uint64_t Zorvik_SaveWorkWatch::mark() const { return markOf(mSave); }

bool Zorvik_SaveWorkWatch::moved() {
  const std::uint64_t now = mark();
  const auto at = std::chrono::steady_clock::now();
  const auto last = lastMoveWith(now, at);
  if (now != mSeen) {
    mSeen = now;
    return true;
  }
  return imageio::flushUnderWay() && at - last < flushBound();
}

void Zorvik_SaveWorkWatch::placedForTheWriters(const SaveModuleCore& save) {
  const std::uint64_t now = markOf(save);
  LastMove& record = lastMove();
  std::lock_guard lock(record.mutex);
  if (record.seen && std::chrono::steady_clock::now() - record.at >= flushBound()) record.mark = now;
}

bool Zorvik_SaveWorkWatch::flushStuck() const {
  const auto at = std::chrono::steady_clock::now();
  return imageio::flushUnderWay() && at - lastMoveWith(mark(), at) >= flushBound();
}

bool Zorvik_SaveWorkWatch::stalled() const {
  const auto at = std::chrono::steady_clock::now();
  return at - lastMoveWith(mark(), at) >= flushBound();
}

Zorvik_SaveWorkWatch::Wait Zorvik_SaveWorkWatch::waitWhileSaveMoves(const std::function<bool()>& done,
                                                                   const std::function<void()>& waitOnce) {
  for (;;) {
    if (done()) return Wait::Done;
    moved();
    // A flush held (flushStuck) is one way of standing still.
    if (stalled()) return Wait::Stalled;
    if (waitOnce) waitOnce();
  }
}
