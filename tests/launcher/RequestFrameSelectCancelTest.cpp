// The user giving a request up in its frame-select dialog before any scan, as the user does it:
// its Cancel, Escape, or the title-bar close. The frames offered are given up after the
// confirmation, nothing is scanned, and the program ends saying the user cancelled.
#include <QApplication>
#include <QKeyEvent>

#include <atomic>
#include <filesystem>
#include <string>

#include "ProgramRoadSupport.h"
#include "RequestRoadSupport.h"
#include "TestEnvironment.h"
#include "capture/Constants.h"
#include "kit/Application.h"
#include "kit/Window.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

TEST_F(RequestSourceRoad, GivingUpInTheFrameSelectDialogExitsCancelled) {
  enum class Way { CancelButton, Escape, TitleBarClose };
  const struct {
    const char* what;
    Way way;
  } cases[] = {{"Cancel", Way::CancelButton}, {"Escape", Way::Escape}, {"the title-bar close", Way::TitleBarClose}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone("Vantrel TS-500 Virtual"));
    const fs::path folder = testenv::freshFolder("request-given-up");
    collectEveryMessage(texts);
    watchRequests();
    kit::Application& app = kit::Application::shared();
    launchWithRequest(uiLessRequest(fnd::Value(4), folder));
    Quirel_UILessScanMode* mode = nullptr;
    ASSERT_TRUE(runUntil([&] {
      mode = controller() ? controller()->getUILessMode() : nullptr;
      return mode && !mode->getThumbnailList().empty() && !mode->isDisabled();
    }, 1200)) << "the frames are offered";
    kit::Window* dialog = mode->getWindow();
    ASSERT_TRUE(dialog && dialog->isVisible());
    switch (c.way) {
      case Way::CancelButton: {
        kit::View* cancel = dialog->cancelButton();
        ASSERT_NE(cancel, nullptr) << "the dialog names its Cancel";
        cancel->performClick();
        break;
      }
      case Way::Escape: {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QApplication::sendEvent(dialog->nativeWidget(), &key);
        break;
      }
      case Way::TitleBarClose:
        dialog->nativeWidget()->close();
        break;
    }
    ASSERT_TRUE(runUntil([&] { return app.isTerminated(); }, 1200)) << "the program ended";
    // The one box: the confirmation of giving up the frames offered (answered OK).
    EXPECT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_TRUE(asked_("Preview_Scan"));
    EXPECT_FALSE(asked_("UILessMode_Scan")) << "nothing scanned";
    EXPECT_EQ(filesIn(folder), 0u);
    EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitCancelled) << "the user's cancel, not a failure";
    endCase();
  }
}

}  // namespace
}  // namespace launchertest
