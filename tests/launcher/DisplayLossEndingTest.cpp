// The display-loss ending's steps are bounded: a step that returns is waited for, and one that
// never returns (a scanner library hung in its cancel) is left behind so that the ending goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "launcher/DisplayLossEnding.h"

namespace {

// What a hung step waits on; released once the test has seen the ending go on without it.
struct Hang {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  bool returned = false;
};

TEST(DisplayLossEndingSteps, AStepThatReturnsIsWaitedFor) {
  bool ran = false;
  EXPECT_TRUE(Zorvik_DisplayLossEnding::runWithin(std::chrono::seconds(60), [&ran] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(DisplayLossEndingSteps, AStepThatDoesNotReturnIsLeftBehind) {
  const auto hang = std::make_shared<Hang>();
  EXPECT_FALSE(Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(50), [hang] {
    std::unique_lock lock(hang->mutex);
    hang->changed.wait(lock, [&] { return hang->released; });
    hang->returned = true;
    hang->changed.notify_all();
  })) << "the ending waited for a step that does not return";
  // The step left behind is let go, and ends on its own.
  std::unique_lock lock(hang->mutex);
  EXPECT_FALSE(hang->returned);
  hang->released = true;
  hang->changed.notify_all();
  EXPECT_TRUE(hang->changed.wait_for(lock, std::chrono::seconds(60), [&] { return hang->returned; }));
}

}  // namespace
