// Each flush of a run's pictures held in turn far past the flush bound (shortened to 5 s): the
// flushes of a clean run are counted, then each run holds one of them, the first to the last,
// until the run has ended. Every picture is saved (the held one put on its name at the bound), the
// status is 0, the run ends with the flush still held, and once that flush comes back its writer
// keeps the placing: nothing hidden is left behind. The program is this test binary run again
// with the helper below, which runs the request as the program's main does.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProcessSupport.h"
#include "TestFiles.h"
#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"
#include "kit/Application.h"
#include "launcher/SignalEnding.h"

namespace launchertest {
namespace {

// The picture's format for the helper ("SaveFileFormat"), and which flush of the pictures it
// holds (counted from 1; 0: none).
constexpr const char* kHeldFormat = "TRIVOLAN_FLUSH_HELD_FORMAT";
constexpr const char* kHeldAt = "TRIVOLAN_FLUSH_HELD_AT";

class FlushHeldInTurnHelper : public ProgramHelperTest {};

// The helper: a feeder request saved in the pictures folder, run as the program's main runs it.
// It says "flush" at each flush of a picture, and "held" when it holds the one it was asked to:
// until the run has ended ("ended"). Then it lets that flush go ("released"), waits for the
// save's work to end ("back": the held writer came back), and ends with the program's status.
TEST_F(FlushHeldInTurnHelper, SavesWithOneFlushHeld) {
  const fs::path pictures = std::getenv(kPictures);
  const int format = std::atoi(std::getenv(kHeldFormat));
  const int heldAt = std::atoi(std::getenv(kHeldAt));
  std::mutex mutex;
  std::condition_variable letGo;
  bool released = false;
  int flushes = 0;
  imageio::setSyncWatcher([&](const char* step, const std::string& path) {
    if (std::string(step) != "flushing" || fs::path(path).parent_path() != pictures) return;
    std::unique_lock lock(mutex);
    say("flush");
    if (++flushes != heldAt) return;
    say("held");
    // Far past the bound; never longer than the helper's own life.
    letGo.wait_for(lock, std::chrono::minutes(10), [&] { return released; });
    say("released");
  });
  const fnd::Dictionary request{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", format}, {"SaveFilePath", pictures.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", 1},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 150}}}}}}};
  delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
  delegate->setRequest(request);
  Zorvik_SignalEnding endings([this](int signal) { delegate->endOnSignal(signal); },
                              [this](int) { delegate->endStuck([] {}, [] { fnd::RunTempFolder::remove(); }); },
                              delegate->saveWorkProbe());
  kit::Application& app = kit::Application::shared();
  app.setDelegate(delegate.get());
  launch();
  runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 4800);
  say("ended");
  const int status = delegate->exitStatus();
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  letGo.notify_all();
  for (int round = 0; round < 6000 && delegate->saveWorkLeftBehind(); ++round)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!delegate->saveWorkLeftBehind()) say("back");
  imageio::setSyncWatcher({});
  fnd::RunTempFolder::remove();
  std::_Exit(status);
}

struct FlushHeldRoad {
  const char* name;
  int sheets;
  int format;  // "SaveFileFormat": 0 JPEG, 1 TIFF
};

void PrintTo(const FlushHeldRoad& road, std::ostream* os) { *os << road.name; }

class WorkingFileFlushHeld : public ::testing::TestWithParam<FlushHeldRoad> {
 protected:
  struct Run {
    int status = -1;
    int flushes = 0;
    bool held = false;
    bool endedWhileHeld = false;  // "ended" came before "released"
    bool back = false;
    std::size_t saved = 0;
    bool allWhole = true;
    std::vector<std::string> left;
    std::string output;
  };
  static Run runOnce(const FlushHeldRoad& road, int heldAt) {
    Run run;
    const ProgramFolders folders(std::string("flush-held-") + std::to_string(road.format) + "-" +
                                 std::to_string(road.sheets) + "-" + std::to_string(heldAt));
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    Program program(folders, temp, roadScannerAloneWithPages("Vantrel TS-500 Virtual", road.sheets), -1,
                    "FlushHeldInTurnHelper.SavesWithOneFlushHeld",
                    {std::string(kHeldFormat) + "=" + std::to_string(road.format),
                     std::string(kHeldAt) + "=" + std::to_string(heldAt), "TRIVOLAN_FLUSH_BOUND_SECONDS=5",
                     "TRIVOLAN_END_BOUND_SECONDS=20"});
    if (!program.started()) return run;
    run.status = program.wait();
    std::int64_t endedAt = -1, releasedAt = -1;
    for (const Moment& m : program.moments()) {
      run.flushes += m.name == "flush";
      run.held = run.held || m.name == "held";
      run.back = run.back || m.name == "back";
      if (m.name == "ended") endedAt = m.at;
      if (m.name == "released") releasedAt = m.at;
    }
    run.endedWhileHeld = endedAt >= 0 && releasedAt >= endedAt;
    for (const auto& e : fs::directory_iterator(folders.pictures)) {
      if (e.path().filename().string().rfind('.', 0) == 0) continue;
      ++run.saved;
      run.allWhole = run.allWhole && readSavedImage(e.path()).ok;
    }
    run.left = leftovers(folders.pictures);
    for (const std::string& path : leftovers(temp)) run.left.push_back(path);
    run.output = program.output();
    return run;
  }
};

TEST_P(WorkingFileFlushHeld, EachFlushHeldInTurnCostsNoPictureAndHoldsNoEnd) {
  const FlushHeldRoad& road = GetParam();
  const Run clean = runOnce(road, 0);
  ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.output;
  ASSERT_EQ(clean.saved, std::size_t(road.sheets)) << clean.output;
  ASSERT_GE(clean.flushes, road.sheets) << "every picture is flushed";
  for (int heldAt = 1; heldAt <= clean.flushes; ++heldAt) {
    SCOPED_TRACE("flush " + std::to_string(heldAt) + " of " + std::to_string(clean.flushes) + " held");
    const Run run = runOnce(road, heldAt);
    ASSERT_TRUE(run.held) << "the flush was never reached\n" << run.output;
    EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitSaved) << "(-1: it crashed or did not end)\n" << run.output;
    EXPECT_TRUE(run.endedWhileHeld) << "the run's end waited for the held flush\n" << run.output;
    EXPECT_TRUE(run.back) << "the held writer never came back\n" << run.output;
    EXPECT_EQ(run.saved, std::size_t(road.sheets)) << run.output;
    EXPECT_TRUE(run.allWhole);
    EXPECT_EQ(run.left, std::vector<std::string>{}) << "a hidden working file was left";
    EXPECT_EQ(run.output.find("could not be saved"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, WorkingFileFlushHeld,
                         ::testing::Values(FlushHeldRoad{"OneSheetJpeg", 1, 0}, FlushHeldRoad{"ThreeSheetJpeg", 3, 0},
                                           FlushHeldRoad{"OneSheetTiff", 1, 1}, FlushHeldRoad{"ThreeSheetTiff", 3, 1}),
                         [](const ::testing::TestParamInfo<FlushHeldRoad>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
