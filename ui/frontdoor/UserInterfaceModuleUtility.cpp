// The stand-alone dialogs the root asks for besides the main window: the device-utility
// dialogs (quiet mode, automatic power), the multi-page PDF dialogs and the automatic-scan
// confirmation. The choices not to show a dialog again reach "InitSetting.xml" at once.

#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "ui/base/PostNotification.h"
#include "ui/base/progressCancelStatus.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/MainWindow.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/settings/PVUtilityDialog.h"

namespace {

// The pointer returned leads into d itself, not to a copy, so it holds only while d lives
// unchanged. A null d, a missing key and a value of another type all give null, so the caller has
// one case to test.
const fnd::Dictionary* utilDictionaryAt(const fnd::Dictionary* d, std::string_view key) {
  if (!d) return nullptr;
  const fnd::Value* v = d->find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

// A null dictionary, a missing key and a value that is no string all give nullopt. A string that
// is present but empty is still returned, so a caller testing for a folder takes it as one.
std::optional<std::string> utilStringAt(const fnd::Dictionary* d, std::string_view key) {
  if (!d) return std::nullopt;
  const fnd::Value* v = d->find(key);
  if (!v || !v->isString()) return std::nullopt;
  return v->toString();
}

// The user's pictures folder with its links resolved, ending in "/".
std::string utilDefaultSaveFolder() {
  std::error_code ec;
  // With the error code passed in, canonical reports a missing or unreadable folder through ec
  // instead of throwing, and the unresolved path is used in its place.
  std::filesystem::path folder = std::filesystem::canonical(fnd::Paths::picturesDir(), ec);
  if (ec) folder = fnd::Paths::picturesDir();
  return folder.string() + "/";
}

}  // namespace

// ---- Device-utility dialogs.

void Quirel_UserInterfaceModule::showSilentTimeSettingDialog(const fnd::SharedDictionary& initSetting,
                                                             const fnd::SharedDictionary& request) {
  showUtilityDialogAtType(Quirel_PVUtilityDialog::kQuietMode, initSetting.get(), request.get());
}

void Quirel_UserInterfaceModule::showAutoPowerSettingDialog(const fnd::SharedDictionary& initSetting,
                                                            const fnd::SharedDictionary& request) {
  showUtilityDialogAtType(Quirel_PVUtilityDialog::kAutoPower, initSetting.get(), request.get());
}

// Runs the dialog to its end and reports how it went. Without a "ScannerInfo" entry no dialog is
// shown, yet the close notice at the end is still posted, so the data source gets its answer
// either way.
void Quirel_UserInterfaceModule::showUtilityDialogAtType(int type, const fnd::Dictionary* initSetting,
                                                         const fnd::Dictionary* request) {
  startDisplayPictavoIconOnMessageDialog();
  const std::optional<fnd::Dictionary> parameters =
      initSetting ? getUIParameterDictionaryAtInitSettingData(initSetting) : std::nullopt;
  // scannerEntry points into parameters, which therefore has to stay in scope for as long as the
  // entry is read.
  const fnd::Dictionary* scannerEntry = parameters ? utilDictionaryAt(&*parameters, "ScannerInfo") : nullptr;
  // The starting value differs from 1, so a path that shows no dialog ends in the close notice
  // too.
  int result = -1;
  if (scannerEntry) {
    auto scannerInfo = std::make_shared<Quirel_UIScannerInfo>(*scannerEntry);
    scannerInfo->setInitSettingData(initSetting);
    scannerInfo->setTWAINRequest(request);
    auto dialog = std::make_unique<Quirel_PVUtilityDialog>(type, scannerInfo);
    dialog->setNotificationSender(identity());
    if (type == Quirel_PVUtilityDialog::kQuietMode && scannerInfo->isSFS()) {
      // A scanner-only device keeps its quiet mode in the preferences, not in the device.
      const std::optional<std::string> folder = utilStringAt(initSetting, "PreferencePath");
      std::optional<std::string> tempFolder;
      // Without a preference folder nothing is created, and the preferences are read with both
      // paths empty.
      if (folder) {
        mFileManager.createDirectory(*folder);
        tempFolder = *folder + "temp/";
        mFileManager.createDirectory(*tempFolder);
      }
      std::shared_ptr<Quirel_PreferenceInfo> preference = readPreferenceXMLAtPreferenceDirPath(
          folder, tempFolder, utilDefaultSaveFolder(), std::string(kDefaultSaveName), scannerInfo.get());
      // Both calls have to come before showUtilityDialog: the first stops the dialog asking the
      // device for its setting, the second gives it the stored one as 0 or 1.
      dialog->setDoNotGetSettingFromDevice(true);
      dialog->setSelectedSilentSetting(preference->getQuietMode() ? 1 : 0);
      result = dialog->showUtilityDialog();
      // The selection is read after the dialog has returned and compared with the stored value.
      // Only a change is written, so leaving quiet mode as it was does not touch the preference
      // file. The dialog's result plays no part in this.
      const bool chosen = dialog->getSelectedSilentSetting() != 0;
      if (chosen != preference->getQuietMode()) {
        preference->setQuietMode(chosen);
        writePreferenceXML(preference.get(), folder);
      }
    } else {
      result = dialog->showUtilityDialog();
    }
  }
  // A result of 1 is the one outcome that posts nothing from here.
  if (result == 1) return;
  Quirel_PostNotification(mCenter).postExternalNotificationName("Click_CloseButton", identity(), nullptr);
}

// ---- Multi-page PDF dialogs.

void Quirel_UserInterfaceModule::peformPostNotificationMPDFPullScanEndDialogButton() {
  Quirel_PostNotification(mCenter).postExternalNotificationName(
      Quirel_MultiPDFDialog::kPullEndPost, identity(),
      fnd::makeShared(fnd::Dictionary{{Quirel_MultiPDFDialog::kButton, 1LL}}));
}

// Returns 1 only when the question is skipped and answered in the user's place. It returns 0 both
// when a dialog is put up and when the settings yield no parameters, so 0 alone does not prove
// that a dialog is open.
std::int32_t Quirel_UserInterfaceModule::showMultiPagePDFPullScanEndDialog(std::int32_t kind,
                                                                          const fnd::SharedDictionary& initSetting) {
  // The choice not to be asked again counts for kind 1 alone; with the flag off, kind 2 still gets
  // its dialog.
  if (kind == 1 && !mShowMultiPDFScanEndMsg) {
    // As if Scan had been pressed, answered on the next pass like a press.
    std::weak_ptr<bool> alive = mAlive;
    // An answer still waiting from an earlier call is dropped first, so two quick calls post one
    // answer, not two.
    if (mPendingPullScanAnswer) mPendingPullScanAnswer->invalidate();
    // Even with a delay of 0 the block runs after this method has returned, so the caller has its
    // 1 before the notice arrives. The controller may be gone by then: the weak pointer is tested
    // before any member is touched.
    mPendingPullScanAnswer = fnd::RunLoop::main().performAfterDelay(0, [this, alive] {
      if (alive.expired()) return;
      // The handle is cleared before the post, so an observer that calls back into this class
      // finds no spent timer there.
      mPendingPullScanAnswer.reset();
      peformPostNotificationMPDFPullScanEndDialogButton();
    });
    return 1;
  }
  const std::optional<fnd::Dictionary> parameters =
      initSetting ? getUIParameterDictionaryAtInitSettingData(initSetting.get()) : std::nullopt;
  if (!parameters) return 0;
  // One member holds the pull and the push dialog alike, so whichever is still open is closed
  // before it is replaced.
  if (mMultiPDFDialog) mMultiPDFDialog->closeDialog();
  mMultiPDFDialog = std::make_unique<Quirel_MultiPDFDialog>(parameters, mCenter);
  mMultiPDFDialog->setNotificationSender(identity());
  // Any kind but 0 asks; only kind 1 sits on the main window.
  mMultiPDFDialog->createMultiPagePDFPullScanEndDialog(kind != 0);
  if (kind == 1 && mMainWindow && mMainWindow->getWindow())
    mMultiPDFDialog->setParentWindow(mMainWindow->getWindow(), identity());
  mMultiPDFDialog->showDialog();
  return 0;
}

void Quirel_UserInterfaceModule::multiPagePDFPullScanEndDialogMousedownEvent(
    const std::shared_ptr<Quirel_progressCancelStatus>& event) {
  if (mMultiPDFDialog) mMultiPDFDialog->getMousedownEvent(event.get());
}

void Quirel_UserInterfaceModule::multiPagePDFPushScanEndDialogMousedownEvent(
    const std::shared_ptr<Quirel_progressCancelStatus>& event) {
  if (mMultiPDFDialog) mMultiPDFDialog->getMousedownEvent(event.get());
}

// The choice is read after the dialog is closed but before it is destroyed, and it can only turn
// the flag off. The next kind 1 request is then answered without a dialog.
void Quirel_UserInterfaceModule::closeMultiPagePDFPullScanEndDialog() {
  if (!mMultiPDFDialog) return;
  mMultiPDFDialog->closeDialog();
  if (mMultiPDFDialog->displayDialogAgain() == 0) mShowMultiPDFScanEndMsg = false;
  mMultiPDFDialog.reset();
}

// Unlike the pull dialog, this one has no flag that skips it, gets no parent window, and receives
// kind as it came instead of as a yes or no.
std::int32_t Quirel_UserInterfaceModule::showMultiPagePDFPushScanEndDialog(std::int32_t kind,
                                                                          const fnd::SharedDictionary& initSetting) {
  const std::optional<fnd::Dictionary> parameters =
      initSetting ? getUIParameterDictionaryAtInitSettingData(initSetting.get()) : std::nullopt;
  if (!parameters) return 0;
  if (mMultiPDFDialog) mMultiPDFDialog->closeDialog();
  mMultiPDFDialog = std::make_unique<Quirel_MultiPDFDialog>(parameters, mCenter);
  mMultiPDFDialog->setNotificationSender(identity());
  mMultiPDFDialog->createMultiPagePDFPushScanEndDialog(kind);
  mMultiPDFDialog->showDialog();
  return 0;
}

void Quirel_UserInterfaceModule::closeMultiPagePDFPushScanEndDialog() {
  if (!mMultiPDFDialog) return;
  mMultiPDFDialog->closeDialog();
  mMultiPDFDialog.reset();
}

// Each path returns 1, whether the dialog was shown, skipped or could not be built.
std::int32_t Quirel_UserInterfaceModule::showMultiPagePDFPushScanStartDialog(const fnd::SharedDictionary& initSetting) {
  const std::optional<std::string> folder = utilStringAt(initSetting.get(), "PreferencePath");
  std::optional<fnd::Dictionary> stored = readInitSettingXMLAtPreferenceDirPath(folder);
  // A null initSetting gets this far unharmed, because utilStringAt takes a null dictionary and
  // gives no folder.
  if (!mShowMultiPDFScanStartMsg || !initSetting) return 1;
  const std::optional<fnd::Dictionary> parameters = getUIParameterDictionaryAtInitSettingData(initSetting.get());
  if (!parameters) return 1;
  Quirel_MultiPDFDialog dialog(parameters, mCenter);
  dialog.createMultiPagePDFPushScanStartDialog();
  dialog.showDialog();
  if (dialog.displayDialogAgain() == 0) {
    // The stored dictionary is not edited here, so the new choice stands only in this flag. It has
    // to be cleared before the settings are written.
    mShowMultiPDFScanStartMsg = false;
    const fnd::Dictionary empty;
    if (folder) mFileManager.createDirectory(*folder);
    // With no settings read earlier, an empty dictionary is the base for the write.
    writeInitSettingXML(stored ? &*stored : &empty, folder);
  }
  return 1;
}

// Works as the push-scan start dialog does and also returns 1 on each path, but it builds a
// scanner record and needs the help to be installed.
std::int32_t Quirel_UserInterfaceModule::showAutoScanStartDialog(const fnd::SharedDictionary& initSetting) {
  const std::optional<std::string> folder = utilStringAt(initSetting.get(), "PreferencePath");
  std::optional<fnd::Dictionary> stored = readInitSettingXMLAtPreferenceDirPath(folder);
  if (!mShowAutoScanConfirmMsg || !initSetting) return 1;
  const std::optional<fnd::Dictionary> parameters = getUIParameterDictionaryAtInitSettingData(initSetting.get());
  if (!parameters) return 1;
  const fnd::Dictionary* scannerEntry = utilDictionaryAt(&*parameters, "ScannerInfo");
  // A missing scanner entry is no reason to stop: a default record takes its place.
  auto scannerInfo = scannerEntry ? std::make_shared<Quirel_UIScannerInfo>(*scannerEntry)
                                  : std::make_shared<Quirel_UIScannerInfo>();
  scannerInfo->setInitSettingData(initSetting.get());
  Quirel_MultiPDFDialog dialog(scannerInfo, parameters, mCenter);
  // Without the installed help the confirmation is skipped and the flag stays as it was, so the
  // question can still come up later.
  if (!dialog.isInstalledHelp()) return 1;
  dialog.createAutoScanConfirmDialog();
  dialog.setNotificationSender(identity());
  dialog.showDialog();
  if (dialog.displayDialogAgain() == 0) {
    mShowAutoScanConfirmMsg = false;
    const fnd::Dictionary empty;
    if (folder) mFileManager.createDirectory(*folder);
    writeInitSettingXML(stored ? &*stored : &empty, folder);
  }
  return 1;
}
