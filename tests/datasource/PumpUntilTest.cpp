#include <gtest/gtest.h>

#include "Doubles.h"
#include "foundation/RunLoop.h"

namespace {

using dstest::pumpUntil;

// The waits of these tests judge a condition that a worker may change again at once (a pending
// count back to 1 as the worker queues its next request): a wait that saw it hold succeeded.
TEST(PumpUntil, AConditionThatHeldOnceIsASuccessEvenWhenItNoLongerHolds) {
  int checks = 0;
  EXPECT_TRUE(pumpUntil([&] { return ++checks == 1; }));
  EXPECT_EQ(checks, 1);
  checks = 0;
  EXPECT_TRUE(pumpUntil([&] { return ++checks == 3; }));
  EXPECT_EQ(checks, 3);
}

TEST(PumpUntil, TurnsTheRunLoopUntilTheConditionHoldsAndGivesUpAfterItsRounds) {
  bool ran = false;
  fnd::RunLoop::performOnMainThread([&] { ran = true; });
  EXPECT_TRUE(pumpUntil([&] { return ran; }));
  int checks = 0;
  EXPECT_FALSE(pumpUntil([&] { return ++checks < 0; }, 3));
  EXPECT_EQ(checks, 4);  // before each of the three rounds and after the last
}

}  // namespace
