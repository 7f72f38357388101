#include "launcher/SaveWorkWatch.h"

#include <cstdlib>

#include "imageio/AtomicFile.h"
#include "imageio/RowReader.h"
#include "launcher/save/SaveModuleCore.h"

Zorvik_SaveWorkWatch::Zorvik_SaveWorkWatch(const SaveModuleCore& save)
    : mSave(save), mSeen(mark()), mLastMove(std::chrono::steady_clock::now()) {}

std::chrono::steady_clock::duration Zorvik_SaveWorkWatch::flushBound() {
  static const std::chrono::steady_clock::duration bound = [] {
    const char* asked = std::getenv("TRIVOLAN_FLUSH_BOUND_SECONDS");
    const long seconds = asked ? std::strtol(asked, nullptr, 10) : 0;
    return seconds > 0 ? std::chrono::steady_clock::duration(std::chrono::seconds(seconds))
                       : std::chrono::steady_clock::duration(kFlushBound);
  }();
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
