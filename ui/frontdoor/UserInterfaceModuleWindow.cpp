// The window's contents: the modes, the mode tabs, the Preferences and Close buttons, the
// preview toolbar and the preview frame, and the observers through which the modes, the
// adjustment dialogs and the controls reach the controller.

#include "kit/View.h"
#include "ui/base/MainWindowLayout.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/base/PostNotification.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_Separator.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/InfoDlgPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusView.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/modes/multiscan/MultiScanMode.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"
#include "ui/windows/GetMainWindowObj.h"

namespace {

// The string table from which the two window buttons take their titles.
constexpr const char* kUimWindowTable = "UserInterface";

}  // namespace

// Builds from the inside out: the modes, the tabs, the buttons, the modes' own items, the toolbar,
// the preview, and the observers last. The main window, the localized strings, the display manager
// and mConnectFAU have to be set beforehand, since they are handed on here.
void Quirel_UserInterfaceModule::setUIInitSetting_CreateMainWindow(
    const std::shared_ptr<Quirel_UIScannerInfo>& scannerInfo) {
  // The three modes get the same collaborators before any of them is asked to create its items.
  // Only the multi-scan mode also takes the display manager.
  mStandardMode = std::make_unique<Quirel_StandardMode>(mCenter);
  mStandardMode->setUIMObject(identity());
  mStandardMode->setPVLocalizedString(mLSobj);
  mStandardMode->setMainWindow(mMainWindow);
  mStandardMode->setConnectFAU(mConnectFAU);
  mStandardMode->setScannerInfo(scannerInfo);
  mExtendMode = std::make_unique<Quirel_ExtendMode>(mCenter);
  mExtendMode->setUIMObject(identity());
  mExtendMode->setPVLocalizedString(mLSobj);
  mExtendMode->setMainWindow(mMainWindow);
  mExtendMode->setConnectFAU(mConnectFAU);
  mExtendMode->setScannerInfo(scannerInfo);
  mMultiMode = std::make_unique<Quirel_MultiScanMode>(mCenter);
  mMultiMode->setUIMObject(identity());
  mMultiMode->setPVLocalizedString(mLSobj);
  mMultiMode->setMainWindow(mMainWindow);
  mMultiMode->setConnectFAU(mConnectFAU);
  mMultiMode->setScannerInfo(scannerInfo);
  mMultiMode->setDisplayManager(mDisplay);

  // The newest generation has no multi-scan tab.
  mTabView = std::make_unique<Quirel_CTRLS_TabView>(true, true, !scannerInfo->isVer1900Later());
  kit::View* tabView = mTabView->getTabView();
  // The layout starts from the frame the tab view gave itself, so the tabs have to exist before
  // the frames can be worked out. The buttons and their strip take their places from the same
  // result.
  const Quirel_MainWindowLayout::Frames frames =
      Quirel_MainWindowLayout::mainWindowFrames(tabView->frame(), scannerInfo->isVer1400Later());
  tabView->setFrame(frames.tabView);
  mTabView->setDelegate(this);
  mMainWindow->addWindowItem(tabView);

  // The post name given here is the one registerMainWindowObservers listens for, so a change to
  // either has to be made in both. A title missing from the table becomes an empty string, and the
  // button is still built.
  const auto makeButton = [this](const fnd::Rect& rect, const char* postName, const char* titleKey) {
    auto button = std::make_unique<Quirel_CTRLS_PushButton>();
    button->setPushBTRect(rect);
    button->setPushBTActionPostNtf(postName);
    button->setPushBTTitle(mLSobj->ls_localizedStringForKey(titleKey, kUimWindowTable).value_or(std::string()));
    return button;
  };
  mPreferenceBtn = makeButton(frames.preferenceButton, "PreferenceButtonPost", "IDC_MAINSHEET_PREFSET_STR");
  mCloseWindowBtn = makeButton(frames.closeButton, "CloseMainWindowButtonPost", "IDC_MAINSHEET_CLOSE_STR");
  mButtonView = std::make_unique<Quirel_NoFocusView>(frames.buttonStrip);
  // The strip stays under the tabs, which keep their distance to the window's right edge.
  mButtonView->setAutoresizingMask(kit::kViewMinXMargin);
  // A layout without a strip leaves both buttons out of the window here, but they are still
  // created: the modes receive them below and the observers are tied to their controls.
  if (frames.hasButtonStrip) {
    mButtonView->addSubview(mPreferenceBtn->getPushBT());
    mButtonView->addSubview(mCloseWindowBtn->getPushBT());
    mMainWindow->addWindowItem(mButtonView.get());
  }

  // The modes get plain pointers while the controller keeps the buttons, so the buttons must not
  // be replaced while a mode may still use them. All three modes share the same two buttons.
  mStandardMode->setCloseMainWindowButton(mCloseWindowBtn.get());
  mStandardMode->setPreferenceButton(mPreferenceBtn.get());
  mExtendMode->setCloseMainWindowButton(mCloseWindowBtn.get());
  mExtendMode->setPreferenceButton(mPreferenceBtn.get());
  mMultiMode->setCloseMainWindowButton(mCloseWindowBtn.get());
  mMultiMode->setPreferenceButton(mPreferenceBtn.get());
  // Item creation follows the button setters, so each mode already knows both buttons when it
  // fills its tab.
  mStandardMode->createStandardItem(mTabView.get());
  mExtendMode->createExtendItem(mTabView.get());
  mMultiMode->createMultiScanItem(mTabView.get());

  // The toolbar and the preview frame are made before the observers, which reach into both.
  setUIInitSetting_CreateToolBarItem(scannerInfo);
  setUIInitSetting_CreatePreviewAreaItem();

  // A new window starts with no adjustment, zoom or tab change under way, whatever an earlier one
  // left behind.
  mColorBlcChgFlg = false;
  mToneBCChgFlg = false;
  mThresholdChgFlg = false;
  mHistChgFlg = false;
  mZooomBtnFlg = false;
  mTabChanging = false;
  mdsBundleURL.reset();

  // Registration stays last: it dereferences the toolbar, the preview frame, both buttons and the
  // extend mode, and a call before these exist would follow a null pointer.
  registerMainWindowObservers(*scannerInfo);
}

// Makes the toolbar, places its view in the window, lets each mode add its items and then adds the
// separators.
void Quirel_UserInterfaceModule::setUIInitSetting_CreateToolBarItem(
    const std::shared_ptr<Quirel_UIScannerInfo>& scannerInfo) {
  // Only the tool view and separator frames are read from this result. They are asked for with an
  // empty tab frame and no scanner generation, so they must not come to depend on either.
  const Quirel_MainWindowLayout::Frames frames = Quirel_MainWindowLayout::mainWindowFrames(fnd::Rect(), false);
  mToolbar = std::make_unique<Quirel_Toolbar>(scannerInfo, mCenter);
  auto toolView = std::make_shared<Quirel_CTRLS_TOOLView>();
  toolView->setToolViewRect(frames.toolView);
  mToolbar->setToolbarView(toolView);
  mMainWindow->addWindowItem(toolView->getToolView());
  // The modes fill the toolbar only once it has its view and that view is in the window.
  mStandardMode->createToolBarItem(mToolbar.get());
  mExtendMode->createToolBarItem(mToolbar.get());
  mMultiMode->createToolBarItem(mToolbar.get());

  // Each call makes a new separator and puts it into the tool view before returning it, so the
  // caller only has to hand it to the toolbar.
  const auto makeSeparator = [&](const fnd::Rect& rect) {
    auto separator = std::make_shared<Quirel_CTRLS_Separator>();
    separator->setRect(rect);
    toolView->setItem(separator->getSeparator());
    return separator;
  };
  // The five horizontal separators are separate objects that all start on the same frame; nothing
  // here sets them apart.
  mToolbar->setHorizontalSeparator1(makeSeparator(frames.horizontalSeparator));
  mToolbar->setHorizontalSeparator2(makeSeparator(frames.horizontalSeparator));
  mToolbar->setHorizontalSeparator3(makeSeparator(frames.horizontalSeparator));
  mToolbar->setHorizontalSeparator4(makeSeparator(frames.horizontalSeparator));
  mToolbar->setHorizontalSeparator5(makeSeparator(frames.horizontalSeparator));
  std::shared_ptr<Quirel_CTRLS_Separator> vertical = makeSeparator(frames.verticalSeparator);
  // Only the vertical separator gets a resizing mask, which lets its width follow the tool view.
  vertical->getSeparator()->setAutoresizingMask(kit::kViewWidthSizable);
  mToolbar->setVerticalSeparator1(vertical);

  // The toolbar may have no scan-info dialog; when it has one, the dialog is tied to the main
  // window as its parent.
  if (std::shared_ptr<Quirel_InfoDialog> info = mToolbar->getScanInfoDialog())
    info->setParentWindow(mMainWindow->getWindow());
}

// Uses the same fixed layout arguments as the toolbar and takes only the preview frame from it.
// One frame view serves all three modes, each adding its own items to it.
void Quirel_UserInterfaceModule::setUIInitSetting_CreatePreviewAreaItem() {
  const Quirel_MainWindowLayout::Frames frames = Quirel_MainWindowLayout::mainWindowFrames(fnd::Rect(), false);
  mPreviewFrame = std::make_unique<Quirel_CTRLS_PreviewFrame>();
  const fnd::Rect& r = frames.previewFrame;
  mPreviewFrame->setFrameViewRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
  mMainWindow->addWindowItem(mPreviewFrame->getFrameView());
  mStandardMode->createPreviewAreaItem(mPreviewFrame.get());
  mExtendMode->createPreviewAreaItem(mPreviewFrame.get());
  mMultiMode->createPreviewAreaItem(mPreviewFrame.get());
}

// Ties notification names to member functions. The blocks capture this as a plain pointer, so the
// observations have to be removed before the controller goes away.
void Quirel_UserInterfaceModule::registerMainWindowObservers(const Quirel_UIScannerInfo& scannerInfo) {
  using Handler = void (Quirel_UserInterfaceModule::*)(const fnd::Notification&);
  // Takes away the controller's earlier observation of the name before adding the new one, so
  // building the window a second time does not make a handler run twice for one notice. For the
  // same reason a second call with the same name would undo the first. A null sender accepts the
  // notice from anyone.
  const auto on = [this](const char* name, const void* sender, Handler handler) {
    mCenter.removeObserver(identity(), name);
    mCenter.addObserver(identity(), name, sender, [this, handler](const fnd::Notification& n) { (this->*handler)(n); });
  };
  // Two observations of one name from two senders: each filtered by its own sender.
  const auto also = [this](const char* name, const void* sender, Handler handler) {
    // Adds without removing, so it has to follow an "on" call for the same name, which clears what
    // an earlier window registered.
    mCenter.addObserver(identity(), name, sender, [this, handler](const fnd::Notification& n) { (this->*handler)(n); });
  };
  using U = Quirel_UserInterfaceModule;
  // Each adjustment has two notices, one while the value is changing and one when it is fixed, and
  // each goes to its own handler.
  on("COLOR_CHG_TO_MAIN", nullptr, &U::colorChanging);
  on("COLOR_FIX_TO_MAIN", nullptr, &U::colorFix);
  on("TONEBC_CHG_TO_MAIN", nullptr, &U::toneBCChanging);
  on("TONEBC_FIX_TO_MAIN", nullptr, &U::toneBCFix);
  on("HIST_CHG_TO_MAIN", nullptr, &U::histChanging);
  on("HIST_FIX_TO_MAIN", nullptr, &U::histFix);
  on("THRESHOLD_CHG_TO_MAIN", nullptr, &U::thresholdChanging);
  on("THRESHOLD_FIX_TO_MAIN", nullptr, &U::thresholdFix);
  // The tone, histogram and threshold dialogs share one handler here, registered under three
  // names.
  on("TITLE_DOWN_OK_FROM_TONEBC", nullptr, &U::titleDownFlgSetYes);
  on("TITLE_DOWN_OK_FROM_HIST", nullptr, &U::titleDownFlgSetYes);
  on("TITLE_DOWN_OK_FROM_THRE", nullptr, &U::titleDownFlgSetYes);
  on(Quirel_MainWindow::kZoomBtnOnPost, nullptr, &U::zoomBtnFlgYes);
  // "SHOW_ERROR_FROM_DLG", "CLOSE_ERROR_FROM_DLG", "removeThumbnailImagePost" and
  // "setScanSoundTimerPost" are answered by the scan-result window and the scan-end sound.
  on("setImageSourceAndColorModeStrPost", nullptr, &U::setImageSourceAndColorModeStr);
  on("setMainWindowObjectPost", nullptr, &U::setMainWindowObject);
  on(Quirel_GetMainWindowObj::kPostName, nullptr, &U::setMainWindowObjectMes);
  on("setStandardModeIDPost", nullptr, &U::setStandardModeID);
  on("setDefaultSettingFromExtendModePost", nullptr, &U::setDefaultSettingFromExtendMode);
  // These two are accepted from this controller's own extend mode only. The filter holds the
  // mode's present address, so a newly made mode needs a new registration.
  on("setChangeTabMessageStateFromExtendModePost", static_cast<const void*>(mExtendMode.get()),
     &U::setChangeTabMessageStateFromExtendMode);
  on("getChangeTabMessageStateFromExtendModePost", static_cast<const void*>(mExtendMode.get()),
     &U::getChangeTabMessageStateFromExtendMode);
  // The folder and sound dialogs share one handler for opening and one for closing.
  on("showModalDialog_FolderOpen", nullptr, &U::receiveShowModalDialog);
  on("showModalDialog_SoundOpen", nullptr, &U::receiveShowModalDialog);
  on("closeModalDialog_FolderOpen", nullptr, &U::receiveCloseModalDialog);
  on("closeModalDialog_SoundOpen", nullptr, &U::receiveCloseModalDialog);
  on("reDrawCropbyAutoCropButtonPost", nullptr, &U::reDrawCropbyAutoCropButton);
  on("setMCPointsByMultiCropButtonPost", nullptr, &U::setMCPointsByMultiCropButton);

  // Sender-filtered: each only from its own window or control.
  const Quirel_FloatingPanel* infoPanel = nullptr;
  // Without a scan-info dialog infoPanel stays null and its three observations are skipped.
  // Registering them with a null sender would drop the filter instead.
  if (std::shared_ptr<Quirel_InfoDialog> info = mToolbar->getScanInfoDialog()) infoPanel = info->getWindow();
  if (infoPanel) {
    on(Quirel_FloatingPanel::kMouseMovedPost, infoPanel, &U::mouseMovedOnPreview);
    on(Quirel_FloatingPanel::kOptionKeyDownPost, infoPanel, &U::optionKeyDown);
    on(Quirel_FloatingPanel::kOptionKeyUpPost, infoPanel, &U::optionKeyUp);
  }
  // The cast to kit::View picks the address that the filter compares. It has to match the pointer
  // the view posts as its sender, and in a class with several bases the two could differ.
  on(Quirel_PreviewFrameView::kMouseEventPost, static_cast<const kit::View*>(mPreviewFrame->getFrameView()),
     &U::mouseEventOnPreviewFrame);
  const Quirel_MainWindow* window = mMainWindow->getWindow();
  on(Quirel_MainWindow::kMouseMovedPost, window, &U::mouseMovedOnPreview);
  on(Quirel_MainWindow::kOptionKeyDownPost, window, &U::optionKeyDown);
  on(Quirel_MainWindow::kOptionKeyUpPost, window, &U::optionKeyUp);
  // The controls inside the buttons are the senders, not the button wrappers, so these are the
  // pointers to filter by.
  const void* preferenceControl = mPreferenceBtn->getPushBT();
  const void* closeControl = mCloseWindowBtn->getPushBT();
  on("PreferenceButtonPost", preferenceControl, &U::preferenceButtonAction);
  // Both buttons post the same button-down name. This call clears and registers it for
  // Preferences, and the Close button then adds its own. Were the Close button registered with
  // "on" as well, the Preferences observation would be lost.
  on(Quirel_NoFocusButton::kButtonDownPost, preferenceControl, &U::preferenceButtonDown);
  on("CloseMainWindowButtonPost", closeControl, &U::closeMainWindowButtonAction);
  also(Quirel_NoFocusButton::kButtonDownPost, closeControl, &U::closeMainWindowButtonDown);
  // Calibration is listened for only on scanners of the later generation that also calibrate by
  // hand; both conditions have to hold.
  if (scannerInfo.isVer1400Later() && scannerInfo.manualCalibration())
    on("PreferenceCalibrationStartPost", nullptr, &U::preferenceCalibrationStart);
}

// Turns any attempt to close into a request and refuses the close itself. The mode in front is
// disabled first: 2 is multi-scan, 1 is the advanced page, and any other value, or one whose mode
// object is missing, falls to the standard mode. With mMode at 0, for example, only the standard
// mode is disabled.
bool Quirel_UserInterfaceModule::windowShouldClose(kit::Window&) {
  // A number half typed into the advanced page is committed (or refused with its message) as a
  // press on the Close button commits it, whichever close the user took: the window manager's
  // close and the keyboard's press come with no mouse-down to do it.
  if (mMode == 1 && mExtendMode) mExtendMode->checkAndEnterTextField();
  // The window closes when the data source answers with the close request; until then the
  // user cannot work in it.
  if (mMode == 2 && mMultiMode) mMultiMode->setEnabledMainWindow(false);
  else if (mMode == 1 && mExtendMode) mExtendMode->setEnabledMainWindow(false);
  else if (mStandardMode) mStandardMode->setEnabledMainWindow(false);
  // Without preferences the answer is false; otherwise any value but 0 counts as true.
  const bool autoExit = mPreferenceInfo && mPreferenceInfo->getAutoExit() != 0;
  // The notice goes out after the window is disabled, so an observer that acts on it at once
  // already finds the window closed to input.
  Quirel_PostNotification(mCenter).postExternalNotificationName(
      "Click_CloseButton", identity(), fnd::makeShared(fnd::Dictionary{{"AutoExit", autoExit}}));
  return false;
}
