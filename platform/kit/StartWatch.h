#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kit {

// Watches the calling thread while it does one step that may wait without bound (the toolkit's
// start and its connection to the display), from a thread of its own, for as long as the object
// lives. Every few milliseconds it calls `whileWaiting` (which may end the process); when the
// watched thread has used no processor time for `bound` (it waits: a step that works, however
// slowly on a loaded machine, keeps using the processor), it calls `held` once, which must end
// the process. The watching thread ends with the object.
class StartWatch {
 public:
  StartWatch(std::chrono::steady_clock::duration bound, std::function<void()> whileWaiting,
             std::function<void()> held);
  ~StartWatch();
  StartWatch(const StartWatch&) = delete;
  StartWatch& operator=(const StartWatch&) = delete;

 private:
  void watch(clockid_t clock);

  const std::chrono::steady_clock::duration mBound;
  const std::function<void()> mWhileWaiting;
  const std::function<void()> mHeld;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mDone = false;
  std::thread mThread;
};

}  // namespace kit
