// The scan-result window of a multi-page scan, the scan-end sound and the registration of the
// after-scan requests of the data source.
#include "foundation/RunTempFolder.h"
#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "ui/base/LockHold.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/modes/multiscan/MultiScanMode.h"

// The sender given here filters the first group of requests, so posts from another data source do
// not reach them. Each name is removed before it is added, which lets the method be called again,
// for instance with a new source, without an operation running twice for one post.
void Quirel_UserInterfaceModule::registerAfterScanNotifications(const void* object) {
  using Self = Quirel_UserInterfaceModule;
  struct Plain {
    const char* name;
    void (Self::*operation)();
  };
  static constexpr Plain kPlain[] = {
      {"scanRetryStartPost", &Self::scanRetryStart},
      {"showScanResultWindowPost", &Self::showScanResultWindow},
      {"closeScanResultWindowPost", &Self::closeScanResultWindow},
      {"startEventScanResultWindowPost", &Self::startEventScanResultWindow},
      {"showCloseSelectWindowPost", &Self::showCloseSelectWindow},
      {"closeCloseSelectWindowPost", &Self::closeCloseSelectWindow},
      {"showSavePathWindowPost", &Self::showSavePathWindow},
      {"closeSavePathWindowPost", &Self::closeSavePathWindow},
  };
  for (const Plain& p : kPlain) {
    mCenter.removeObserver(identity(), p.name);
    // The operation is copied into the handler, but the controller is captured as a plain pointer.
    // These observers must therefore be removed before the controller is destroyed.
    mCenter.addObserver(identity(), p.name, object, [this, op = p.operation](const fnd::Notification&) { (this->*op)(); });
  }
  // This request is registered apart from the table because its operation needs the notification's
  // dictionary. The pointer passed on is borrowed from the notification.
  mCenter.removeObserver(identity(), "addScanResultImagePost");
  mCenter.addObserver(identity(), "addScanResultImagePost", object,
                      [this](const fnd::Notification& n) { addScanResultImage(n.userInfo.get()); });
  // From the scan modes and the dialogs, whoever sends them.
  struct Any {
    const char* name;
    void (Self::*operation)();
  };
  static constexpr Any kAny[] = {
      {"setScanSoundTimerPost", &Self::setScanSoundTimer},
      {"removeThumbnailImagePost", &Self::removeThumbnailImage},
      {"SHOW_ERROR_FROM_DLG", &Self::showErrorDialogFromDialog},
      {"CLOSE_ERROR_FROM_DLG", &Self::closeErrorDialogFromDialog},
  };
  for (const Any& a : kAny) {
    mCenter.removeObserver(identity(), a.name);
    mCenter.addObserver(identity(), a.name, nullptr, [this, op = a.operation](const fnd::Notification&) { (this->*op)(); });
  }
}

// Queues an operation for the main thread when the result lock is held. The operation starts again
// from its first line, so it repeats its own checks and queues itself once more if the lock is
// still held.
void Quirel_UserInterfaceModule::deferAfterScanOperation(void (Quirel_UserInterfaceModule::*operation)()) {
  std::weak_ptr<bool> alive = mAlive;
  fnd::RunLoop::performOnMainThread([this, alive, operation] {
    const std::shared_ptr<bool> live = alive.lock();
    // The flag is tested before the controller is touched: an expired pointer or a false value
    // both mean that the queued call must be dropped.
    if (live && *live) (this->*operation)();
  });
}

// The folder from the preferences comes first, then the folder of this run. Empty paths are left
// out, so the list can be empty, and equal paths are not merged.
std::vector<std::string> Quirel_UserInterfaceModule::scanResultTemporaryFolders() const {
  std::vector<std::string> folders;
  if (mPreferenceInfo) {
    const std::string temp = mPreferenceInfo->getTempPath().value_or("");
    if (!temp.empty()) folders.push_back(temp);
  }
  if (std::string own = fnd::RunTempFolder::path(); !own.empty()) folders.push_back(std::move(own));
  return folders;
}

void Quirel_UserInterfaceModule::releaseAfterScanWindows() {
  // The dialogs are closed while their pointers are still held, since the resets below give them
  // up. Afterwards a new result window can be built, because showScanResultWindow() refuses only
  // while one exists.
  if (mScanRetDlg) mScanRetDlg->closeDialog();
  if (mCloseSelDlg) mCloseSelDlg->closeDialog();
  if (mCloseSaveDlg) mCloseSaveDlg->closeDialog();
  mScanRetDlg.reset();
  mCloseSelDlg.reset();
  mCloseSaveDlg.reset();
  mScanSound.reset();
}

// --- scan-result window ----------------------------------------------------------------------

void Quirel_UserInterfaceModule::showScanResultWindow() {
  // This test stands before the lock test, so a repeated request ends here and is not queued. A
  // queued request also ends here if another call has built the window in the meantime.
  if (mScanRetDlg) return;
  if (Quirel_LockHold::isHeld(mScanResultLock.get())) return deferAfterScanOperation(&Quirel_UserInterfaceModule::showScanResultWindow);
  Quirel_LockHold hold{mScanResultLock.get()};
  mScanRetDlg = std::make_unique<Quirel_ScanResultDialog>(mCenter);
  mScanRetDlg->setUIMObject(identity());
  mScanRetDlg->setTemporaryFolders(scanResultTemporaryFolders());
  mScanRetDlg->createDialog();
  mScanRetDlg->showDialog(mMainWindow ? mMainWindow->getWindow() : nullptr);
}

void Quirel_UserInterfaceModule::addScanResultImage(const fnd::Dictionary* info) {
  // An image that arrives while no result window exists is dropped, not kept for a later window.
  if (!mScanRetDlg || !info) return;
  if (Quirel_LockHold::isHeld(mScanResultLock.get())) {
    // Run later with its own copy of the request.
    std::weak_ptr<bool> alive = mAlive;
    // The dictionary belongs to the notification and may be gone when the queue runs, so the copy
    // travels inside the queued call. That call enters the method from the top and drops the image
    // if the window has closed by then.
    fnd::RunLoop::performOnMainThread([this, alive, copy = *info] {
      const std::shared_ptr<bool> live = alive.lock();
      if (live && *live) addScanResultImage(&copy);
    });
    return;
  }
  Quirel_LockHold hold{mScanResultLock.get()};
  mScanRetDlg->addImage(info->string("filePath"), static_cast<std::int32_t>(info->integer("fileErase")));
}

void Quirel_UserInterfaceModule::closeScanResultWindow() {
  if (mScanRetDlg) {
    // Returning here also skips the enabling below, so the controls come back only when the
    // deferred close has really run.
    if (Quirel_LockHold::isHeld(mScanResultLock.get())) return deferAfterScanOperation(&Quirel_UserInterfaceModule::closeScanResultWindow);
    Quirel_LockHold hold{mScanResultLock.get()};
    mScanRetDlg->closeDialog();
    mScanRetDlg.reset();
  }
  // This part runs even if there was no window to close. With automatic exit set to 1 the controls
  // stay as they are, and likewise when the multi-scan mode has no preferences.
  if (mMultiMode && mMultiMode->getPreferenceInfo() && mMultiMode->getPreferenceInfo()->getAutoExit() != 1)
    mMultiMode->setEnabledAllControl(true);
}

void Quirel_UserInterfaceModule::startEventScanResultWindow() {
  if (Quirel_LockHold::isHeld(mScanResultLock.get())) return deferAfterScanOperation(&Quirel_UserInterfaceModule::startEventScanResultWindow);
  Quirel_LockHold hold{mScanResultLock.get()};
  // The window is tested after the lock because a deferred call may find it already closed. The
  // user's attention is requested below in either case.
  if (mScanRetDlg) {
    mScanRetDlg->setEnableCloseButton(true);
    if (mScanRetDlg->getWindow()) mScanRetDlg->getWindow()->makeKeyAndOrderFront();
  }
  kit::Application::shared().requestUserAttention(kit::AttentionRequest::Critical);
}

void Quirel_UserInterfaceModule::scanResultMousedownEvent2(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (mScanRetDlg) mScanRetDlg->scanResultMousedownEvent2(status);
}

void Quirel_UserInterfaceModule::removeThumbnailImage() {
  if (mPreviewInfo) mPreviewInfo->removeThumbnailImageData();
}

// --- scan-end sound --------------------------------------------------------------------------

Quirel_ScanEndSound& Quirel_UserInterfaceModule::scanEndSound() {
  // The sound object is made on first use and made anew after releaseAfterScanWindows() has
  // dropped it.
  if (!mScanSound) mScanSound = std::make_unique<Quirel_ScanEndSound>();
  return *mScanSound;
}

// The timer takes the controller's own preferences, which may be null, whereas startScanSound()
// uses those its caller passes in.
void Quirel_UserInterfaceModule::setScanSoundTimer() { scanEndSound().setScanSoundTimer(mPreferenceInfo.get()); }

void Quirel_UserInterfaceModule::startScanSound(const Quirel_PreferenceInfo* preferences) {
  scanEndSound().startScanSound(preferences);
}

void Quirel_UserInterfaceModule::stopScanSound() {
  // Stopping does not go through scanEndSound(), so it never creates a sound object merely to stop
  // it.
  if (mScanSound) mScanSound->stopScanSound();
}
