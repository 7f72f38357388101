// A writer's file calls run on a thread of their own: a call that comes back answers for itself;
// one held (a file system that stopped answering) is given up from another thread, its caller's
// wait ending at once with the aborted error, and the next call runs on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "launcher/save/CMError.h"
#include "launcher/save/HeldFileCall.h"
#include "launcher/save/SMCodes.h"

namespace {

// A call held until the test lets it go.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
  void enter() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  void waitEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  void letGo() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(HeldFileCall, ACallThatComesBackAnswersForItselfOnAnotherThread) {
  HeldFileCall calls;
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ranOn;
  EXPECT_EQ(calls.Run([&] {
    ranOn = std::this_thread::get_id();
    return CMResult(CM_ERR_DISK_FULL);
  }),
            CM_ERR_DISK_FULL);
  EXPECT_NE(ranOn, caller);
  EXPECT_EQ(calls.Run([] { return CMResult(CM_OK); }), CM_OK);
  // Nothing under way: nothing to give up.
  EXPECT_FALSE(calls.Leave());
  EXPECT_FALSE(calls.Left());
}

TEST(HeldFileCall, AHeldCallIsGivenUpAndTheNextRunsOnAThreadOfItsOwn) {
  HeldFileCall calls;
  // The held call's own: it outlives this test once let go.
  const auto gate = std::make_shared<Gate>();
  const auto heldCameBack = std::make_shared<std::atomic<bool>>(false);
  std::thread giver([&calls, gate] {
    gate->waitEntered();
    EXPECT_TRUE(calls.Leave());
  });
  EXPECT_EQ(calls.Run([gate, heldCameBack] {
    gate->enter();
    *heldCameBack = true;
    return CMResult(CM_OK);
  }),
            SM_ERR_ABORTED);
  giver.join();
  EXPECT_TRUE(calls.Left());
  EXPECT_FALSE(heldCameBack->load());
  // The held thread is still in its call: the next one is not queued behind it.
  EXPECT_EQ(calls.Run([] { return CMResult(CM_ERR_DISK_FULL); }), CM_ERR_DISK_FULL);
  EXPECT_TRUE(calls.Left());
  // Let go, the held call ends on its own thread; nothing waits for it any more.
  gate->letGo();
}

}  // namespace
