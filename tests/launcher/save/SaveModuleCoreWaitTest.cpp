#include <gtest/gtest.h>

#include "SaveModuleCoreDriver.h"

using namespace savecoretest;

namespace {

// A clock on which waits pass at once: the 180000 ms wait for a worker runs out immediately.
class RushingClock final : public CMClock {
 public:
  std::uint64_t NowMs() override { return now.load(); }
  void Sleep(std::uint32_t ms) override {
    now += ms;
    std::this_thread::yield();
  }
  void WaitCond(CMCond*, CMMutex*, std::uint32_t ms) override { now += ms; }
  std::atomic<std::uint64_t> now{0};
};

TEST(SaveModuleCore, AWaitForTheWorkersEndsWhenTheLastFinishesAndFindsNoneRunning) {
  std::atomic<bool> release{false};
  std::atomic<bool> inPass{false};
  Driver d("wait-workers");
  d.core.SetFilePasses(
      [&](ImageToImageXform&, const ISM_XFORM_INFO*, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO*) {
        inPass = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return CopyingPasses::copy(image);
      },
      [&](ImageToImageXform&, const ISM_XFORM_INFO*, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO*) {
        return CopyingPasses::copy(image);
      });
  Scan scan(6, 6, 8);
  ASSERT_EQ(d.transfer(scan, d.saveFolder / "waited.jpg"), CM_OK);
  while (!inPass) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A worker is in its pass: a wait that may not wait finds it running.
  EXPECT_FALSE(d.core.WaitForRunningWorkers(0));
  EXPECT_GE(d.core.GetRunningWorkerCount(), 1u);
  release = true;
  // Woken by the last worker's end, the wait finds no worker running, whether or not its thread
  // has gone yet.
  ASSERT_TRUE(d.core.WaitForRunningWorkers(SaveModuleCore::kWorkerWaitMs));
  EXPECT_EQ(d.core.GetRunningWorkerCount(), 0u);
  EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  EXPECT_TRUE(std::filesystem::exists(d.saveFolder / "waited.jpg"));
}

TEST(SaveModuleCore, TerminateWaitsForEveryWorkerAndGivesUpOnAStuckOneWithoutFreeingItsData) {
  std::atomic<bool> release{false};
  std::atomic<bool> inPass{false};
  std::atomic<int> passesDone{0};
  {
    Driver d("terminate");
    d.core.SetFilePasses(
        [&](ImageToImageXform&, const ISM_XFORM_INFO*, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO*) {
          inPass = true;
          while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ++passesDone;
          return CopyingPasses::copy(image);
        },
        [&](ImageToImageXform&, const ISM_XFORM_INFO*, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO*) {
          return CopyingPasses::copy(image);
        });
    Scan scan(6, 6, 8);
    ASSERT_EQ(d.transfer(scan, d.saveFolder / "stuck.jpg"), CM_OK);
    while (!inPass) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The transfer's own worker may still be on its way out; only the stuck pass may remain
    // when the rushing clock makes every wait give up at once.
    for (int i = 0; i < 10000 && d.core.GetRunningWorkerCount() > 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(d.core.GetRunningWorkerCount(), 1u);
    RushingClock clock;
    CMClock* previous = CM_SetClock(&clock);
    EXPECT_EQ(d.core.Terminate(), SM_ERR_WORKER_TIMEOUT);
    EXPECT_GE(clock.now.load(), SaveModuleCore::kWorkerWaitMs);
    CM_SetClock(previous);
    EXPECT_EQ(d.core.GetRunningWorkerCount(), 1u);
    release = true;
    // The destructor waits for the worker it gave up on before anything goes.
  }
  EXPECT_EQ(passesDone.load(), 1);
}

}  // namespace
