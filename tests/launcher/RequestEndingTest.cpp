// A request cut short by the user (Cancel or Escape in the progress window) once its first image
// is saved: the run stops there, the images saved before stay whole, and the program ends saying
// it was cancelled, never that the request was done.
#include <QApplication>
#include <QKeyEvent>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "ProgramRoadSupport.h"
#include "RequestRoadSupport.h"
#include "TestEnvironment.h"
#include "capture/Constants.h"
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

// A feeder request (one side of each sheet) at 100 dpi, its JPEG files in `folder`.
fnd::Dictionary feederRequest(const fs::path& folder) {
  return fnd::Dictionary{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", 0}, {"SaveFilePath", folder.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", 1},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 100}}}}}}};
}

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
      launchWithRequest(feederRequest(folder));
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

}  // namespace
}  // namespace launchertest
