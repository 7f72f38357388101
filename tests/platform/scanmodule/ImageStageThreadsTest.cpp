// The image stage sharing colour matching and tone among threads a band of rows at a time: the
// same pixels as row by row, a cancel or a device failure mid-band ending the rows as before,
// and every thread gone with the stage.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RgbProfile.h"
#include "TestEnvironment.h"
#include "scanmodule/ColourMatch.h"
#include "scanmodule/HSLFilter.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/RowSource.h"
#include "scanmodule/RowWorkers.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ToneTables.h"
#include "scanrecord/ToneDic/ToneDic.h"

using velmor::ColourMode;
using velmor::ImageStage;
using velmor::RenderSpec;
using velmor::Scene;

// Named apart from the other stage tests, which share a build unit with these.
namespace stagethreads {
namespace {

RenderSpec area(ColourMode mode, int bits) {
  RenderSpec render;
  render.resolution = 50;
  render.x = 40;
  render.y = 60;
  render.width = 130;
  render.height = 61;  // bands of 7 rows: the last one short
  render.mode = mode;
  render.bitsPerSample = bits;
  return render;
}

std::shared_ptr<const velmor::ToneTables> tone(bool sixteen) {
  UserToneSetting s;
  UIM_Neutral_UserToneSetting(&s);
  s.Brightness[0] = 170;
  s.Contrast[0] = 150;
  return velmor::ToneTables::fromSetting(s, 1.0, sixteen);
}


// What one stage asks for, made afresh for each run.
struct StageCase {
  const char* name;
  ColourMode mode;
  int bits;
  bool tone, colour;
  int cyanRed, saturation;
  int rotation;
};

class StageThreadsBase : public ::testing::Test {
 protected:
  std::string folder = testenv::freshFolder("stage-threads").string();
  std::string in = testprofiles::writeRgbProfile(folder + "/in.icc", 1.0), out = testprofiles::writeRgbProfile(folder + "/out.icc", 2.2);
  Scene scene = Scene::platen(8.5, 11.7);

  std::unique_ptr<ImageStage> stage(const StageCase& s, std::unique_ptr<velmor::RowSource> device = nullptr) {
    const RenderSpec render = area(s.mode, s.bits);
    auto t = s.tone ? tone(s.bits == 16) : nullptr;
    auto hsl = s.cyanRed || s.saturation ? velmor::HSLFilter::open({s.cyanRed, 0, 0, s.saturation}) : nullptr;
    auto colour = s.colour ? velmor::ColourMatch::open(in, out, s.bits) : nullptr;
    const ImageStage::Orientation o{s.rotation, false};
    if (device)
      return std::make_unique<ImageStage>(std::move(device), render, t, o, 100.0, std::move(hsl), std::move(colour));
    return std::make_unique<ImageStage>(scene, render, t, o, 100.0, std::move(hsl), std::move(colour));
  }
};

// Rows until the first that fails; `ok` tells whether every row came.
std::vector<std::uint8_t> rowsOf(ImageStage& stage, bool* ok = nullptr) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> row(stage.rowBytes());
  bool whole = true;
  for (int r = 0; r < stage.rows() && whole; ++r) {
    whole = stage.produceRow(r, row.data());
    if (whole) all.insert(all.end(), row.begin(), row.end());
  }
  if (ok) *ok = whole;
  return all;
}

// The threads of this process now.
std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The same once a thread has come and gone: a sanitizer starts a thread of its own with the
// first thread the program starts, and keeps it. A joined thread can stay listed for a while
// after its join returns (longer on a busy machine), so the count is read once its own entry
// has gone (at most ten seconds).
std::size_t settledThreadCount() {
  pid_t tid = 0;
  std::thread([&tid] { tid = ::gettid(); }).join();
  const std::filesystem::path entry = "/proc/self/task/" + std::to_string(tid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::filesystem::exists(entry) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(std::filesystem::exists(entry)) << "a joined thread was still listed after 10 s";
  return threadCount();
}

// The count once it has come down to `expected`, or what it is after ten seconds: threads just
// joined leave the list a moment later, a long moment on a busy machine.
std::size_t threadCountComingTo(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::size_t n = threadCount();
  while (n != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    n = threadCount();
  }
  return n;
}

// A device's rows held in memory, failing from `failAt` on as a device that lost its connection.
class FailingRows final : public velmor::RowSource {
 public:
  FailingRows(std::vector<std::uint8_t> rows, const RenderSpec& page, int failAt)
      : rows_(std::move(rows)), page_(page), failAt_(failAt) {}
  const RenderSpec& renderSpec() const override { return page_; }
  bool readRow(int row, std::uint8_t* out) override {
    if (row >= failAt_) return false;
    std::memcpy(out, rows_.data() + rowBytes() * std::size_t(row), rowBytes());
    return true;
  }
  int error() const override { return 9; }

 private:
  std::vector<std::uint8_t> rows_;
  RenderSpec page_;
  int failAt_;
};

}  // namespace
}  // namespace stagethreads

using stagethreads::FailingRows;
using stagethreads::StageCase;
using stagethreads::rowsOf;
using stagethreads::settledThreadCount;
using stagethreads::threadCountComingTo;
using stagethreads::threadCount;

class ImageStageThreads : public stagethreads::StageThreadsBase {};

TEST_F(ImageStageThreads, BandsOverThreadsGiveTheSinglePixels) {
  const StageCase setups[] = {
      {"colour matching", ColourMode::Colour, 8, false, true, 0, 0, 0},
      {"tone", ColourMode::Colour, 8, true, false, 0, 0, 0},
      {"colour matching and tone", ColourMode::Colour, 8, true, true, 0, 0, 0},
      {"tone and a balance, folded", ColourMode::Colour, 8, true, false, 40, 0, 0},
      {"colour matching and saturation through the plug-in", ColourMode::Colour, 8, false, true, 0, -60, 0},
      {"16-bit colour matching and tone", ColourMode::Colour, 16, true, true, 0, 0, 0},
      {"grey tone", ColourMode::Grey, 8, true, false, 0, 0, 0},
      {"colour matching, tone and a quarter turn", ColourMode::Colour, 8, true, true, 0, 0, 1},
      {"tone and a half turn", ColourMode::Colour, 8, true, false, 0, 0, 2},
  };
  for (const StageCase& s : setups) {
    SCOPED_TRACE(s.name);
    auto single = stage(s);
    single->setWorkerThreads(0);
    const std::vector<std::uint8_t> expected = rowsOf(*single);
    ASSERT_EQ(expected.size(), single->rowBytes() * std::size_t(single->rows()));
    for (int threads : {1, 3}) {
      for (int bandRows : {7, 0}) {
        auto threaded = stage(s);
        threaded->setWorkerThreads(threads, bandRows);
        EXPECT_EQ(rowsOf(*threaded), expected) << threads << " threads, bands of " << bandRows;
      }
    }
  }
}

// A cancel while a quarter turn sets the rows aside, and a device failing mid-band: the rows end
// where they ended row by row, and no thread outlives the stage.
TEST_F(ImageStageThreads, ACancelOrAFailureMidBandEndsTheRows) {
  const std::size_t threadsBefore = settledThreadCount();
  const StageCase turned{"turned", ColourMode::Colour, 8, true, true, 0, 0, 1};
  {
    auto threaded = stage(turned);
    threaded->setWorkerThreads(3, 7);
    int asked = 0;
    threaded->setCancelCheck([&] { return ++asked > 10; });
    std::vector<std::uint8_t> row(threaded->rowBytes());
    EXPECT_FALSE(threaded->produceRow(0, row.data()));
    EXPECT_TRUE(threaded->cancelled());
    EXPECT_EQ(asked, 11);
  }
  EXPECT_EQ(threadCountComingTo(threadsBefore), threadsBefore);

  const StageCase plain{"plain", ColourMode::Colour, 8, true, true, 0, 0, 0};
  {
    // Left after three rows while the reader is bands ahead: the stage goes at once.
    auto left = stage(plain);
    left->setWorkerThreads(3, 7);
    std::vector<std::uint8_t> row(left->rowBytes());
    for (int r = 0; r < 3; ++r) ASSERT_TRUE(left->produceRow(r, row.data()));
  }
  EXPECT_EQ(threadCountComingTo(threadsBefore), threadsBefore);
  const RenderSpec render = stagethreads::area(plain.mode, plain.bits);
  const velmor::ImageRenderer device(scene, render);
  std::vector<std::uint8_t> raw(device.rowBytes() * std::size_t(device.rows()));
  for (int r = 0; r < device.rows(); ++r) device.renderRow(r, raw.data() + device.rowBytes() * std::size_t(r));
  for (int failAt : {0, 12, 14, device.rows() - 1}) {
    SCOPED_TRACE(failAt);
    auto single = stage(plain, std::make_unique<FailingRows>(raw, render, failAt));
    single->setWorkerThreads(0);
    bool singleWhole = true;
    const std::vector<std::uint8_t> expected = rowsOf(*single, &singleWhole);
    ASSERT_FALSE(singleWhole);
    ASSERT_EQ(expected.size(), single->rowBytes() * std::size_t(failAt));
    auto threaded = stage(plain, std::make_unique<FailingRows>(raw, render, failAt));
    threaded->setWorkerThreads(3, 7);
    bool whole = true;
    EXPECT_EQ(rowsOf(*threaded, &whole), expected);
    EXPECT_FALSE(whole);
    EXPECT_EQ(threaded->deviceError(), 9);
  }
  EXPECT_EQ(threadCountComingTo(threadsBefore), threadsBefore);
}

// A worker held up in its first run leaves the rows not yet begun to the caller, which does not
// wait for it to take a fixed share.
TEST(RowWorkers, AHeldUpWorkerLeavesTheRestToTheCaller) {
  velmor::RowWorkers workers(1);
  constexpr int kRows = 800;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> done{0}, byCaller{0};
  workers.run(kRows, [&](int first, int end) {
    const int rows = end - first;
    if (std::this_thread::get_id() != caller) {
      // Held until every other row is done (bounded: a failure shows as a share, not a hang).
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (done.load() < kRows - rows && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    } else {
      byCaller += rows;
    }
    done += rows;
  });
  EXPECT_EQ(done.load(), kRows);
  EXPECT_GE(byCaller.load(), kRows * 3 / 4);
}

// The worker threads: every row once, in runs, whatever the count; none left at the end.
TEST(RowWorkers, EveryRowOnceAndNoThreadLeft) {
  const std::size_t threadsBefore = settledThreadCount();
  {
    velmor::RowWorkers workers(3);
    EXPECT_EQ(threadCount(), threadsBefore + 3);
    for (int count : {0, 1, 2, 4, 5, 1000}) {
      std::vector<int> seen(static_cast<std::size_t>(count), 0);
      workers.run(count, [&](int first, int end) {
        for (int r = first; r < end; ++r) ++seen[static_cast<std::size_t>(r)];
      });
      EXPECT_EQ(seen, std::vector<int>(static_cast<std::size_t>(count), 1)) << count;
    }
  }
  EXPECT_EQ(threadCountComingTo(threadsBefore), threadsBefore);
}
