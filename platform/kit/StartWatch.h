#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kit {

// Watches the calling thread while it does one step that may wait without bound (the toolkit's
// start and its connection to the display), from a thread of its own, for as long as the object
// lives. Every few milliseconds it calls `whileWaiting` (which may end the process). When the
// watched thread has used no processor time for `bound` (it waits: a step that works, however
// slowly on a loaded machine, keeps using the processor), it calls `still` with how long it has
// stood still so far and the watched thread's id, and again after each further `bound` it
// stands still; `still` may end the process, or ask what holds it and let it wait on. The
// watching thread ends with the object.
class StartWatch {
 public:
  using Still = std::function<void(std::chrono::steady_clock::duration stillFor, pid_t watched)>;
  StartWatch(std::chrono::steady_clock::duration bound, std::function<void()> whileWaiting, Still still);
  ~StartWatch();
  StartWatch(const StartWatch&) = delete;
  StartWatch& operator=(const StartWatch&) = delete;

 private:
  void watch(clockid_t clock);

  const std::chrono::steady_clock::duration mBound;
  const std::function<void()> mWhileWaiting;
  const Still mStill;
  const pid_t mWatched;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mDone = false;
  std::thread mThread;
};

}  // namespace kit
