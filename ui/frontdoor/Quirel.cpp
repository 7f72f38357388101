/*
 * Routes calls from the data source to the window controller, the progress window or the installed
 * message port. The settings and the request should be set before createMainWindow, because that
 * is where the mode is worked out from them; showMainWindow and terminateMainWindow then branch on
 * it. Most other window calls pass through a mode gate that yields null, and so drops the call,
 * when the mode does not fit. Progress calls need only the progress window, and messages need
 * neither owned object. Posts from the owned objects come back through overrideNotification and go
 * out again in the root's name.
 */
#include "ui/frontdoor/Quirel.h"

#include <algorithm>

#include "ui/base/PostNotification.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/windows/MessagePort.h"
#include "ui/windows/ProgressWindow.h"

namespace {

// Counts the exact text "%d" and steps past both characters after each hit: "Page %d of %d" gives
// 2, while "%2d" is not counted.
std::size_t countPlaceholders(const std::string& format) {
  std::size_t count = 0;
  for (std::size_t at = format.find("%d"); at != std::string::npos; at = format.find("%d", at + 2)) ++count;
  return count;
}

}  // namespace

Quirel::Quirel() : Quirel(kUseProgressWindow | kUseWindowController) {}

// The range test comes first so that a value such as 5, which has bit 1 set, makes nothing instead
// of a progress window.
Quirel::Quirel(std::uint32_t flags) {
  if (flags <= 3) {
    if (flags & kUseProgressWindow) mProgressWindow = newProgressWindow();
    if (flags & kUseWindowController) mUim = newWindowController();
  }
  // Must come after both objects are made, since the observers are registered against their sender
  // identities.
  startOverrideNotification();
}

std::unique_ptr<Quirel_MainWindowControllerPort> Quirel::newWindowController() {
  return std::make_unique<Quirel_UserInterfaceModule>();
}

// Constant because newWindowController() makes a controller unconditionally; if that ever becomes
// conditional, this answer has to follow it.
bool Quirel::canMakeMainWindow() { return true; }

std::unique_ptr<Quirel_ProgressWindowPort> Quirel::newProgressWindow() {
  return std::make_unique<Quirel_ProgressWindow>();
}

Quirel::Quirel(std::unique_ptr<Quirel_MainWindowControllerPort> windowController,
               std::unique_ptr<Quirel_ProgressWindowPort> progressWindow)
    : mUim(std::move(windowController)), mProgressWindow(std::move(progressWindow)) {
  startOverrideNotification();
}

// The relay captures this, so the observers have to go before the root does. This body runs before
// the members are destroyed, so a post that an owned object makes while being destroyed is no
// longer relayed. The second removal takes away whatever else is registered for this root.
Quirel::~Quirel() {
  stopOverrideNotification();
  fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

// --- override channel -------------------------------------------------------------------------

void Quirel::startOverrideNotification() {
  auto& center = fnd::NotificationCenter::defaultCenter();
  // Both registrations share this one relay. An object that is missing or has a null identity gets
  // no observer.
  auto relay = [this](const fnd::Notification& n) { overrideNotification(n); };
  // The filters name the owned objects: a wrapped post from any other sender reaches nobody.
  if (mUim && mUim->notificationSender())
    center.addObserver(this, Quirel_PostNotification::kOverrideNotification, mUim->notificationSender(), relay);
  if (mProgressWindow && mProgressWindow->notificationSender())
    center.addObserver(this, Quirel_PostNotification::kOverrideNotification, mProgressWindow->notificationSender(),
                       relay);
}

// Removes only the override observers, for both senders at once; startOverrideNotification() can
// register them again.
void Quirel::stopOverrideNotification() {
  fnd::NotificationCenter::defaultCenter().removeObserver(this, Quirel_PostNotification::kOverrideNotification);
}

// Unwraps one post: the real name travels inside userInfo, and the same userInfo goes out again
// under that name. A post without userInfo, or whose name is absent, not a string or empty, is
// dropped. The new sender is this root, which the filters do not match, so a re-post cannot come
// back here and loop.
void Quirel::overrideNotification(const fnd::Notification& notification) {
  if (!notification.userInfo) return;
  const fnd::Value* name = notification.userInfo->find(Quirel_PostNotification::kOverrideNotificationName);
  if (!name || !name->isString() || name->toString().empty()) return;
  fnd::NotificationCenter::defaultCenter().post(name->toString(), this, notification.userInfo);
}

// --- settings ---------------------------------------------------------------------------------

void Quirel::setInitSetting(const fnd::Dictionary* initSetting) {
  // The copy cuts the tie to the caller's dictionary, which may change or go away after the call.
  // A later call puts a new copy in place and does not alter the one handed out before.
  mInitSettingData = initSetting ? fnd::makeShared(*initSetting) : nullptr;
  // Only the progress window hears of new settings now; the controller receives them when
  // showMainWindow() or one of the multi-page or auto-scan dialogs passes them on.
  if (mProgressWindow) mProgressWindow->setInitSettingMainThreadMode(mInitSettingData);
}

// The controller gets the request at once, and the root keeps it too because createMainWindow()
// and showMainWindow() read it.
void Quirel::setTWAINRequest(const fnd::Dictionary* request) {
  mTWAINRequest = request ? fnd::makeShared(*request) : nullptr;
  if (mUim) mUim->setTWAINRequest(mTWAINRequest);
}

// The pointer is not kept here, so without a controller it is simply dropped.
void Quirel::setTWAINObject(void* object) {
  if (mUim) mUim->setTWAINObject(object);
}

// --- main window ------------------------------------------------------------------------------

Quirel_MainWindowControllerPort* Quirel::inMainWindowMode() const {
  // Before createMainWindow() the mode is kModeNone (-1), so calls through this gate do nothing
  // until then.
  return mUim && mUIMode == kModeMainWindow ? mUim.get() : nullptr;
}

// Preview calls pass in the UI-less mode as well, but not in the two setting-dialog modes.
Quirel_MainWindowControllerPort* Quirel::inMainWindowOrUILessMode() const {
  return mUim && (mUIMode == kModeMainWindow || mUIMode == kModeUILess) ? mUim.get() : nullptr;
}

void Quirel::createMainWindow() {
  if (!mUim) return;
  // Starts again from the main window on each call, so a mode left from an earlier session does
  // not carry over.
  mUIMode = kModeMainWindow;
  if (mInitSettingData && mInitSettingData->contains("UILessMode") && mInitSettingData->integer("UILessMode") == 1)
    mUIMode = kModeUILess;
  // With UILessMode, QuietSetting and AutoPowerSetting all 1, the mode goes 0, 1, 2, 3 and ends as
  // auto power. Reordering these tests changes which one wins.
  if (mTWAINRequest) {
    // A later test overrides an earlier one.
    if (mTWAINRequest->integer("QuietSetting") == 1) mUIMode = kModeQuietSetting;
    if (mTWAINRequest->integer("AutoPowerSetting") == 1) mUIMode = kModeAutoPowerSetting;
  }
  // The other modes build nothing yet; their scan or dialog starts in showMainWindow().
  if (mUIMode == kModeMainWindow) mUim->createMainWindowMainThreadMode();
}

void Quirel::showMainWindow() {
  if (!mUim) return;
  switch (mUIMode) {
    case kModeMainWindow:
      // The settings go in before the window is shown, so that it opens with them.
      mUim->setInitSettingMainThreadMode(mInitSettingData);
      mUim->showMainWindowMainThreadMode();
      break;
    case kModeUILess: {
      mUim->setInitSettingMainThreadMode(mInitSettingData);
      // scanDic points into mTWAINRequest and is lent for this call only. A missing request, a
      // missing entry or one that is not a dictionary all become null.
      const fnd::Value* scanDic = mTWAINRequest ? mTWAINRequest->find("ScanDic") : nullptr;
      mUim->startUILessScanMainThreadMode(scanDic && scanDic->isDictionary() ? &scanDic->toDictionary() : nullptr);
      break;
    }
    case kModeQuietSetting:
      // The setting dialogs take both dictionaries as arguments, so no separate setInitSetting
      // call comes first.
      mUim->showSilentTimeSettingDialog(mInitSettingData, mTWAINRequest);
      break;
    case kModeAutoPowerSetting:
      mUim->showAutoPowerSettingDialog(mInitSettingData, mTWAINRequest);
      break;
    // Reached with kModeNone, that is, when show is called before create.
    default:
      break;
  }
}

void Quirel::closeMainWindow() {
  // Acts in main-window mode only; the other modes are ended through terminateMainWindow().
  if (auto* uim = inMainWindowMode()) uim->closeMainWindowMainThreadMode();
}

// Picks the counterpart of what showMainWindow() started for the same mode. mUIMode is left as it
// is, so later calls still pass the mode gates as before.
void Quirel::terminateMainWindow() {
  if (!mUim) return;
  switch (mUIMode) {
    case kModeMainWindow: mUim->terminateMainWindowMainThreadMode(); break;
    case kModeUILess: mUim->terminateUILessScanMainThreadMode(); break;
    case kModeQuietSetting: mUim->terminateSilentTimeSettingDialog(); break;
    case kModeAutoPowerSetting: mUim->terminateAutoPowerSettingDialog(); break;
    default: break;
  }
}

void Quirel::activateMainWindow() {
  if (auto* uim = inMainWindowMode()) uim->activateMainWindowMainThreadMode();
}

void Quirel::setPreviewMakeSize(std::int32_t width, std::int32_t height) {
  if (auto* uim = inMainWindowOrUILessMode()) uim->setPreviewMakeSizeMainThreadMode(width, height);
}

void Quirel::setPreviewData(std::int32_t byteCount, const std::uint8_t* data) {
  // Count and pointer go on as given; the root keeps no copy of the data.
  if (auto* uim = inMainWindowOrUILessMode()) uim->setPreviewDataMainThreadMode(byteCount, data);
}

void Quirel::drawPreviewArea() {
  if (auto* uim = inMainWindowOrUILessMode()) uim->drawPreviewAreaMainThreadMode();
}

void Quirel::endPreview(const fnd::Dictionary* info) {
  if (auto* uim = inMainWindowOrUILessMode()) uim->endPreviewMainThreadMode(info);
}

void Quirel::setEnableMainWindowControl() {
  if (auto* uim = inMainWindowMode()) uim->setEnableMainWindowControlMainThreadMode();
}

void Quirel::setDisableMainWindowControl() {
  if (auto* uim = inMainWindowMode()) uim->setDisableMainWindowControlMainThreadMode();
}

void Quirel::endScan() {
  if (auto* uim = inMainWindowMode()) uim->endScanMainThreadMode();
}

// --- progress window --------------------------------------------------------------------------

void Quirel::createProgressWindow() {
  if (mProgressWindow) mProgressWindow->createProgressWindowMainThreadMode();
}

void Quirel::setInformationData(const fnd::Dictionary* info) {
  if (mProgressWindow) mProgressWindow->setInformationDataMainThreadMode(info);
}

void Quirel::showProgressWindow() {
  if (mProgressWindow) mProgressWindow->showProgressWindowMainThreadMode();
}

void Quirel::activateProgressWindow() {
  if (mProgressWindow) mProgressWindow->activateProgressWindowMainThreadMode();
}

void Quirel::setPercentage(std::int16_t percent) {
  if (mProgressWindow) mProgressWindow->setPercentageMainThreadMode(percent);
}

void Quirel::setScanningInfo(std::int16_t now, std::int16_t total, std::int16_t source) {
  if (mProgressWindow) mProgressWindow->setScanningInfoMainThreadMode(now, total, source);
}

void Quirel::setEstimatedRemainingTime(std::int32_t minutes) {
  if (mProgressWindow) mProgressWindow->setEstimatedRemainingTimeMainThreadMode(minutes);
}

void Quirel::setMessageFieldInfo(std::int32_t messageNumber, const std::optional<std::string>& format,
                                 const std::vector<std::int32_t>& numbers) {
  if (!mProgressWindow) return;
  std::vector<std::int32_t> passed;
  if (format && !format->empty()) {
    // For "%d of %d" and the numbers 3, 10, 7 two are wanted, so 3 and 10 are passed; with only 3
    // given, just 3 is. Four placeholders pass none.
    const std::size_t wanted = countPlaceholders(*format);
    // Only numbers the caller really gave are passed: a format with more placeholders than
    // numbers leaves the rest unfilled rather than inventing values.
    if (wanted >= 1 && wanted <= 3)
      passed.assign(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, numbers.size())));
  }
  // The window is told in every case, with an empty list when the format is null or empty, because
  // the message number alone may matter.
  mProgressWindow->setMessageFieldInfoMainThreadMode(messageNumber, format, passed);
}

void Quirel::closeProgressWindow() {
  if (mProgressWindow) mProgressWindow->closeProgressWindowMainThreadMode();
}

void Quirel::attachMousedownEvent(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (mProgressWindow) mProgressWindow->attachMousedownEventMainThreadMode(status);
}

void Quirel::displayCalibrationProcWindow(std::int32_t displayMode) {
  if (mProgressWindow) mProgressWindow->displayCalibrationProcWindowMainThreadMode(displayMode);
}

void Quirel::closeCalibrationProcWindow() {
  if (mProgressWindow) mProgressWindow->closeCalibrationProcWindowMainThreadMode();
}

void Quirel::displayScannerConnectWindow() {
  if (mProgressWindow) mProgressWindow->displayScannerConnectWindowMainThreadMode();
}

void Quirel::closeScannerConnectWindow() {
  if (mProgressWindow) mProgressWindow->closeScannerConnectWindowwMainThreadMode();
}

// --- messages ---------------------------------------------------------------------------------

std::int32_t Quirel::showMessage(std::int32_t messageNumber, std::int32_t errNum1, std::int32_t errNum2,
                                 std::int32_t errNum3) {
  // Through the port the program installs, so the root needs no window layer of its own; with
  // none installed (a library test) there is nobody to answer, which reads as Cancel.
  Quirel_MessagePort* port = Quirel_MessagePort::installed();
  return port ? port->MES_ShowMessageAndNumberMainThreadMode(messageNumber, errNum1, errNum2, errNum3) : 0;
}

// LauchApp selects the port method: 1 the variant ending in 2, 0 the plain one. Any other value
// shows nothing and returns 0, the same answer as with no port installed.
std::int32_t Quirel::showNetworkErrorMessage(std::int32_t messageNumber, std::int32_t errNum1, std::int32_t errNum2,
                                             std::int32_t errNum3, std::int32_t LauchApp) {
  Quirel_MessagePort* port = Quirel_MessagePort::installed();
  if (!port) return 0;
  if (LauchApp == 1) return port->MES_NetworkErrorMessageAndNumberMainThreadMode2(messageNumber, errNum1, errNum2, errNum3);
  if (LauchApp == 0) return port->MES_NetworkErrorMessageAndNumberMainThreadMode(messageNumber, errNum1, errNum2, errNum3);
  return 0;
}

// --- after-scan windows -----------------------------------------------------------------------

void Quirel::scanRetryStart() {
  // From here to endScannerTest() the calls go through the main-window gate, so in the other modes
  // they are dropped silently.
  if (auto* uim = inMainWindowMode()) uim->scanRetryStart();
}

void Quirel::showScanResultWindow() {
  if (auto* uim = inMainWindowMode()) uim->showScanResultWindow();
}

void Quirel::addScanResultImage(const fnd::Dictionary* info) {
  if (auto* uim = inMainWindowMode()) uim->addScanResultImage(info);
}

void Quirel::closeScanResultWindow() {
  if (auto* uim = inMainWindowMode()) uim->closeScanResultWindow();
}

void Quirel::startEventScanResultWindow() {
  if (auto* uim = inMainWindowMode()) uim->startEventScanResultWindow();
}

void Quirel::scanResultMousedownEvent2(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (auto* uim = inMainWindowMode()) uim->scanResultMousedownEvent2(status);
}

void Quirel::enableMultiScanWindow() {
  if (auto* uim = inMainWindowMode()) uim->setEnableMultiScanWindow();
}

void Quirel::showCloseSelectWindow() {
  if (auto* uim = inMainWindowMode()) uim->showCloseSelectWindow();
}

void Quirel::showSavePathWindow() {
  if (auto* uim = inMainWindowMode()) uim->showSavePathWindow();
}

std::int32_t Quirel::showSavePathModalWindow() {
  auto* uim = inMainWindowMode();
  // The fallback is 1 here, not 0 as in showMessage(), and it also applies when a controller
  // exists but the mode is not the main window.
  return uim ? uim->showSavePathModalWindow() : 1;
}

void Quirel::closeSelectMousedownEvent2(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (auto* uim = inMainWindowMode()) uim->closeSelectMousedownEvent2(status);
}

void Quirel::closeCloseSelectWindow() {
  if (auto* uim = inMainWindowMode()) uim->closeCloseSelectWindow();
}

void Quirel::closeSavePathWindow() {
  if (auto* uim = inMainWindowMode()) uim->closeSavePathWindow();
}

void Quirel::manualCalibrationError(const fnd::Dictionary* info) {
  if (auto* uim = inMainWindowMode()) uim->manualCalibrationError(info);
}

void Quirel::displayScannerTestStatus(const fnd::Dictionary* info) {
  if (auto* uim = inMainWindowMode()) uim->displayScannerTestStatus(info);
}

void Quirel::endScannerTest(const fnd::Dictionary* info) {
  if (auto* uim = inMainWindowMode()) uim->endScannerTest(info);
}

// --- multi-page and auto-scan dialogs: a controller is enough, whatever the mode ---------------

std::int32_t Quirel::showMultiPagePDFPullScanEndDialog(std::int32_t number) {
  // These dialogs receive the kept settings on each call, which may be null if none were set.
  // Without a controller the two scan-end dialogs answer 0.
  return mUim ? mUim->showMultiPagePDFPullScanEndDialog(number, mInitSettingData) : 0;
}

void Quirel::multiPagePDFPullScanEndDialogMousedownEvent(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (mUim) mUim->multiPagePDFPullScanEndDialogMousedownEvent(status);
}

void Quirel::closeMultiPagePDFPullScanEndDialog() {
  if (mUim) mUim->closeMultiPagePDFPullScanEndDialog();
}

std::int32_t Quirel::showMultiPagePDFPushScanStartDialog() {
  // The two scan-start dialogs fall back to 1 instead, so the fallbacks must not be unified.
  return mUim ? mUim->showMultiPagePDFPushScanStartDialog(mInitSettingData) : 1;
}

std::int32_t Quirel::showMultiPagePDFPushScanEndDialog(std::int32_t number) {
  return mUim ? mUim->showMultiPagePDFPushScanEndDialog(number, mInitSettingData) : 0;
}

void Quirel::multiPagePDFPushScanEndDialogMousedownEvent(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (mUim) mUim->multiPagePDFPushScanEndDialogMousedownEvent(status);
}

void Quirel::closeMultiPagePDFPushScanEndDialog() {
  if (mUim) mUim->closeMultiPagePDFPushScanEndDialog();
}

// This one is an ordinary message, number 1900 with no error numbers. It goes through the message
// port, so it needs no controller and answers 0 when no port is installed.
std::int32_t Quirel::showMultiPagePDFPushScanAddPageDialog() { return showMessage(1900, 0, 0, 0); }

std::int32_t Quirel::showAutoScanStartDialog() {
  return mUim ? mUim->showAutoScanStartDialog(mInitSettingData) : 1;
}
