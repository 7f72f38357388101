// The launcher's transfer calls: the image description, the blocks, the pending images and the
// end of saving. They run on the main thread, but for the blocks, which the launcher may take on
// a worker (DirectTWAINDelivery.cpp); what they wait for comes from the module's thread.
#include "datasource/DirectTWAIN.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

std::int32_t Dravon_DirectTWAIN::dtScannerSetupMemorySize(std::uint32_t) { return TWRC_SUCCESS; }

std::int32_t Dravon_DirectTWAIN::dtScannerGetImageInfo(DT_IMAGEINFO* info) {
  settleLateHandOver();
  const std::int16_t waited = getImageInfo();
  mIsFinalLine = false;
  mImageInfoFailure = 0;
  if (waited != 0) {
    // A Cancel met by the wait itself has not been through the error check yet: there the
    // feeder's cancel is shown and the error settled, as for a cancel met in a block.
    if ((waited == kErrCancelFeeder || waited == kErrCancel) && deviceError() == waited)
      dsCheckError(lastErrorReport(), 1);
    // The error was met (and shown) by the wait; the next transfer answers the same class
    // instead of starting the scanner for an image that is not there.
    const std::int16_t cls = dsGetErrorInfo();
    mImageInfoFailure = cls != 0 ? cls : static_cast<std::int16_t>(TWRC_CANCEL);
  }
  if (info) {
    const TW_IMAGEINFO& t = mImageInfo;
    *info = DT_IMAGEINFO{t.XResolution.Whole, t.YResolution.Whole, t.ImageWidth, t.ImageLength, t.SamplesPerPixel,
                         t.BitsPerPixel};
    if (waited != 0) *info = DT_IMAGEINFO{};
  }
  return mImageInfoFailure;
}

std::int32_t Dravon_DirectTWAIN::dtScannerImageMemoryTransfer(TW_IMAGEMEMXFER* xfer) {
  if (!fnd::RunLoop::isMainThread()) return transferOffMainThread(xfer);
  settleLateHandOver();
  if (mImageInfoFailure != 0) return endFailedBlock(mImageInfoFailure);
  std::int32_t result = beginBlock(xfer);
  if (result == 0) result = mDataTransMode.load() == 2 || mDataTransMode.load() == 3 ? setAppImagePage(xfer)
                                                                                   : setAppImageBlock(xfer);
  return endBlock(result);
}

std::int32_t Dravon_DirectTWAIN::beginBlock(TW_IMAGEMEMXFER* xfer) {
  std::int32_t result = 0;
  // An image not described yet is described before the scanner starts: the description's
  // wait also ends the page before it, without which the module never reports this one.
  if (mRowsTransfered.load() == 0 && mCalledImageInfo.load() != mDoingDSpage.load()) result = getImageInfo();
  // A record that cannot take a row is refused before the scanner moves.
  const bool describedNow = mCalledImageInfo.load() == mDoingDSpage.load();
  if (result == 0 && (!xfer || !transferDestination(*xfer) || (describedNow && !transferRecordUsable(xfer))))
    result = kInternalFailure;

  if (result == 0 && myScan && mRowsTransfered.load() == 0) {
    ++mMainLoopCount;
    // A worker may have started this page's scan already and left the wait to this thread.
    if (mScanStartedOffMain.exchange(0) != mDoingDSpage.load()) {
      myScan->smSetTransferMode(3);
      myScan->smStartScan();
      mTransferStartedScan = true;
    }
    const std::int16_t waited = dsWaitForNextEvent(3);
    --mMainLoopCount;
    result = waited;
  }
  if (result == 0 && !mRemainTransData.load())
    result = mDataTransMode.load() == 2 || mDataTransMode.load() == 3 ? getScanImagePage() : getScanImageBlock();
  return result;
}

std::int32_t Dravon_DirectTWAIN::endBlock(std::int32_t result) {
  if (result == kInternalFailure) {
    const std::int32_t error = deviceError();
    if (error == 0 || error == 1110 || error == kErrHandOverLate) dsEndScan(1);
    if (error == 0) setDeviceError(kErrInternal, kInternalNumbers);
    dsCheckError(lastErrorReport(), 1);
  } else if (result == 0 && deviceError() == 0) {
    if (!mIsFinalLine.load()) return TWRC_SUCCESS;
    return imageTransferred();
  } else if ((result == kErrCancelFeeder || result == kErrCancel) && deviceError() == result) {
    // A cancel met by this call itself has not been through the error check yet.
    dsCheckError(lastErrorReport(), 1);
  }
  return endFailedBlock(dsGetErrorInfo());
}

std::int32_t Dravon_DirectTWAIN::imageTransferred() {
  mRowsTransfered = 0;
  mXferReady = false;
  mCurrentState = kStateTransferring;
  return TWRC_XFERDONE;
}

std::int32_t Dravon_DirectTWAIN::endFailedBlock(std::int16_t failedClass) {
  if (failedClass != 0) uimCloseProgress();
  dsWaitForNextEvent(6);
  mCurrentState = kStateXferReady;
  // An error settled as none (10001, 10003) still left the block unfinished: never 0 for it.
  return failedClass != 0 ? failedClass : TWRC_CANCEL;
}

void Dravon_DirectTWAIN::waitForPendingError() {
  if (deviceError() != 0) return;
  ++mMainLoopCount;
  auto status = std::make_shared<Quirel_progressCancelStatus>();
  const std::int64_t start = tickCount();
  for (;;) {
    if (deviceError() != 0) break;
    if (waitsMustEnd()) {
      setDeviceError(kErrCancel);
      break;
    }
    if (tickCount() - start > static_cast<std::int64_t>(kPendingErrorTimeout * 60)) {
      // The module said the document failed but never said why.
      setDeviceError(kErrInternal, kInternalNumbers);
      break;
    }
    if (myUICtrl) myUICtrl->uiControlEvent(status, 400);
    if (myPMethod) myPMethod->sendAnyEvents(0);
    if (status->getCancelNum() == 1) {
      dsCancelScan();
      setDeviceError(mScanningMode.load() == 1 ? kErrCancelFeeder : kErrCancel);
      break;
    }
    pauseForReport();
  }
  --mMainLoopCount;
}

std::int32_t Dravon_DirectTWAIN::dtScannerPendingTransfers(std::int32_t mode) {
  // A block a worker gave up is ended first, its message shown, as its own end would have.
  settleLateHandOver();
  mImageInfoFailure = 0;
  if (mode == 1 || mode == kGiveUpKeepingTheWindow) {
    // Given up on the launcher's own account, the driver closes at the end of saving; given up
    // after asking the user to act (choose another folder), the window stays for that.
    if (mode == 1 && deviceError() == 0) mGaveUpTransfers = true;
    dsEndScan(1);
    // What the launcher says of it comes once the scan's progress window is gone.
    uimCloseProgress();
    {
      std::lock_guard guard(DS_NTC_XFERCOUNT_LOCK);
      mXferCount = 0;
    }
    mRowsTransfered = 0;
    mRemainTransData = false;
    mCurrentState = kStateUIOpen;
    mXferReady = false;
    return 0;
  }

  // A report that arrives meanwhile is left to this call's checks: handled on the module's
  // thread, its message would wait for this thread while this thread waits for the module.
  ++mMainLoopCount;
  const std::int32_t count = pendingCount();
  --mMainLoopCount;
  return count;
}

std::int32_t Dravon_DirectTWAIN::pendingCount() {
  const std::int32_t rows = mRowsTransfered.load();
  if (rows == 0 || rows >= mImageInfo.ImageLength) dsWaitForNextEvent(4);

  if (mModelYear >= 2008 && myScan) {
    int source = 0;
    if (mScanningMode.load() == 1) {
      source = mADFOption.load() == 2 ? 2 : 1;
    } else if (mScanningMode.load() == 2) {
      source = mFilmOption.load();
    }
    const int answer = myScan->smContinousScan2(source);
    std::lock_guard guard(DS_NTC_XFERCOUNT_LOCK);
    mXferCount = static_cast<std::uint16_t>(answer);
  }

  std::uint16_t count = mXferCount.load();
  const bool documentOver =
      (mReceivedSMnc.load() & kBitDocumentEnd) != 0 && mDoingSMpage.load() == mDoingDSpage.load();
  bool noRoom = false;
  if (count != 0 && !documentOver && count != 65534 && mScanningMode.load() == 1 &&
      dsCheckVolumeInfo(smImageInfo().size) != kVolumeOK) {
    noRoom = true;
    count = 65533;
    std::lock_guard guard(DS_NTC_XFERCOUNT_LOCK);
    mXferCount = count;
  }
  if (count != 0 && !documentOver && count != 65533 && count != 65534) {
    mCurrentState = kStateXferReady;
    mXferReady = true;
    ++mDoingDSpage;
    mRowsTransfered = 0;
    mRemainTransData = false;
    return count;
  }

  // No more images: a refused next page is not scanned (the module would wait for it).
  dsEndScan(count == 65533 ? 1 : 0);
  uimCloseProgress();
  if (mStartedScan.load()) {
    dsWaitForNextEvent(5);
    mStartedScan = false;
  }
  if (count == 65533) {
    // No room for the next page: said as such, never as an internal error.
    if (noRoom && deviceError() == 0) refuseForTheTempFolder();
    if (deviceError() == 0) setDeviceError(kErrInternal, kInternalNumbers);
    dsCheckError(lastErrorReport(), 1);
  } else if (count == 65534) {
    waitForPendingError();
    dsCheckError(lastErrorReport(), 1);
  }
  dsWaitForNextEvent(6);
  mCurrentState = kStateUIOpen;
  mXferReady = false;
  mRowsTransfered = 0;
  mRemainTransData = false;
  // A count the module announced before it ended its document has no image behind it.
  const auto answer = static_cast<std::int16_t>(count);
  return answer > 0 ? 0 : answer;
}

std::int32_t Dravon_DirectTWAIN::dtScannerNotifyDidFinishSaving(std::int32_t status) {
  mSavingEndToCome = false;
  settleLateHandOver();
  if ((status == 0 || status == 1) && myUICtrl) myUICtrl->uiControlMessage(fnd::makeShared(), 305);
  const std::int16_t cls = dsGetErrorInfo();
  const bool gaveUp = mGaveUpTransfers.exchange(false);
  if (cls == 1 || mClosePictavoUI.load() == 1 || (gaveUp && deviceError() == 0)) {
    dsPerformCloseDSReq(1);
  } else if (myUICtrl) {
    // The user interface disabled its controls for the scan itself: they are enabled whoever
    // disabled them.
    mControlMainWindow = 0;
    myUICtrl->uiControlMethod(nullptr, 10);
  }
  return 0;
}
