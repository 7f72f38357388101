// How the real program ends when it cannot end as its Close does: started with a standard
// descriptor closed (as cron jobs and some service managers start programs), ended by a signal
// while its main loop is held in a call that never returns, and losing its display while a
// picture is being written. Each program is the shipped one, or this test binary run again with
// one of the helpers below, which runs the program as its own main does and writes down the
// moments it reaches.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PrivateDisplay.h"
#include "ProgramProcessSupport.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "foundation/Timer.h"
#include "imageio/AtomicFile.h"
#include "kit/Application.h"
#include "launcher/DisplayLossEnding.h"
#include "launcher/SignalEnding.h"
#include "launcher/SingleProgram.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/modes/basic/StandardMode.h"

namespace launchertest {
namespace {

// What the display-loss helpers are given: the save format (0 JPEG, 1 TIFF, 2 the strip-wise
// large TIFF) and the moment of the picture's writing at which the display goes.
constexpr const char* kLossFormat = "TRIVOLAN_PROCESS_LOSS_FORMAT";
constexpr const char* kLossMoment = "TRIVOLAN_PROCESS_LOSS_MOMENT";

// The moments: its first rows in; half its rows in; every row in (not closed yet, or closing);
// its file flushed by its close, not yet on its name.
const char* const kLossMoments[] = {"start", "middle", "end", "closing"};

class ProgramEnding : public ProgramHelperTest {
 protected:
  // Loses the display at the moment the starter asked for, with the platform's own message said
  // on the main thread, as the platform says it; the program ends in its ending, as its own main
  // has it end. At "closing" the close then waits a while for the ending to be over: an ending
  // that ended the process without waiting for it would cut the close there.
  void loseTheDisplayAtTheMoment() {
    const fs::path pictures = std::getenv(kPictures);
    moment_ = std::getenv(kLossMoment);
    ending_ = std::make_unique<Zorvik_DisplayLossEnding>(
        [this] {
          delegate->endWithoutDisplay();
          fnd::RunTempFolder::remove();
          {
            std::lock_guard lock(mutex_);
            endingOver_ = true;
          }
          changed_.notify_all();
        },
        Zorvik_AppDelegate::kExitFailed);
    if (moment_ == "closing") {
      imageio::setSyncWatcher([this, pictures](const char* step, const std::string& path) {
        if (std::string(step) != "file" || fs::path(path).parent_path() != pictures || lost_.exchange(true)) return;
        say("losing");
        fnd::RunLoop::performOnMainThread([] { loseTheDisplay(); }, fnd::kCommonModes);
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(1), [this] { return endingOver_; });
      });
      return;
    }
    watch_ = fnd::Timer::scheduled(
        0.002, true,
        [this](fnd::Timer&) {
          const SaveModuleCore& save = delegate->saveModule();
          using Stage = SaveModuleCore::ImageStage;
          const Stage stage = save.GetImageStage();
          const std::uint32_t rows = save.GetLinesWritten();
          const std::uint32_t length = save.GetImageLength();
          seenReceiving_ = seenReceiving_ || stage == Stage::Receiving;
          const bool now = moment_ == "start"    ? stage == Stage::Receiving && rows > 0
                           : moment_ == "middle" ? stage == Stage::Receiving && rows * 2 >= length
                                                 : seenReceiving_ && stage != Stage::Receiving;
          if (!now || lost_.exchange(true)) return;
          say(std::string("losing-") + (stage == Stage::Receiving ? "receiving"
                                        : stage == Stage::RowsIn  ? "rows-in"
                                        : stage == Stage::Closing ? "closing"
                                                                  : "closed"));
          say("losing");
          loseTheDisplay();
        },
        fnd::kCommonModes);
  }
  static void loseTheDisplay() {
    qWarning("%s (error 1). Did the X11 server die?", Zorvik_DisplayLossEnding::kLossMessage);
  }
  int lossFormat() const { return std::atoi(std::getenv(kLossFormat)); }
  void TearDown() override {
    if (watch_) watch_->invalidate();
    imageio::setSyncWatcher({});
    ProgramHelperTest::TearDown();
  }

 private:
  std::string moment_;
  std::unique_ptr<Zorvik_DisplayLossEnding> ending_;
  std::shared_ptr<fnd::Timer> watch_;
  std::atomic<bool> lost_{false};
  bool seenReceiving_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool endingOver_ = false;
};

// The helper of the request: one sheet of the feeder saved in the format asked for.
TEST_F(ProgramEnding, LosesItsDisplayInARequest) {
  const fs::path pictures = std::getenv(kPictures);
  loseTheDisplayAtTheMoment();
  const fnd::Dictionary request{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", lossFormat()},
                                   {"SaveFilePath", pictures.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", 1},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 150}}}}}}};
  delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
  delegate->setRequest(request);
  kit::Application& app = kit::Application::shared();
  app.setDelegate(delegate.get());
  launch();
  runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 4800);
  say("ended");
  ADD_FAILURE() << "the display's loss did not end the process";
}

// The helper of the window: a preview, then a scan saved in the format asked for.
TEST_F(ProgramEnding, LosesItsDisplayInTheWindow) {
  fnd::RunTempFolder::sweepAbandoned();
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible() && mode(); }, 1200));
  mode()->getPreviewButton()->PreviewBTAction();
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getFocusCrop(); }, 2400)) << "the preview came";
  controller()->getPreferenceInfo()->setSavePath(std::getenv(kPictures));
  controller()->getPreferenceInfo()->setFileFormat(lossFormat());
  loseTheDisplayAtTheMoment();
  kit::Application& app = kit::Application::shared();
  app.onNextModalWindow([&app](kit::Window&) { app.stopModalWithCode(1); });
  mode()->getScanButton()->ScanBTAction();
  runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled(); }, 4800);
  say("ended");
  ADD_FAILURE() << "the display's loss did not end the process";
}

class ProgramEndings : public ::testing::Test {};

// The hidden files of a folder (a picture's partial file), by name.
std::vector<std::string> hiddenIn(const fs::path& folder) {
  std::vector<std::string> hidden;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind('.', 0) == 0) hidden.push_back(e.path().filename().string());
  return hidden;
}

// One display loss of a helper, on a scanner `lineDelay` seconds a row: the process ends with
// the lost display's status at the moment asked for; no partial file is left in the save folder
// nor anything in the temporary one; a picture cut before its last row is not saved, and one
// whose rows were all in is saved whole.
void expectTheLossEndsCleanly(const std::string& helper, const char* moment, int format, double lineDelay) {
  SCOPED_TRACE(testing::Message() << helper << ", format " << format << ", at " << moment);
  const ProgramFolders folders(std::string("lost-display-") + moment + "-" + std::to_string(format));
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const std::string name = helper == "LosesItsDisplayInARequest" ? "Vantrel TS-500 Virtual" : kVirtualRoadScanner;
  std::string devices = roadScannerAloneWithPages(name, 1);
  const auto read = fnd::PropertyList::readFile(devices);
  ASSERT_TRUE(read.ok());
  fnd::Array list = read.value->toDictionary().array("Devices");
  setInEveryDevice(list, "Behaviour", "LineDelay", fnd::Value(lineDelay));
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", list}}), devices));
  Program run(folders, temp, devices, -1, "ProgramEnding." + helper,
              {std::string(kLossFormat) + "=" + std::to_string(format), std::string(kLossMoment) + "=" + moment});
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.wait(), Zorvik_AppDelegate::kExitFailed);
  ASSERT_TRUE(run.reached("losing")) << "the display was never lost";
  EXPECT_FALSE(run.reached("ended")) << "the display's loss did not end the process";
  std::string stage;
  for (const Moment& m : run.moments())
    if (m.name.rfind("losing-", 0) == 0) stage = m.name;
  SCOPED_TRACE(stage);
  EXPECT_EQ(hiddenIn(folders.pictures), std::vector<std::string>{}) << "a part file was left";
  const bool whole = std::string(moment) == "end" || std::string(moment) == "closing";
  if (whole) {
    ASSERT_EQ(picturesIn(folders.pictures), 1u) << "the picture whose rows were all in was lost";
    for (const auto& e : fs::directory_iterator(folders.pictures))
      EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path() << " is not whole";
  } else {
    EXPECT_EQ(picturesIn(folders.pictures), 0u) << "a picture cut short was saved";
  }
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
}

// The display lost while a request's TIFF is being closed: the ending waits for the close (within
// its bound) as for the save workers, so the picture is whole on its name, no part file is left
// beside it, and the program ends with the lost display's status.
TEST_F(ProgramEndings, ADisplayLostWhileAPictureIsClosedLeavesNoPartFile) {
  expectTheLossEndsCleanly("LosesItsDisplayInARequest", "closing", 1, 0);
}

// The display lost at the start, in the middle and at the end of a picture's writing, and while
// it is closed, for a TIFF, a strip-wise large TIFF and a JPEG, on the request's road and the
// window's: what was cut short leaves nothing, what had all its rows is saved.
TEST_F(ProgramEndings, ADisplayLostWhileAPictureIsWrittenLeavesNoPartFileAndKeepsAFinishedOne) {
  for (const int format : {1, 2, 0})
    for (const char* moment : kLossMoments) {
      // Slowed where the moment is inside the rows' coming, so that it lasts a while.
      const std::string m = moment;
      const double lineDelay = m == "start" || m == "middle" ? 0.0005 : 0;
      expectTheLossEndsCleanly("LosesItsDisplayInARequest", moment, format, lineDelay);
      // The window saves no strip-wise TIFF of its own accord.
      if (format != 2) expectTheLossEndsCleanly("LosesItsDisplayInTheWindow", moment, format, lineDelay);
    }
}

// Whether a program holds the settings folder's lock (the one program on the folder).
bool folderHeld(const fs::path& config) {
  const int fd = ::open((config / "trivolan" / Zorvik_SingleProgram::kLockName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// Started as cron jobs and some service managers start programs, with a standard descriptor
// closed, on the display (a private X server) and without one: a request file that cannot be
// read, a settings file that goes aside, and a second request on a settings folder a program
// already runs on each end with their own status, where a line on the error output once went into
// the display's connection and the program waited for ever. (The bound is only there to tell a
// program that hangs; a scan on a loaded machine may take a while.)
TEST_F(ProgramEndings, AClosedStandardDescriptorCostsNothing) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const PrivateDisplay display;
  std::vector<std::pair<std::string, std::vector<std::string>>> platforms{{"offscreen", {"QT_QPA_PLATFORM=offscreen"}}};
  if (!display.name().empty())
    platforms.push_back({"a display", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.name()}});
  else
    ADD_FAILURE() << "no private X server (Xvfb) could be started: the display's connection goes untested";
  const std::string devices = roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1));
  struct Closed {
    const char* what;
    std::vector<int> fds;
  };
  const Closed closings[] = {{"2>&-", {2}}, {">&- 2>&-", {1, 2}}, {"<&-", {0}}};
  enum class Situation { UnreadableRequest, SettingsSetAside, SecondRequest };
  const std::pair<Situation, const char*> situations[] = {{Situation::UnreadableRequest, "an unreadable request"},
                                                          {Situation::SettingsSetAside, "a settings file set aside"},
                                                          {Situation::SecondRequest, "a second request"}};
  int run = 0;
  for (const auto& [platform, platformEnv] : platforms)
    for (const Closed& closed : closings)
      for (const auto& [situation, what] : situations) {
        SCOPED_TRACE(testing::Message() << platform << ", " << closed.what << ", " << what);
        const ProgramFolders folders("closed-descriptor-" + std::to_string(++run));
        const fs::path temp = folders.root / "tmp";
        fs::create_directories(temp);
        fs::create_directories(folders.config / "trivolan");
        std::vector<std::string> env = programEnvironment(folders, temp, devices);
        env.insert(env.end(), platformEnv.begin(), platformEnv.end());
        const fs::path request = folders.root / "request.plist";
        if (situation == Situation::UnreadableRequest) {
          std::ofstream(request) << "no property list";
        } else {
          ASSERT_TRUE(writeRequest(request, folders, {}));
        }
        if (situation == Situation::SettingsSetAside)
          std::ofstream(folders.config / "trivolan" / "Preference.xml") << "not a property list";
        pid_t first = -1;
        if (situation == Situation::SecondRequest) {
          // The first program, in its window, holds the folder.
          first = startShippedProgram({}, env, folders.root / "first.log");
          ASSERT_GT(first, 0);
          for (int round = 0; round < 3000 && !folderHeld(folders.config); ++round)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          ASSERT_TRUE(folderHeld(folders.config)) << "the first program never held the folder";
        }
        const pid_t pid = startShippedProgram({"--request", request.string()}, env, folders.root / "program.log", -1,
                                              closed.fds);
        ASSERT_GT(pid, 0);
        const int status = exitStatusOf(pid, std::chrono::seconds(30));
        const int expected = situation == Situation::UnreadableRequest ? Zorvik_AppDelegate::kExitFailed
                             : situation == Situation::SettingsSetAside ? Zorvik_AppDelegate::kExitSaved
                                                                         : 3;
        EXPECT_EQ(status, expected) << "(-1: it did not end)";
        if (situation == Situation::SettingsSetAside) {
          EXPECT_EQ(picturesIn(folders.pictures), 1u);
        }
        if (first > 0) {
          ::kill(first, SIGTERM);
          EXPECT_EQ(exitStatusOf(first), 0) << "the first program, ended as its Close ends it";
        }
        EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
      }
}

// SIGTERM to a request whose main loop is held in a call that never returns (the scanner's
// library hangs in the cancel the signal presses): the program ends all the same once the loop
// has not answered for the bound, with the signal's status; a second SIGTERM meanwhile changes
// nothing. The picture being written is not left half under a name of its own or beside it, and
// the working folders, the lock and the socket are gone.
TEST_F(ProgramEndings, ASignalEndsARequestWhoseMainLoopIsHeld) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const ProgramFolders folders("signal-held-loop");
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1);
  {
    const auto read = fnd::PropertyList::readFile(devices);
    ASSERT_TRUE(read.ok());
    fnd::Array list = read.value->toDictionary().array("Devices");
    setInEveryDevice(list, "Behaviour", "LineDelay", fnd::Value(0.002));
    setInEveryDevice(list, "Behaviour", "CancelHangs", fnd::Value(true));
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", list}}), devices));
  }
  const fs::path request = folders.root / "request.plist";
  ASSERT_TRUE(writeRequest(request, folders, {.resolution = 150}));
  std::vector<std::string> env = programEnvironment(folders, temp, devices);
  const fs::path runtime = privateFolder(folders.root);
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  const pid_t pid = startShippedProgram({"--request", request.string()}, env, folders.root / "program.log");
  ASSERT_GT(pid, 0);
  // The picture is being written: its partial file is in the save folder.
  for (int round = 0; round < 6000 && hiddenIn(folders.pictures).empty(); ++round)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(hiddenIn(folders.pictures).empty()) << "the picture was never being written";
  ::kill(pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(exitStatusOf(pid, Zorvik_SignalEnding::kSilenceBound + std::chrono::seconds(50)),
            Zorvik_AppDelegate::kExitSignalBase + SIGTERM)
      << "(-1: it did not end, or the second signal ended it)";
  EXPECT_EQ(hiddenIn(folders.pictures), std::vector<std::string>{}) << "a part file was left";
  EXPECT_EQ(picturesIn(folders.pictures), 0u) << "a picture cut short was saved";
  // The watchdog's ending removes the lock and the socket too.
  EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{});
}

}  // namespace
}  // namespace launchertest
