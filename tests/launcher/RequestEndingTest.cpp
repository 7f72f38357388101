// A request cut short once some images are saved, by the user (Cancel or Escape in the progress
// window) or by the scanner's own error (a jam, a cover opened, a lost connection): the run stops
// there, the images saved before stay whole, and the program ends saying it was cancelled or that
// it failed, never that the request was done.
#include <QApplication>
#include <QKeyEvent>
#include <QObject>

#include <csignal>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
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
#include "kit/Window.h"
#include "ui/windows/ProgressWindow.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr int kFeederSheets = 10;

// A timer that stops when the case that made it ends, however it ends.
struct StoppedAtEnd {
  explicit StoppedAtEnd(std::shared_ptr<fnd::Timer> t) : timer(std::move(t)) {}
  ~StoppedAtEnd() { timer->invalidate(); }
  std::shared_ptr<fnd::Timer> timer;
};

class RequestEnding : public RequestRoad {
 protected:
  // The pictures in a folder, not the temporary sibling a picture is written in before its rename.
  static std::size_t picturesIn(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string().rfind('.', 0) != 0;
    return n;
  }
  // The progress window's Cancel, pressed as the user does: clicked, or Escape typed in the
  // window. False while no page shows a Cancel that can be pressed.
  bool pressCancel(bool escape) {
    Quirel_ProgressWindow* progress = progressWindow();
    kit::Button* cancel = progress ? progress->cancelButton() : nullptr;
    if (!cancel || !cancel->isEnabled() || !progress->window() || !progress->window()->isVisible()) return false;
    if (escape) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
      QApplication::sendEvent(progress->window()->nativeWidget(), &key);
    } else {
      cancel->performClick();
    }
    return true;
  }
};

// A feeder batch and a film request of every frame, cancelled once the first image is saved, by
// a click on Cancel and by Escape: the batch ends there (fewer images than asked), each image
// saved before is whole, and the exit status is the cancelled one.
TEST_F(RequestEnding, ARequestCancelledAfterItsFirstImageKeepsItAndExitsCancelled) {
  struct Case {
    const char* what;
    bool feeder;
    bool escape;
  };
  const Case cases[] = {{"feeder batch, Cancel", true, false},
                        {"feeder batch, Escape", true, true},
                        {"film frames, Cancel", false, false},
                        {"film frames, Escape", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable,
                                     c.feeder ? roadScannerAloneWithPages("Vantrel TS-500 Virtual", kFeederSheets)
                                              : roadScannerAlone(kVirtualRoadScanner));
    const fs::path folder = testenv::freshFolder("request-cancelled");
    kit::Application& app = kit::Application::shared();
    std::size_t asked = kFeederSheets;
    // A JPEG comes into its folder whole: the first one there, the user cancels. Looked for in
    // every mode of the loop, as the transfer turns it in waits of its own.
    bool pressed = false;
    const StoppedAtEnd user(fnd::Timer::scheduled(
        0.02, true,
        [&](fnd::Timer& timer) {
          if (picturesIn(folder) > 0 && pressCancel(c.escape)) {
            pressed = true;
            timer.invalidate();
          }
        },
        fnd::kCommonModes));
    if (c.feeder) {
      launchWithRequest(uiLessRequestSavingAs(0, 1, folder));
    } else {
      launchWithRequest(shippedRequestSavingIn(folder.string()));
      std::atomic<bool> scanning{false};
      ASSERT_TRUE(scanEveryOfferedFrame(scanning)) << "the frames found are offered";
      asked = controller()->getUILessMode()->getThumbnailList().size();
      ASSERT_GT(asked, 1u) << "more than one frame to scan";
    }
    const bool ended = runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400);
    ASSERT_TRUE(ended) << "the program ended";
    ASSERT_TRUE(pressed) << "the run ended before its Cancel could be pressed";
    const std::size_t saved = filesIn(folder);
    EXPECT_GE(saved, 1u);
    EXPECT_LT(saved, asked) << "the run went on after its Cancel";
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path();
    EXPECT_FALSE(anyTemporaryFileLeft());
    EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitCancelled) << "a request cut short never says it was done";
    endRun();
  }
}

// The TS-500 of the shipped device file alone, `sheets` in its feeder, at full pace, its behaviour
// given `behaviour`: the device file's path.
std::string feederScannerBehaving(int sheets, const fnd::Dictionary& behaviour) {
  const std::string path = roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", sheets));
  const auto written = fnd::PropertyList::readFile(path);
  EXPECT_TRUE(written.ok());
  if (!written.ok()) return path;
  fnd::Array devices = written.value->toDictionary().array("Devices");
  for (const auto& [key, value] : behaviour) setInEveryDevice(devices, "Behaviour", key, value);
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", devices}}), path));
  return path;
}

// Calls `ask` on the first event the application handles once `inside` holds: the close's own
// show of its notice sends events at once, so a second close is asked inside the first whatever
// the moment (the close's waits, which serve a timer's too, may have nothing to wait for).
class AskedOnFirstEvent : public QObject {
 public:
  AskedOnFirstEvent(std::function<bool()> inside, std::function<void()> ask)
      : inside_(std::move(inside)), ask_(std::move(ask)) {
    QApplication::instance()->installEventFilter(this);
  }
  ~AskedOnFirstEvent() override { QApplication::instance()->removeEventFilter(this); }
  int asked = 0;

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    if (asked == 0 && !running_ && inside_()) {
      running_ = true;
      ++asked;
      ask_();
      running_ = false;
    }
    return false;
  }

 private:
  std::function<bool()> inside_;
  std::function<void()> ask_;
  bool running_ = false;
};

// A signal as the first sheet of a feeder batch (one-sided and two-sided) is put on its name: the
// close it asks for may wait for the document's end, serving events, and a second close asked
// meanwhile (the scan's own end asks for one too) runs inside it. The program closes once: no
// crash, the signal's status, the pictures saved whole, nothing left in the working folders.
TEST_F(RequestEnding, ASignalAsASheetIsSavedClosesOnce) {
  for (const int source : {1, 2})
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(testing::Message() << "source " << source << ", signal " << signal);
      const testenv::ScopedEnv devices(capture::kDeviceFileVariable,
                                       feederScannerBehaving(3, {{"LineDelay", 0.002}}));
      const fs::path folder = testenv::freshFolder("request-signal-at-sheet");
      const fnd::Dictionary request = uiLessRequest(source, folder);
      kit::Application& app = kit::Application::shared();
      // Looked for in every mode of the loop, as the transfer and the close turn it in waits of
      // their own.
      bool signalled = false;
      const auto closing = [&] { return signalled && delegate->closingNotice().isShowing() && !app.isTerminated(); };
      const StoppedAtEnd watch(fnd::Timer::scheduled(
          0.002, true,
          [&](fnd::Timer&) {
            if (!signalled && picturesIn(folder) > 0) {
              delegate->endOnSignal(signal);
              signalled = true;
            } else if (closing()) {
              delegate->closeRequest();
            }
          },
          fnd::kCommonModes));
      const AskedOnFirstEvent inside(closing, [&] { delegate->closeRequest(); });
      launchWithRequest(request);
      ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400))
          << "the program ended";
      ASSERT_TRUE(signalled) << "the run ended before a sheet was saved";
      EXPECT_EQ(inside.asked, 1) << "a second close was asked inside the first";
      EXPECT_GE(filesIn(folder), 1u);
      for (const auto& e : fs::directory_iterator(folder)) EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path();
      EXPECT_FALSE(anyTemporaryFileLeft());
      EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitSignalBase + signal);
      endRun();
    }
}

// A request whose scan the scanner ends on its error after some images (a jam on the first,
// third or last sheet of a one-sided and a two-sided batch, a film holder's cover opened before
// its second frame, the connection lost in the third sheet): the images saved before stay whole,
// the error is said once, and the run ends saying it failed, never that it was done.
TEST_F(RequestEnding, AScanTheScannerEndsOnItsErrorKeepsWhatWasSavedAndExitsFailed) {
  struct Case {
    const char* what;
    int source;  // "InputSource": 1 the feeder, 2 both sides; 0 the shipped film request
    int format;  // "SaveFileFormat": 0 JPEG, 1 TIFF
    fnd::Dictionary behaviour;
    std::size_t saved;
  };
  const Case cases[] = {
      {"feeder, a jam on sheet 1", 1, 1, {{"JamAtPage", 1}}, 0},
      {"feeder, a jam on sheet 3", 1, 1, {{"JamAtPage", 3}}, 2},
      {"feeder, a jam on sheet 3, JPEG", 1, 0, {{"JamAtPage", 3}}, 2},
      {"feeder, a jam on sheet 10", 1, 1, {{"JamAtPage", 10}}, 9},
      {"both sides, a jam on page 1", 2, 0, {{"JamAtPage", 1}}, 0},
      {"both sides, a jam on page 3", 2, 0, {{"JamAtPage", 3}}, 2},
      {"both sides, a jam on page 10", 2, 1, {{"JamAtPage", 10}}, 9},
      {"feeder, the connection lost in sheet 3", 1, 1, {{"ConnectionLostAtPage", 3}, {"ConnectionLostAtLine", 300}}, 2},
      {"film, the cover opened before frame 2", 0, 1, {{"CoverOpenAtPage", 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string devices;
    if (c.source == 0) {
      devices = roadScannersAtFullPace(roadScannerAlone(kVirtualRoadScanner));
      const auto written = fnd::PropertyList::readFile(devices);
      ASSERT_TRUE(written.ok());
      fnd::Array list = written.value->toDictionary().array("Devices");
      for (const auto& [key, value] : c.behaviour) setInEveryDevice(list, "Behaviour", key, value);
      ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", list}}), devices));
    } else {
      devices = feederScannerBehaving(kFeederSheets, c.behaviour);
    }
    const testenv::ScopedEnv deviceFile(capture::kDeviceFileVariable, devices);
    const fs::path folder = testenv::freshFolder("request-device-error");
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    kit::Application& app = kit::Application::shared();
    if (c.source == 0) {
      fnd::Dictionary request = shippedRequestSavingIn(folder.string());
      fnd::Dictionary save = request.dictionary("SaveInfo");
      save.set("SaveFileFormat", c.format);
      request.set("SaveInfo", save);
      launchWithRequest(request);
      std::atomic<bool> scanning{false};
      ASSERT_TRUE(scanEveryOfferedFrame(scanning)) << "the frames found are offered";
      ASSERT_GT(controller()->getUILessMode()->getThumbnailList().size(), c.saved + 1) << "frames left to scan";
    } else {
      launchWithRequest(uiLessRequestSavingAs(c.format, c.source, folder));
    }
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "the program ended";
    EXPECT_EQ(picturesIn(folder), c.saved);
    EXPECT_EQ(filesIn(folder), c.saved) << "nothing but whole pictures";
    for (const auto& e : fs::directory_iterator(folder)) {
      const SavedImage saved = readSavedImage(e.path());
      EXPECT_TRUE(saved.ok) << e.path();
      EXPECT_GT(saved.height, 0u) << e.path();
    }
    EXPECT_EQ(texts.size(), 1u) << "the error, said once: " << testing::PrintToString(texts);
    EXPECT_FALSE(anyTemporaryFileLeft());
    EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitFailed) << "a request cut short never says it was done";
    endRun();
  }
}

}  // namespace
}  // namespace launchertest
