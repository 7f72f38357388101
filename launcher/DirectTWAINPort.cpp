#include "launcher/DirectTWAINPort.h"

#include "datasource/DirectTWAIN.h"
#include "datasource/UIController.h"
#include "datasource/windows/QuirelRoot.h"
#include "kit/Button.h"
#include "scanmodule/SMController.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/modes/uiless/UILessScanMode.h"
#include "ui/windows/ProgressWindow.h"

Zorvik_DirectTWAINPort::Zorvik_DirectTWAINPort() : mDataSource(std::make_unique<Dravon_DirectTWAIN>()) {
  // The progress window tells every change of its state, a press of its Cancel (or Escape) among
  // them; the state itself goes when the window closes.
  mProgressWatch = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_ProgressWindow::kProgressStatusPost, nullptr, [this](const fnd::Notification& n) {
        const Quirel_ProgressWindow* progress = progressWindow();
        if (progress && n.sender == static_cast<const void*>(progress) &&
            progress->resultProgressWindow() == Quirel_ProgressWindow::kStatusCancelled)
          mScanCancelled = true;
      });
  // The user gave a request up in its frame-select dialog (or on the question before a large
  // scan) before any scan: a cancel as well.
  mUILessCancelWatch = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_UILessScanMode::kUserCancelPost, nullptr, [this](const fnd::Notification&) { mScanCancelled = true; });
}

Zorvik_DirectTWAINPort::~Zorvik_DirectTWAINPort() = default;

std::int32_t Zorvik_DirectTWAINPort::dtScannerOpenDevice(const fnd::Dictionary& device) {
  return mDataSource->dtScannerOpenDevice(device);
}

std::int32_t Zorvik_DirectTWAINPort::dtScannerOpenUserInterface(std::int32_t unused) {
  return mDataSource->dtScannerOpenUserInterface(unused);
}

void Zorvik_DirectTWAINPort::dtScannerSetRequest(const fnd::Dictionary& request) {
  mDataSource->dsSetLauncherRequest(request);
}

std::int32_t Zorvik_DirectTWAINPort::dtScannerCloseUserInterface() { return mDataSource->dtScannerCloseUserInterface(); }

std::int32_t Zorvik_DirectTWAINPort::dtScannerCloseDevice() { return mDataSource->dtScannerCloseDevice(); }

std::int32_t Zorvik_DirectTWAINPort::dtScannerSetupMemorySize(std::uint32_t size) {
  return mDataSource->dtScannerSetupMemorySize(size);
}

std::int32_t Zorvik_DirectTWAINPort::dtScannerGetImageInfo(DT_IMAGEINFO* info) {
  return mDataSource->dtScannerGetImageInfo(info);
}

std::int32_t Zorvik_DirectTWAINPort::dtScannerImageMemoryTransfer(TW_IMAGEMEMXFER* xfer) {
  return mDataSource->dtScannerImageMemoryTransfer(xfer);
}

std::int32_t Zorvik_DirectTWAINPort::dtScannerPendingTransfers(std::int32_t mode) {
  return mDataSource->dtScannerPendingTransfers(mode);
}

std::int32_t Zorvik_DirectTWAINPort::dtScannerNotifyDidFinishSaving(std::int32_t status) {
  return mDataSource->dtScannerNotifyDidFinishSaving(status);
}

const void* Zorvik_DirectTWAINPort::notificationSender() const { return mDataSource.get(); }

Quirel_ProgressWindow* Zorvik_DirectTWAINPort::progressWindow() const {
  Dravon_UIController* ui = mDataSource->uiController();
  auto* root = ui ? dynamic_cast<Dravon_QuirelRoot*>(ui->progressRoot()) : nullptr;
  return root ? dynamic_cast<Quirel_ProgressWindow*>(root->quirel().progressWindow()) : nullptr;
}

bool Zorvik_DirectTWAINPort::dtScannerCancelScan() {
  Quirel_ProgressWindow* progress = progressWindow();
  kit::Button* cancel = progress ? progress->cancelButton() : nullptr;
  // A Cancel already pressed stays disabled until the next page's window.
  if (!cancel || !cancel->isEnabled()) return false;
  cancel->performClick();
  return true;
}

void Zorvik_DirectTWAINPort::dtScannerStopWithoutWindows() { mDataSource->stopFromAnotherThread(); }

std::string Zorvik_DirectTWAINPort::dtScannerTempFolder() const { return mDataSource->tempPath(); }
