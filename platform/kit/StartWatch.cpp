#include "kit/StartWatch.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>
#include <utility>

namespace kit {

namespace {
// The watched thread's processor time, in nanoseconds: it stands still only while that thread
// waits.
std::int64_t processorTime(clockid_t clock) {
  timespec at{};
  if (::clock_gettime(clock, &at) != 0) return -1;
  return std::int64_t(at.tv_sec) * 1000000000 + at.tv_nsec;
}
}  // namespace

StartWatch::StartWatch(std::chrono::steady_clock::duration bound, std::function<void()> whileWaiting, Still still)
    : mBound(bound),
      mWhileWaiting(std::move(whileWaiting)),
      mStill(std::move(still)),
      mWatched(pid_t(::syscall(SYS_gettid))) {
  clockid_t clock{};
  if (::pthread_getcpuclockid(::pthread_self(), &clock) != 0) return;
  try {
    mThread = std::thread([this, clock] { watch(clock); });
  } catch (const std::system_error&) {
    // No thread to be had: the step goes unwatched.
  }
}

StartWatch::~StartWatch() {
  {
    std::lock_guard lock(mMutex);
    mDone = true;
  }
  mWake.notify_all();
  if (mThread.joinable()) mThread.join();
}

void StartWatch::watch(clockid_t clock) {
  std::int64_t used = processorTime(clock);
  // Since when the thread stands still, and when `still` is next due.
  auto since = std::chrono::steady_clock::now();
  auto due = since + mBound;
  std::unique_lock lock(mMutex);
  while (!mDone) {
    mWake.wait_for(lock, std::chrono::milliseconds(10));
    if (mDone) break;
    lock.unlock();
    if (mWhileWaiting) mWhileWaiting();
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t usedNow = processorTime(clock);
    if (usedNow != used) {
      used = usedNow;
      since = now;
      due = now + mBound;
    } else if (now >= due && mStill) {
      // What `still` asks may take a while: the next call a bound after it came back.
      mStill(now - since, mWatched);
      due = std::chrono::steady_clock::now() + mBound;
    }
    lock.lock();
  }
}

}  // namespace kit
