// A request whose scan holds more image data than the size from which the window asks first: the
// request asks the window's question where the window would ask it (OK scans every image;
// Cancel keeps the frame-select dialog, or ends a feeder request as the user's cancel), and
// scans unasked where the window's question is off. No request is refused for its size.
#include <QApplication>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "RequestRoadSupport.h"
#include "TestEnvironment.h"
#include "capture/Constants.h"
#include "foundation/PropertyList.h"
#include "foundation/Timer.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "ui/model/InitSettingFile.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/windows/CheckBoxDialog.h"
#include "ui/windows/ProgressWindow.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLargeScanScanner = "Vantrel TS-500 Virtual";
// Six film frames at this resolution in colour hold about 134 MB together; one of them far less
// than the window's 100 MB.
constexpr int kLargeFilmResolution = 2400;
// A legal-size sheet of the feeder at its highest resolution passes 100 MB (a letter-size one
// does not).
constexpr int kLargeFeederResolution = 600;
constexpr double kLegalSheetInches = 14.0;

class RequestLargeScanRoad : public RequestSourceRoad {
 protected:
  // Counts the window's question before a large scan as it comes up; each is answered `answer`.
  void answerLargeScanQuestion(int answer, bool tick = false) {
    beforeAnswer = [this, answer, tick](kit::Window& box) {
      auto* question = dynamic_cast<Quirel_CheckBoxDialog*>(&box);
      if (!question) return;
      ++questions;
      if (tick) question->checkBox()->performClick();
      if (answer == 0) kit::Application::shared().stopModalWithCode(0);
    };
  }
  Quirel_UILessScanMode* uiLess() const { return controller() ? controller()->getUILessMode() : nullptr; }
  // The window's last state, opened in the basic mode with its question before a large scan
  // on or off.
  void windowStateWithLargeScanQuestion(bool on) {
    const fnd::Dictionary state{{"Mode", 0},
                                {"StandardMode", fnd::Dictionary{{"ShowLargePicMsg", on}}}};
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(state), settings + "InitSetting.xml"));
  }
  bool ended() {
    kit::Application& app = kit::Application::shared();
    return runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400);
  }

  int questions = 0;
};

// Every film frame checked at 2400 dpi, the window's question on: it comes up once, OK scans
// every frame, and each image is saved whole at the size asked. Its box ticked, the question is
// off for the window too.
TEST_F(RequestLargeScanRoad, FilmFramesPastTheLargeSizeAreAskedAboutAndScannedOnOK) {
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(kLargeScanScanner));
  windowStateWithLargeScanQuestion(true);
  if (HasFatalFailure()) return;
  const fs::path folder = testenv::freshFolder("request-large-film");
  answerLargeScanQuestion(1, true);
  watchRequests();
  launchWithRequest(uiLessRequest(fnd::Value(4), folder, fnd::Value(kLargeFilmResolution)));
  std::atomic<bool> scanning{false};
  ASSERT_TRUE(scanEveryOfferedFrame(scanning)) << "the film frames are offered";
  const std::size_t frames = uiLess()->getThumbnailList().size();
  ASSERT_EQ(frames, 6u);
  EXPECT_GT(uiLess()->scanDataBytes(), 100.0 * 1024 * 1024) << "past the window's large size";
  ASSERT_TRUE(ended()) << "the program ended";
  EXPECT_EQ(questions, 1) << "the window's question, once";
  EXPECT_TRUE(asked_("UILessMode_Scan"));
  const std::vector<fs::path> files = sortedFiles(folder);
  ASSERT_EQ(files.size(), frames) << "every frame saved";
  for (const fs::path& f : files) {
    const SavedImage saved = readSavedImage(f);
    EXPECT_TRUE(saved.ok) << f;
    EXPECT_NEAR(saved.dpiX, kLargeFilmResolution, 0.5) << f;
    EXPECT_GT(saved.width * saved.height * 3, 15u * 1024 * 1024) << f;
  }
  EXPECT_FALSE(anyTemporaryFileLeft());
  EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitSaved);
  const fnd::PropertyList::Result state = fnd::PropertyList::readFile(settings + "InitSetting.xml");
  ASSERT_TRUE(state.ok());
  EXPECT_FALSE(state.value->toDictionary().dictionary("StandardMode").boolean("ShowLargePicMsg"))
      << "the ticked box turns the window's question off";
}

// Cancel on the window's question: the film request keeps its frame-select dialog open with its
// frames and scans nothing (the user's Cancel there then ends the request as cancelled); the
// feeder request, with no dialog to go back to, ends as cancelled with nothing scanned.
TEST_F(RequestLargeScanRoad, CancelOnTheQuestionScansNothing) {
  for (const bool feeder : {false, true}) {
    SCOPED_TRACE(feeder ? "feeder" : "film");
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable,
                                     feeder ? roadScannerAloneWith(kLargeScanScanner, "Model", "FeederHeight", fnd::Value(kLegalSheetInches))
                                            : roadScannerAlone(kLargeScanScanner));
    const fs::path folder = testenv::freshFolder("request-large-cancel");
    answerLargeScanQuestion(0);
    watchRequests();
    kit::Application& app = kit::Application::shared();
    if (feeder) {
      launchWithRequest(uiLessRequest(fnd::Value(1), folder, fnd::Value(kLargeFeederResolution)));
    } else {
      launchWithRequest(uiLessRequest(fnd::Value(4), folder, fnd::Value(kLargeFilmResolution)));
      std::atomic<bool> scanning{false};
      ASSERT_TRUE(scanEveryOfferedFrame(scanning)) << "the film frames are offered";
      ASSERT_TRUE(runUntil([&] { return questions == 1 && !app.modalWindow(); }, 1200)) << "the question answered";
      // A few turns of the loop: the dialog stays, enabled, with every frame still checked.
      for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
      ASSERT_FALSE(app.isTerminated()) << "the request goes on";
      Quirel_UILessScanMode* mode = uiLess();
      ASSERT_NE(mode, nullptr);
      EXPECT_TRUE(mode->getWindow()->isVisible()) << "the frame-select dialog stays open";
      EXPECT_FALSE(mode->isDisabled());
      EXPECT_EQ(mode->getThumbnailList().size(), 6u);
      EXPECT_FALSE(asked_("UILessMode_Scan")) << "nothing scanned";
      // The confirmation of giving up the frames is answered OK by the fixture.
      mode->clickBackBtn();
    }
    ASSERT_TRUE(ended()) << "the program ended";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(asked_("Preview_Scan"), !feeder) << "a feeder request has no preview";
    EXPECT_FALSE(asked_("UILessMode_Scan")) << "nothing scanned";
    EXPECT_EQ(filesIn(folder), 0u);
    EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitCancelled);
    questions = 0;
    endCase();
  }
}

// With the window's question off in its last state, the window scans without asking: so does the
// request (the scan, once started, is cancelled from its progress window to keep the case short).
TEST_F(RequestLargeScanRoad, WithTheWindowsQuestionOffTheScanStartsUnasked) {
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(kLargeScanScanner));
  windowStateWithLargeScanQuestion(false);
  if (HasFatalFailure()) return;
  const fs::path folder = testenv::freshFolder("request-large-unasked");
  answerLargeScanQuestion(1);
  watchRequests();
  launchWithRequest(uiLessRequest(fnd::Value(4), folder, fnd::Value(kLargeFilmResolution)));
  // The scan's Cancel, pressed once its progress window offers it: looked for in every mode of
  // the loop, as the transfer turns it in waits of its own.
  bool pressed = false;
  std::atomic<bool> scanning{false};
  std::shared_ptr<fnd::Timer> user = fnd::Timer::scheduled(
      0.02, true,
      [&](fnd::Timer& timer) {
        if (!scanning) return;
        Quirel_ProgressWindow* progress = progressWindow();
        kit::Button* cancel = progress ? progress->cancelButton() : nullptr;
        if (!cancel || !cancel->isEnabled() || !progress->window() || !progress->window()->isVisible()) return;
        cancel->performClick();
        pressed = true;
        timer.invalidate();
      },
      fnd::kCommonModes);
  const bool offered = scanEveryOfferedFrame(scanning);
  const bool ends = offered && ended();
  user->invalidate();
  ASSERT_TRUE(offered) << "the film frames are offered";
  ASSERT_TRUE(ends) << "the program ended";
  EXPECT_TRUE(asked_("UILessMode_Scan")) << "the scan was sent";
  EXPECT_TRUE(pressed) << "the scan's Cancel pressed";
  EXPECT_EQ(questions, 0) << "no question where the window asks none";
  EXPECT_LT(filesIn(folder), 6u) << "cut short by its Cancel";
  EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitCancelled);
}

// A settings folder only requests have used, with no window state: the box ticked on the question
// of one feeder request holds for the next request on the folder (it scans unasked), and for the
// window opened there after it, which keeps it when it closes.
TEST_F(RequestLargeScanRoad, TheTickedBoxHoldsForTheNextRequestWithoutAWindowState) {
  // One legal-size sheet in the feeder, its rows coming at once.
  const std::string legal = roadScannerAloneWith(kLargeScanScanner, "Model", "FeederHeight", fnd::Value(kLegalSheetInches));
  const auto written = fnd::PropertyList::readFile(legal);
  ASSERT_TRUE(written.ok());
  fnd::Array scanners = written.value->toDictionary().array("Devices");
  setInEveryDevice(scanners, "Model", "FeederPages", fnd::Value(1));
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", scanners}}), legal));
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannersAtFullPace(legal));
  withoutLastSettings();
  const std::string initSetting = settings + "InitSetting.xml";
  answerLargeScanQuestion(1, true);
  for (const int run : {1, 2}) {
    SCOPED_TRACE(run == 1 ? "the box ticked" : "the next request");
    EXPECT_EQ(fs::exists(initSetting), run == 2) << "no window state before the first";
    const fs::path folder = testenv::freshFolder("request-large-ticked");
    watchRequests();
    launchWithRequest(uiLessRequest(fnd::Value(1), folder, fnd::Value(kLargeFeederResolution)));
    ASSERT_TRUE(ended()) << "the program ended";
    EXPECT_EQ(questions, run == 1 ? 1 : 0) << "asked once, then no more";
    EXPECT_TRUE(asked_("UILessMode_Scan"));
    EXPECT_EQ(filesIn(folder), 1u);
    EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitSaved);
    questions = 0;
    endCase();
  }
  // The window on the same folder asks no more either, and keeps it so in its own state.
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
  ASSERT_NE(controller()->getStandardMode(), nullptr);
  EXPECT_FALSE(controller()->getStandardMode()->showLargePixelMsg());
  closeProgram();
  const fnd::PropertyList::Result state = fnd::PropertyList::readFile(initSetting);
  ASSERT_TRUE(state.ok()) << state.error;
  EXPECT_FALSE(Quirel_InitSettingFile::asksBeforeLargeScan(state.value->toDictionary()));
  EXPECT_TRUE(state.value->toDictionary().contains("Mode")) << "the window's own state";
}

}  // namespace
}  // namespace launchertest
