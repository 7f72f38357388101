// The advanced tab in the real program: a last setting in the advanced mode opens the main window
// on the advanced tab, whose page shows the template crop; the close keeps the mode and the
// advanced mode's stored entry for the next start.
#include <csignal>
#include <cstring>
#include <filesystem>

#include "TestEnvironment.h"
#include "ProgramRoadSupport.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIRoot.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/Timer.h"
#include "kit/Alert.h"
#include "kit/Application.h"
#include "kit/TabView.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "launcher/DirectTWAINPort.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PaperSizePopup.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_ResolutionComboBox.h"
#include "ui/controls/NumberField.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/MainWindow.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/CropInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

class AdvancedModeRoad : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
  }
  // The program started on the advanced tab, its controls given to the user: the tab's mode, or
  // null (a failure said) when it did not get there.
  Quirel_ExtendMode* startOnTheAdvancedTab() {
    EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}}),
                                             settings + "InitSetting.xml"));
    launchProgram();
    if (!runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); })) return nullptr;
    Quirel_ExtendMode* mode = controller()->getExtendMode();
    EXPECT_NE(mode, nullptr);
    if (!mode || !runUntil([&] { return window()->isEnabled() && !mode->hasDisabledOverlay(); }, 1200)) return nullptr;
    return mode;
  }
  // The program ended: the next start shows `resolution` on the advanced tab, then closes.
  void expectAtTheNextStart(int resolution) {
    kit::Application& app = kit::Application::shared();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    Quirel_ExtendMode* mode = controller()->getExtendMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getTemplateCrop()->getResolution(), resolution);
    EXPECT_EQ(mode->getResolutionComboBox()->getNumberTxtF()->stringValue(), std::to_string(resolution));
    closeProgram();
    ASSERT_TRUE(app.isTerminated());
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
};

TEST_F(AdvancedModeRoad, ALastAdvancedSettingOpensTheAdvancedTabAndTheCloseKeepsItsEntry) {
  const fnd::Dictionary extend{{"Private", "kept"}, {"ShowLargePicMsg", false}};
  ASSERT_TRUE(fnd::PropertyList::writeFile(
      fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}, {"ExtendMode", extend}}),
      settings + "InitSetting.xml"));
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
  Quirel_UserInterfaceModule& c = *controller();
  ASSERT_EQ(c.getMode(), 1);
  Quirel_ExtendMode* mode = c.getExtendMode();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(c.getTabView()->getTabView()->selectedTabViewItem(), c.getTabView()->extendTabItem());
  EXPECT_TRUE(window()->isEnabled());
  // The page shows the template crop of the platen: its source and paper, a free size.
  EXPECT_EQ(mode->getImgSrcPopup()->getRepresentedNumber(), 0);
  EXPECT_EQ(mode->getPaperSizePopup()->getRepresentedNumber(), mode->getTemplateCrop()->getPaperSize());

  const fs::path shots = testenv::buildDir() / "launcher" / "screenshots";
  fs::create_directories(shots);
  ASSERT_TRUE(window()->grabToPng((shots / "advanced-window.png").string()));

  closeProgram();
  ASSERT_TRUE(kit::Application::shared().isTerminated());
  const fnd::PropertyList::Result written = fnd::PropertyList::readFile(settings + "InitSetting.xml");
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.value->toDictionary().intValue("Mode"), 1);
  // The entry written back is the mode's own: what it took from the stored one, nothing foreign.
  const fnd::Dictionary entry = written.value->toDictionary().dictionary("ExtendMode");
  EXPECT_EQ(entry.find("Private"), nullptr);
  ASSERT_NE(entry.find("ShowLargePicMsg"), nullptr);
  EXPECT_FALSE(entry.boolean("ShowLargePicMsg"));
}

// Preview from the advanced tab: the window goes off while the scanner works and comes back with
// the platen's picture and a frame on the first document found.
TEST_F(AdvancedModeRoad, PreviewShowsThePlatenAndGivesTheControlsBack) {
  Quirel_ExtendMode* mode = startOnTheAdvancedTab();
  ASSERT_NE(mode, nullptr);
  mode->ntf_previewStart(fnd::Notification{"", nullptr});
  EXPECT_FALSE(window()->isEnabled());
  ASSERT_TRUE(runUntil([&] { return window()->isEnabled() && !mode->hasDisabledOverlay() && mode->getHasPreview(); },
                       1200))
      << "the preview was shown with the controls enabled again";
  EXPECT_FALSE(mode->getCropList().empty()) << "a frame on the document found";

  const fs::path shots = testenv::buildDir() / "launcher" / "screenshots";
  fs::create_directories(shots);
  ASSERT_TRUE(window()->grabToPng((shots / "advanced-preview.png").string()));
}

// A resolution typed into the advanced tab and left there (no Tab, no Return) when a shutdown's
// SIGTERM or a closed terminal's SIGHUP ends the program: it is kept as Close keeps it, and the
// next start shows it.
TEST_F(AdvancedModeRoad, ATypedResolutionIsKeptWhenASignalEndsTheProgram) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(sig));
    Quirel_ExtendMode* mode = startOnTheAdvancedTab();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->getTemplateCrop()->getResolution(), 175);
    kit::TextField* resolution = mode->getResolutionComboBox()->getNumberTxtF();
    window()->makeFirstResponder(resolution);
    ASSERT_TRUE(resolution->replaceText("175"));
    delegate->endOnSignal(sig);
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated(); }, 400)) << "the signal ended the program";
    expectAtTheNextStart(175);
    if (HasFatalFailure()) return;
  }
}

// Close pressed while a question is up is refused (the question stays, the program with it); a
// signal then still ends the program, the question given up, and the settings are written as
// Close writes them: the resolution typed before is there at the next start.
TEST_F(AdvancedModeRoad, ASignalAfterARefusedCloseStillEndsTheProgram) {
  Quirel_ExtendMode* mode = startOnTheAdvancedTab();
  ASSERT_NE(mode, nullptr);
  kit::TextField* resolution = mode->getResolutionComboBox()->getNumberTxtF();
  window()->makeFirstResponder(resolution);
  ASSERT_TRUE(resolution->replaceText("175"));
  kit::Application& app = kit::Application::shared();
  // While the question is up: Close, refused; then the signal.
  bool asked = false, refused = false, answered = false;
  app.onNextModalWindow([&](kit::Window&) {
    asked = true;
    delegate->terminatePVTO();
    refused = !app.isTerminated() && app.modalWindow() != nullptr;
    delegate->endOnSignal(SIGTERM);
  });
  const auto question = fnd::Timer::scheduled(0.01, false, [&](fnd::Timer&) {
    kit::Alert alert;
    alert.setMessageText("A question nobody answers.");
    alert.addButtonWithTitle("OK");
    alert.runModal();
    answered = true;
  });
  ASSERT_TRUE(runUntil([&] { return asked; })) << "no question came up";
  EXPECT_TRUE(refused) << "the close was not refused";
  ASSERT_TRUE(runUntil([&] { return app.isTerminated() && answered; })) << "the signal did not end the program";
  expectAtTheNextStart(175);
}

}  // namespace
}  // namespace launchertest
