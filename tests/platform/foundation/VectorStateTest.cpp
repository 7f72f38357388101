#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "foundation/ConditionLock.h"
#include "foundation/Thread.h"
#include "foundation/VectorState.h"

namespace fnd {
namespace {

// Leaves the upper half of ymm3 holding ones, as a library's wide code returning without
// clearing it does. Plain assembly: a compiler clears the state itself after its own wide code.
void makeUpperDirty() {
#if defined(__x86_64__)
  alignas(32) static const unsigned kOnes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  asm volatile("vmovdqu %0, %%ymm3" : : "m"(kOnes) : "xmm3");
#endif
}

// Whether the processor says if the state is dirty (it has AVX and the in-use query).
bool reportsState() { return VectorState::upperDirty().has_value(); }
constexpr const char* kNoReport = "the processor does not report its upper vector state";

TEST(VectorState, ClearUpperCleansTheCallingThread) {
  if (!reportsState()) GTEST_SKIP() << kNoReport;
  makeUpperDirty();
  ASSERT_EQ(VectorState::upperDirty(), std::optional<bool>(true));
  VectorState::clearUpper();
  EXPECT_EQ(VectorState::upperDirty(), std::optional<bool>(false));
}

TEST(VectorState, ClearUpperIsHarmlessOnACleanThread) {
  VectorState::clearUpper();
  VectorState::clearUpper();
  EXPECT_NE(VectorState::upperDirty(), std::optional<bool>(true));
}

// A thread inherits the vector state of the thread that starts it: a worker started from a
// dirty thread must still begin its body clean.
TEST(VectorState, ADetachedThreadStartsCleanFromADirtyStarter) {
  if (!reportsState()) GTEST_SKIP() << kNoReport;
  auto done = std::make_shared<ConditionLock>(0);
  auto seen = std::make_shared<std::optional<bool>>();
  makeUpperDirty();
  ASSERT_TRUE(Thread::detach([done, seen] {
    *seen = VectorState::upperDirty();
    done->lock();
    done->unlockWithCondition(1);
  }));
  ASSERT_TRUE(done->lockWhenCondition(1, 20.0));
  done->unlock();
  VectorState::clearUpper();
  EXPECT_EQ(*seen, std::optional<bool>(false));
}

}  // namespace
}  // namespace fnd
