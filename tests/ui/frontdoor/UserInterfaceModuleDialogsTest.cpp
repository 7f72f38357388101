// The controller's stand-alone dialogs: the device-utility dialogs as the whole user
// interface, the multi-page PDF dialogs and the automatic-scan confirmation, and their
// "don't show again" choices in "InitSetting.xml".

#include <gtest/gtest.h>

#include "../windows/WindowDoubles.h"
#include "UserInterfaceModuleSupport.h"
#include "foundation/RunLoop.h"
#include "kit/Button.h"
#include "ui/controls/NoFocusRadioButton.h"
#include "ui/model/PreferenceInfo.h"

using namespace uim_test;

namespace {

kit::Application& dlgApp() { return kit::Application::shared(); }

// Lets presses and answers that are put off to a later pass reach the data source before they are
// counted.
void dlgRunPasses() {
  for (int i = 0; i < 3; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
}

// The predicate accepts nothing but a kit::Button with exactly this title, so the static cast only
// restores a type already checked.
kit::Button* dlgButtonTitled(kit::Window& window, const std::string& title) {
  return static_cast<kit::Button*>(window.contentView()->findView([&](kit::View& v) {
    auto* b = dynamic_cast<kit::Button*>(&v);
    return b && b->title() == title;
  }));
}

Quirel_NoFocusRadioButton* dlgRadio(kit::Window& window) {
  return static_cast<Quirel_NoFocusRadioButton*>(
      window.contentView()->findView([](kit::View& v) { return dynamic_cast<Quirel_NoFocusRadioButton*>(&v) != nullptr; }));
}

// A check box of a dialog window ticked.
void dlgTick(kit::Window& window) {
  // Finds a check box by its button type and not by its title, so the helper works for every
  // dialog here.
  kit::View* v = window.contentView()->findView([](kit::View& view) {
    auto* b = dynamic_cast<kit::Button*>(&view);
    return b && b->buttonType() == kit::ButtonType::Switch;
  });
  ASSERT_NE(v, nullptr);
  static_cast<kit::Button*>(v)->performClick();
}

// Initial settings whose model parameters are given directly.
fnd::Dictionary initWithParameters(const std::string& folder, const fnd::Dictionary& parameters) {
  // Starts from the usual settings of the folder and replaces the whole parameter entry; nothing
  // is merged into the old one.
  fnd::Dictionary init = modelInitSetting(folder);
  init.set("Uthric", parameters);
  return init;
}

class ControllerDialogs : public ::testing::Test {
 protected:
  // A modal answer still queued means that a dialog the test expected never ran. It would also
  // answer a window of the next test.
  void TearDown() override { EXPECT_EQ(dlgApp().pendingModalResponders(), 0u); }
  DataSourceStandIn ds;
  windows_test::FakeMessages messages;
  // Answers the localisation question as the controller's own observer would.
  fnd::NotificationCenter::Token lc = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_PVLocalizedBundle::kLocalizePostName, nullptr, [](const fnd::Notification& n) {
        // The answer goes into the object the request carries. A notification that carries none is
        // passed over.
        if (auto carrier = Quirel_PVLocalizedBundle::fromLocalizeRequest(n))
          carrier->setLocalizedBundleStr(fnd::Bundle::main().identifier());
      });
};

}  // namespace

TEST_F(ControllerDialogs, PullScanEndWithTheChoiceOffAnswersWithoutAWindow) {
  const std::string folder = freshSettingsFolder("uim-pull-end");
  auto init = fnd::makeShared(modelInitSetting(folder));
  Quirel_UserInterfaceModule uim;
  EXPECT_TRUE(uim.getShowMultiPDFScanEndMsg());

  // Kind 1 asks; its box ticked and the dialog closed switches the question off.
  EXPECT_EQ(uim.showMultiPagePDFPullScanEndDialog(1, init), 0);
  ASSERT_NE(uim.getMultiPDFDialog(), nullptr);
  EXPECT_TRUE(uim.getMultiPDFDialog()->window()->isVisible());
  dlgTick(*uim.getMultiPDFDialog()->window());
  uim.closeMultiPagePDFPullScanEndDialog();
  EXPECT_EQ(uim.getMultiPDFDialog(), nullptr);
  EXPECT_FALSE(uim.getShowMultiPDFScanEndMsg());

  // The next kind 1: button 1 on the next pass, no window.
  ds.requests.clear();
  EXPECT_EQ(uim.showMultiPagePDFPullScanEndDialog(1, init), 1);
  EXPECT_EQ(uim.getMultiPDFDialog(), nullptr);
  EXPECT_EQ(ds.count(Quirel_MultiPDFDialog::kPullEndPost), 0) << "not from inside the call";
  // The automatic answer leaves only when the loop turns, so a caller is not called back while
  // still inside its own request.
  dlgRunPasses();
  ASSERT_EQ(ds.count(Quirel_MultiPDFDialog::kPullEndPost), 1);
  EXPECT_EQ(ds.requestInfo.back().integer(Quirel_MultiPDFDialog::kButton), 1);

  // Other kinds still show theirs, and its press reaches the data source from the controller.
  EXPECT_EQ(uim.showMultiPagePDFPullScanEndDialog(0, init), 0);
  ASSERT_NE(uim.getMultiPDFDialog(), nullptr);
  // The mouse-down query reports a press through this object: it stays 0 as long as nothing was
  // pressed and becomes 1 after the exit button.
  auto cancel = std::make_shared<Quirel_progressCancelStatus>();
  uim.multiPagePDFPullScanEndDialogMousedownEvent(cancel);
  EXPECT_EQ(cancel->getCancelNum(), 0);
  uim.getMultiPDFDialog()->pullEndExitButton()->performClick();
  dlgRunPasses();
  // The list was not cleared in between, so this is the automatic answer from before plus the one
  // press; the exit button sends 0.
  EXPECT_EQ(ds.count(Quirel_MultiPDFDialog::kPullEndPost), 2);
  EXPECT_EQ(ds.requestInfo.back().integer(Quirel_MultiPDFDialog::kButton), 0);
  uim.multiPagePDFPullScanEndDialogMousedownEvent(cancel);
  EXPECT_EQ(cancel->getCancelNum(), 1);
  uim.closeMultiPagePDFPullScanEndDialog();

  // Any kind but 0 asks (Scan and the box); only kind 1 has its question switched off.
  for (const std::int32_t kind : {0, 2}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(uim.showMultiPagePDFPullScanEndDialog(kind, init), 0);
    ASSERT_NE(uim.getMultiPDFDialog(), nullptr);
    // Both sides must agree: the exit button is there for kind 0 and missing for kind 2.
    EXPECT_EQ(uim.getMultiPDFDialog()->pullEndExitButton() == nullptr, kind != 0);
    uim.closeMultiPagePDFPullScanEndDialog();
  }

  // Without settings nothing is shown.
  EXPECT_EQ(uim.showMultiPagePDFPullScanEndDialog(0, nullptr), 0);
  EXPECT_EQ(uim.getMultiPDFDialog(), nullptr);
  EXPECT_EQ(uim.showMultiPagePDFPushScanEndDialog(2, nullptr), 0);
  EXPECT_EQ(uim.getMultiPDFDialog(), nullptr);
}

TEST_F(ControllerDialogs, PushScanEndShowsUntilClosed) {
  const std::string folder = freshSettingsFolder("uim-push-end");
  Quirel_UserInterfaceModule uim;
  EXPECT_EQ(uim.showMultiPagePDFPushScanEndDialog(7, fnd::makeShared(modelInitSetting(folder))), 0);
  ASSERT_NE(uim.getMultiPDFDialog(), nullptr);
  EXPECT_EQ(uim.getMultiPDFDialog()->pushEndScanPicture(), "PDF_5Button_N.tif");
  // The press sends its answer to the data source; the dialog itself is taken down by the explicit
  // close at the end.
  uim.getMultiPDFDialog()->pushEndScanButton()->performClick();
  dlgRunPasses();
  ASSERT_EQ(ds.count(Quirel_MultiPDFDialog::kPushEndPost), 1);
  EXPECT_EQ(ds.requestInfo.back().integer(Quirel_MultiPDFDialog::kButton), 1);
  uim.closeMultiPagePDFPushScanEndDialog();
  EXPECT_EQ(uim.getMultiPDFDialog(), nullptr);
}

TEST_F(ControllerDialogs, PushStartSwitchOffIsStoredAtOnce) {
  const std::string folder = freshSettingsFolder("uim-push-start");
  // An entry that has nothing to do with the dialogs, put there to show that storing a choice
  // updates the file and does not replace it.
  writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"Mode", 2}});
  auto init = fnd::makeShared(modelInitSetting(folder));
  Quirel_UserInterfaceModule uim;
  // Has to be registered first, because the call below returns only when the modal window has been
  // answered.
  dlgApp().onNextModalWindow([](kit::Window& w) {
    dlgTick(w);
    dlgButtonTitled(w, "OK")->performClick();
  });
  EXPECT_EQ(uim.showMultiPagePDFPushScanStartDialog(init), 1);
  // Read while the controller is still alive, so the choice cannot have been written by its
  // destructor.
  const std::optional<fnd::Dictionary> stored = readPlist(folder + "InitSetting.xml");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->integer("Mode"), 2) << "the rest of the file stays";
  EXPECT_FALSE(stored->dictionary("UIOFFMode").boolean("ShowMultiPDFScanStartMessage"));
  EXPECT_TRUE(stored->dictionary("UIOFFMode").boolean("ShowAutoScanConfirmMessage"));
  // Switched off: no window the next time.
  EXPECT_EQ(uim.showMultiPagePDFPushScanStartDialog(init), 1);
}

TEST_F(ControllerDialogs, AutoScanConfirmationOnlyWithInstalledHelp) {
  const std::string folder = freshSettingsFolder("uim-auto-scan");
  // A web-manual model: its help counts as installed.
  fnd::Dictionary parameters = modelParametersWith([](fnd::Dictionary&) {});
  parameters.set("HelpFileInfo", fnd::Dictionary{{"WEBM_CTV", "CTV=2.0"}});
  auto init = fnd::makeShared(initWithParameters(folder, parameters));
  Quirel_UserInterfaceModule uim;
  dlgApp().onNextModalWindow([](kit::Window& w) {
    dlgTick(w);
    dlgButtonTitled(w, "OK")->performClick();
  });
  EXPECT_EQ(uim.showAutoScanStartDialog(init), 1);
  const std::optional<fnd::Dictionary> stored = readPlist(folder + "InitSetting.xml");
  // The file is there because the choice was stored; the second half of the test shows that
  // without a question none appears.
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->dictionary("UIOFFMode").boolean("ShowAutoScanConfirmMessage"));

  // A guide-viewer model without its viewer shows nothing.
  const std::string other = freshSettingsFolder("uim-auto-scan-viewer");
  fnd::Dictionary viewerParameters = modelParametersWith([](fnd::Dictionary& s) {
    s.set("Ver1500Later", true);
    s.set("Ver1910Later", false);
  });
  viewerParameters.set("HelpFileInfo", fnd::Dictionary{{"ManualInfoFile", other + "missing.plist"}});
  auto viewerInit = fnd::makeShared(initWithParameters(other, viewerParameters));
  // A new controller, so the choice switched off in the first one cannot be the reason that no
  // window comes up.
  Quirel_UserInterfaceModule second;
  // Again 1, the value that lets the scan go on, and since nothing was asked nothing is written to
  // the folder.
  EXPECT_EQ(second.showAutoScanStartDialog(viewerInit), 1);
  EXPECT_FALSE(readPlist(other + "InitSetting.xml"));
}

TEST_F(ControllerDialogs, QuietModeDialogAndThePreferences) {
  // A scanner-only device: the choice is the preferences', and a change is stored.
  const std::string folder = freshSettingsFolder("uim-quiet-sfs");
  auto sfs = fnd::makeShared(initWithParameters(folder, modelParametersWith([](fnd::Dictionary& s) {
    s.set("SFS", true);
    s.set("MFP", false);
  })));
  {
    Quirel_UserInterfaceModule uim;
    dlgApp().onNextModalWindow([](kit::Window& w) {
      Quirel_NoFocusRadioButton* radio = dlgRadio(w);
      ASSERT_NE(radio, nullptr);
      // The second row switches quiet mode on, which differs from the value at the start; the file
      // is written because of that change.
      radio->performClickOnCell(1, 0);
      dlgButtonTitled(w, "OK")->performClick();
    });
    uim.showSilentTimeSettingDialog(sfs, nullptr);
  }
  const std::optional<fnd::Dictionary> preference = readPlist(folder + "Preference.xml");
  ASSERT_TRUE(preference) << "a changed quiet mode is written";
  {
    // The controller that ran the dialog is gone by now, so the value found here can only come
    // from the file.
    Quirel_UserInterfaceModule uim;
    auto info = uim.readPreferenceXMLAtPreferenceDirPath(folder, folder + "temp/", "/tmp/", "IMG", nullptr);
    EXPECT_TRUE(info->getQuietMode());
  }
  EXPECT_EQ(ds.count("NC_GetSilentSetting"), 0) << "not asked of the device";
  EXPECT_EQ(ds.count("Click_CloseButton"), 1) << "the dialog was the whole interface";

  // Any other device: the device is asked, the preferences stay untouched.
  const std::string other = freshSettingsFolder("uim-quiet-mfp");
  auto mfp = fnd::makeShared(initWithParameters(other, modelParametersWith([](fnd::Dictionary& s) {
    s.set("SFS", false);
    s.set("MFP", true);
  })));
  // The device answers its setting.
  fnd::NotificationCenter::Token device = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_PostNotification::kOverrideNotification, nullptr, [](const fnd::Notification& n) {
        // Other requests use the same notification, so the name inside is compared and everything
        // else passes unanswered.
        if (!n.userInfo || n.userInfo->string(Quirel_PostNotification::kOverrideNotificationName) != "NC_GetSilentSetting")
          return;
        // The reply is written into the dictionary the request brought along, where the sender
        // finds it when the post returns. The hours run from 21 to 7 and so cross midnight.
        for (const auto& [k, v] : fnd::Dictionary{{"FuncStatus", 0}, {"SilentSetting", 1}, {"StartHour", 21},
                                                  {"StartMinutes", 0}, {"EndHour", 7}, {"EndMinutes", 0}})
          n.userInfo->set(k, v);
      });
  Quirel_UserInterfaceModule uim;
  // Cancel is enough here: the device is asked before the user decides, and no preference file may
  // appear.
  dlgApp().onNextModalWindow([](kit::Window& w) { dlgButtonTitled(w, "Cancel")->performClick(); });
  uim.showSilentTimeSettingDialog(mfp, nullptr);
  EXPECT_EQ(ds.count("NC_GetSilentSetting"), 1);
  EXPECT_FALSE(fs::exists(other + "Preference.xml"));
}

TEST_F(ControllerDialogs, UtilityDialogThatCannotBeBuiltClosesTheDriver) {
  const std::string folder = freshSettingsFolder("uim-utility-missing");
  Quirel_UserInterfaceModule uim;
  // Without settings there is no dialog to show. As it would have been the whole interface, the
  // controller asks for the close itself, so the driver is not left open with nothing on the
  // screen.
  uim.showAutoPowerSettingDialog(nullptr, nullptr);
  EXPECT_EQ(ds.count("Click_CloseButton"), 1);
  // Here settings are given, but their parameters hold nothing the dialog could be built from; the
  // outcome is the same, one more close request.
  uim.showSilentTimeSettingDialog(fnd::makeShared(initWithParameters(folder, fnd::Dictionary{{"Other", 1}})), nullptr);
  EXPECT_EQ(ds.count("Click_CloseButton"), 2);
  // The close request comes from the controller, which the root relays.
  EXPECT_EQ(ds.requests.back(), "Click_CloseButton");
}

TEST_F(ControllerDialogs, AnOpenEndOfPageDialogGoesWithTheWindow) {
  const std::string folder = freshSettingsFolder("uim-pull-end-window");
  Controller c(modelInitSetting(folder));
  ASSERT_NE(c.window(), nullptr);
  EXPECT_EQ(c->showMultiPagePDFPullScanEndDialog(1, fnd::makeShared(modelInitSetting(folder))), 0);
  ASSERT_NE(c->getMultiPDFDialog(), nullptr);
  // The dialog is still open here, and nobody closes it by its own call. Taking down the main
  // window has to do that as well.
  c->terminateMainWindowMainThreadMode();
  EXPECT_EQ(c->getMultiPDFDialog(), nullptr);
  // A late activation finds no dialog holding on to the closed window.
  fnd::NotificationCenter::defaultCenter().post(Quirel_MultiPDFDialog::kAppBecomeActivePost, c->notificationSender());
}
