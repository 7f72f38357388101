/*
 * Keeps one replaceable stop function and runs it under the mutex, so it must not call this line.
 */
#include "launcher/ScanStopLine.h"

void Zorvik_ScanStopLine::connect(std::function<void()> stop) {
  std::lock_guard lock(mMutex);
  mStop = std::move(stop);
}

void Zorvik_ScanStopLine::cut() {
  std::lock_guard lock(mMutex);
  mStop = nullptr;
}

bool Zorvik_ScanStopLine::stop() {
  std::lock_guard lock(mMutex);
  if (!mStop) return false;
  mStop();
  return true;
}
