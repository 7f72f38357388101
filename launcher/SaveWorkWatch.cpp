#include "launcher/SaveWorkWatch.h"

#include "imageio/AtomicFile.h"
#include "imageio/RowReader.h"
#include "launcher/EnvironmentBound.h"
#include "launcher/save/SaveModuleCore.h"

Zorvik_SaveWorkWatch::Zorvik_SaveWorkWatch(const SaveModuleCore& save)
    : mSave(save), mSeen(mark()), mLastMove(std::chrono::steady_clock::now()) {
  // Read here, on the thread that makes the watch, not on the one that asks it.
  flushBound();
}

std::chrono::steady_clock::duration Zorvik_SaveWorkWatch::flushBound() {
  static const std::chrono::steady_clock::duration bound =
      boundFromEnvironment("TRIVOLAN_FLUSH_BOUND_SECONDS", kFlushBound);
  return bound;
}

std::uint64_t Zorvik_SaveWorkWatch::mark() const {
  return imageio::unfinishedFilesProgress() + imageio::RowReader::rowsReadInProcess() + mSave.GetFinishedImgCount() +
         mSave.GetLinesWritten();
}

bool Zorvik_SaveWorkWatch::moved() {
  const std::uint64_t now = mark();
  const auto at = std::chrono::steady_clock::now();
  if (now != mSeen) {
    mSeen = now;
    mLastMove = at;
    return true;
  }
  return imageio::flushUnderWay() && at - mLastMove < flushBound();
}

bool Zorvik_SaveWorkWatch::flushStuck() const {
  return imageio::flushUnderWay() && std::chrono::steady_clock::now() - mLastMove >= flushBound();
}
