// Image delivery: the description of the current page, its rows in blocks into the launcher's
// buffer (from the module's lines, or from the page it handed over in memory or as a file), the
// scan-result bitmap, the progress bar and the Cancel button while rows are copied; the rows of a
// line-mode image copied on the launcher's worker while the main thread keeps the windows.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "datasource/DirectTWAIN.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "foundation/Thread.h"

namespace {

// Counts a data-source call as running while it lives: an error report that arrives meanwhile
// is left to the call's own checks.
class DeliveryBusyMark {
 public:
  explicit DeliveryBusyMark(std::atomic<std::int16_t>& count) : count_(count) { ++count_; }
  ~DeliveryBusyMark() { --count_; }
  DeliveryBusyMark(const DeliveryBusyMark&) = delete;
  DeliveryBusyMark& operator=(const DeliveryBusyMark&) = delete;

 private:
  std::atomic<std::int16_t>& count_;
};

// How long a worker that started the scanner looks for the page's start before the main thread
// takes the wait over.
constexpr auto kOffMainStartWait = std::chrono::milliseconds(50);

// How soon a main-thread step that found a worker's box up looks again.
constexpr double kRequestRetrySeconds = 0.02;

// The longest the line path waits for the module before it looks at errors and Cancel again.
constexpr double kLineWaitSeconds = 0.004;

// Pauses between empty answers of the module: the first few only yield, then sleeps that grow
// to a few milliseconds, so a slow scanner costs no processor and a fast one no delay.
class LinePause {
 public:
  void operator()() {
    if (round_ < 16) {
      ++round_;
      std::this_thread::yield();
      return;
    }
    fnd::Thread::sleepFor(seconds_);
    seconds_ = std::min(seconds_ * 2, 0.004);
  }

 private:
  int round_ = 0;
  double seconds_ = 0.0001;
};

}  // namespace

std::int64_t Dravon_DirectTWAIN::tickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 60 / 1000000;
}

Velmor_Module* Dravon_DirectTWAIN::scanModule() const {
  if (mModuleOverride) return mModuleOverride;
  return mModuleLoader ? &mModuleLoader->module() : nullptr;
}

// --- description -------------------------------------------------------------------------------

std::int16_t Dravon_DirectTWAIN::getImageInfo() {
  std::int16_t waited = 0;
  if (mCalledOpenMainUI.load()) {
    waited = dsWaitForNextEvent(2);
    TW_IMAGEINFO& t = mImageInfo;
    if (waited != 0) {
      // No image report: the launcher is told of no image rather than of one that never comes.
      t = TW_IMAGEINFO{};
    } else {
      const SmImageInfo info = smImageInfo();
      t.XResolution = TW_FIX32{static_cast<std::int16_t>(info.resolution), 0};
      t.YResolution = t.XResolution;
      t.ImageWidth = info.width;
      t.ImageLength = info.height;
      const auto bits = static_cast<std::int16_t>(info.pixels);
      if (info.samples == 1) {
        t.PixelType = bits == 8 || bits == 16 ? TWPT_GRAY : TWPT_BW;
        t.SamplesPerPixel = 1;
        t.BitsPerPixel = bits;
        t.BitsPerSample[0] = bits;
      } else if (info.samples == 3) {
        t.PixelType = TWPT_RGB;
        t.SamplesPerPixel = 3;
        t.BitsPerPixel = static_cast<std::int16_t>(3 * bits);
        for (int i = 0; i < 3; ++i) t.BitsPerSample[i] = bits;
      }
      t.Planar = 0;
      t.Compression = 0;
    }
  }
  mCalledImageInfo = mDoingDSpage.load();
  return waited;
}

std::uint64_t Dravon_DirectTWAIN::describedRowBytes() const {
  const TW_IMAGEINFO& t = mImageInfo;
  if (t.ImageWidth <= 0 || t.ImageLength <= 0 || t.SamplesPerPixel <= 0 || t.BitsPerPixel <= 0) return 0;
  return rowBytes(t.SamplesPerPixel, t.BitsPerPixel / t.SamplesPerPixel, t.ImageWidth);
}

std::uint8_t* Dravon_DirectTWAIN::transferDestination(const TW_IMAGEMEMXFER& xfer) {
  if (!xfer.Memory.TheMem) return nullptr;
  if (xfer.Memory.Flags & TWMF_HANDLE) return *static_cast<std::uint8_t**>(xfer.Memory.TheMem);
  return static_cast<std::uint8_t*>(xfer.Memory.TheMem);
}

bool Dravon_DirectTWAIN::transferRecordUsable(const TW_IMAGEMEMXFER* xfer) const {
  if (!xfer || !transferDestination(*xfer)) return false;
  const std::uint64_t row = describedRowBytes();
  // A buffer that cannot take one row would never finish the image.
  return row != 0 && row <= xfer->Memory.Length;
}

void Dravon_DirectTWAIN::fillTransferRecord(TW_IMAGEMEMXFER& xfer, std::uint32_t rows) const {
  const auto row = static_cast<std::uint32_t>(describedRowBytes());
  xfer.Compression = 0;
  xfer.BytesPerRow = row;
  xfer.Columns = static_cast<std::uint32_t>(mImageInfo.ImageWidth);
  xfer.Rows = rows;
  xfer.XOffset = 0;
  xfer.YOffset = static_cast<std::uint32_t>(mRowsTransfered.load());
  xfer.BytesWritten = rows * row;
}

// --- preparation of an image's first block -----------------------------------------------------

std::int16_t Dravon_DirectTWAIN::getScanImageBlock() {
  if (mCalledImageInfo != mDoingDSpage.load()) {
    const std::int16_t waited = getImageInfo();
    if (waited != 0) return waited;
  }
  if (dsCheckVolumeInfo(smImageInfo().size) != kVolumeOK) return refuseForTheTempFolder();
  if (mNeedResultWindow.load()) myBitmap = prepareDSBitmap();
  return 0;
}

std::int16_t Dravon_DirectTWAIN::getScanImagePage() { return getScanImageBlock(); }

// --- result bitmap -----------------------------------------------------------------------------

std::unique_ptr<Velmor_BITMAP> Dravon_DirectTWAIN::prepareDSBitmap() {
  const std::string folder = tempPath();
  Velmor_Module* module = scanModule();
  if (folder.empty() || !module) return nullptr;
  std::unique_ptr<Velmor_FileCreate> names = module->createFileCreate();
  std::unique_ptr<Velmor_BITMAP> bitmap = module->createBitmap();
  if (!names || !bitmap) return nullptr;
  names->SetTemporaryPath(folder);
  const std::string file = names->GetTemporaryFileName();
  const TW_IMAGEINFO& t = mImageInfo;
  const int samples = t.SamplesPerPixel;
  const int depth = samples > 0 ? t.BitsPerPixel / samples : 0;
  const int resolution = t.XResolution.Whole;
  if (bitmap->CreateSMBitmap(0, 1, t.ImageWidth, t.ImageLength, samples, depth, resolution, resolution, file) != 0)
    return nullptr;
  return bitmap;
}

std::string Dravon_DirectTWAIN::createBitmapFile(Velmor_BITMAP& bitmap) {
  Velmor_Module* module = scanModule();
  if (!module) return {};
  std::unique_ptr<Velmor_FileCreate> writer = module->createFileCreate();
  if (!writer) return {};
  // A temporary file, so a temporary folder: the document's, else the system's. The result
  // window deletes it once it has loaded the picture.
  std::string folder = tempPath();
  if (folder.empty()) folder = fnd::RunTempFolder::path();
  if (folder.empty()) return {};
  writer->SetTemporaryPath(folder);
  return writer->SaveBitmapTemporary(bitmap);
}

void Dravon_DirectTWAIN::copyToResultBitmap(const std::uint8_t* row, std::uint64_t bytes) {
  if (!myBitmap || !mNeedResultWindow.load()) return;
  // The bitmap hands out the place of each row and keeps within its own rows.
  if (std::uint8_t* at = myBitmap->WriteNext()) {
    std::memcpy(at, row, static_cast<std::size_t>(std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(myBitmap->lineBytes))));
    ++myBitmap->writeLines;
  }
}

void Dravon_DirectTWAIN::releaseResultBitmap() { myBitmap.reset(); }

void Dravon_DirectTWAIN::closePageReader() {
  if (mPageReader) {
    std::fclose(mPageReader);
    mPageReader = nullptr;
  }
}

std::int32_t Dravon_DirectTWAIN::finishImage() {
  if (mNeedResultWindow.load()) {
    if (mDoingDSpage.load() == 1 && myUICtrl) {
      myUICtrl->uiControlNotification(nullptr, 202);
      mShowingResWin = 1;
    }
    if (!myBitmap) return kInternalFailure;
    const std::string path = createBitmapFile(*myBitmap);
    if (path.empty()) return kInternalFailure;
    if (myUICtrl)
      myUICtrl->uiControlNotification(fnd::makeShared(fnd::Dictionary{{"filePath", path}, {"fileErase", 1}}), 203);
  }
  return setPercentageAndCheckCancel(100);
}

// --- progress and Cancel -----------------------------------------------------------------------

std::int32_t Dravon_DirectTWAIN::setPercentageAndCheckCancel(std::int16_t percent) {
  if (mCreatedProgressWin.load() == 0 || !myUICtrl) return 0;
  myUICtrl->uiControlMethod(fnd::makeShared(fnd::Dictionary{{"PercentVal", percent}}), 105);
  auto status = std::make_shared<Quirel_progressCancelStatus>();
  myUICtrl->uiControlEvent(status, 400);
  if (myPMethod) myPMethod->sendAnyEvents(0);
  if (status->getCancelNum() != 1) return 0;
  dsCancelScan();
  const std::int32_t error = mScanningMode.load() == 1 ? kErrCancelFeeder : kErrCancel;
  setDeviceError(error);
  return error;
}

std::int32_t Dravon_DirectTWAIN::getSMStatus(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  const std::int32_t error = deviceError();
  if (error != 0) {
    dsCheckError(lastErrorReport(), 1);
    return error;
  }
  const std::int64_t now = tickCount();
  if (now < mTickTime) {
    mTickTime = 0;
    return 0;
  }
  if (now - mTickTime <= mCancelInterval) return 0;
  mTickTime = now;
  return userCancel(status);
}

std::int32_t Dravon_DirectTWAIN::userCancel(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (!myUICtrl) return 0;
  status->setCancelNum(0);
  myUICtrl->uiControlEvent(status, 400);
  if (myPMethod) myPMethod->sendAnyEvents(0);
  if (status->getCancelNum() != 1) return 0;
  dsCancelScan();
  const std::int32_t cancel = mScanningMode.load() == 1 ? kErrCancelFeeder : kErrCancel;
  setDeviceError(cancel);
  return cancel;
}

// --- line path ---------------------------------------------------------------------------------

const std::uint8_t* Dravon_DirectTWAIN::nextLine(std::uint32_t row,
                                                 const std::shared_ptr<Quirel_progressCancelStatus>& status,
                                                 std::int32_t* result) {
  *result = 0;
  LinePause pause;
  for (;;) {
    if (const std::uint8_t* line = myScan->smReadScan()) return line;
    if (mRowsTransfered.load() == 0 && row == 0 && (mErrWillOccur.load() == 1 || deviceError() == kErrPaperOut)) {
      dsWaitForNextEvent(10);
      getSMStatus(status);
    }
    // The row stays unwritten; the next status check answers the error.
    if (deviceError() != 0) return nullptr;
    if (waitsMustEnd()) {
      setDeviceError(kErrCancel);
      *result = kErrCancel;
      return nullptr;
    }
    if ((mReceivedSMnc.load() & (kBitDocumentEnd | kBitPageEnd)) != 0) {
      // Rows the module queued before it ended the page or the document stay readable; after
      // them none will come.
      if (const std::uint8_t* line = myScan->smReadScan()) return line;
      if (mErrWillOccur.load() != 0) {
        dsWaitForNextEvent(9);
        if (deviceError() != 0) return nullptr;
      }
      // The progress window's Cancel reaches the module at once, which then ends the page before
      // our next poll: that end is the user's cancel all the same, and says so.
      if (const std::int32_t cancel = userCancel(status); cancel != 0) {
        *result = cancel;
        return nullptr;
      }
      setDeviceError(kErrCancel);
      *result = kErrCancel;
      return nullptr;
    }
    if (const std::int32_t s = getSMStatus(status); s != 0) {
      *result = s;
      return nullptr;
    }
    // A module that can wait for its next row is asked to (no longer than our longest pause,
    // so errors and Cancel are looked at as often); when it has none after all (it cannot
    // wait, or the page ended or was cancelled) our pauses keep the loop from spinning.
    if (!myScan->smWaitScan(kLineWaitSeconds)) pause();
  }
}

bool Dravon_DirectTWAIN::startRowBlock(TW_IMAGEMEMXFER* xfer) {
  if (!transferRecordUsable(xfer) || !myScan) return false;
  const std::uint64_t row = describedRowBytes();
  const auto missing = static_cast<std::uint64_t>(mImageInfo.ImageLength - mRowsTransfered.load());
  fillTransferRecord(*xfer, static_cast<std::uint32_t>(std::min<std::uint64_t>(xfer->Memory.Length / row, missing)));
  if (mRowsTransfered.load() == 0 && myBitmap) myBitmap->Reset();
  return true;
}

std::int16_t Dravon_DirectTWAIN::setAppImageBlock(TW_IMAGEMEMXFER* xfer) {
  DeliveryBusyMark busy(mMainLoopCount);
  if (!startRowBlock(xfer)) return kInternalFailure;
  return copyRows(xfer, 0);
}

std::int16_t Dravon_DirectTWAIN::copyRows(TW_IMAGEMEMXFER* xfer, std::uint32_t from) {
  const std::uint64_t row = describedRowBytes();
  std::uint8_t* dest = transferDestination(*xfer);
  auto status = std::make_shared<Quirel_progressCancelStatus>();
  for (std::uint32_t i = from; i < xfer->Rows; ++i) {
    if (const std::int32_t s = getSMStatus(status); s != 0) return static_cast<std::int16_t>(s);
    std::int32_t result = 0;
    const std::uint8_t* line = nextLine(i, status, &result);
    if (result != 0) return static_cast<std::int16_t>(result);
    if (!line) continue;
    std::memcpy(dest + static_cast<std::uint64_t>(i) * xfer->BytesPerRow, line, static_cast<std::size_t>(row));
    copyToResultBitmap(line, row);
  }
  // An error on the block's last row left it unwritten with no row after it to report it.
  if (deviceError() != 0) return static_cast<std::int16_t>(getSMStatus(status));
  return endRowBlock(xfer->Rows);
}

std::int16_t Dravon_DirectTWAIN::endRowBlock(std::uint32_t rows) {
  mCurrentState = kStateTransferring;
  mRowsTransfered += static_cast<std::int32_t>(rows);
  if (mRowsTransfered.load() < mImageInfo.ImageLength) {
    mRemainTransData = true;
    return 0;
  }
  mIsFinalLine = true;
  mRemainTransData = false;
  return static_cast<std::int16_t>(finishImage());
}

// --- rows off the main thread ------------------------------------------------------------------

std::optional<std::int32_t> Dravon_DirectTWAIN::answerOnMain(const std::function<std::int32_t()>& fn) {
  using Clock = std::chrono::steady_clock;
  // Queued until the main thread takes it up; abandoned by a worker that waited too long, after
  // which the main thread never runs it (fn and what it names went with the worker's call).
  enum class Stage { Queued, Running, Answered, Abandoned };
  struct Call {
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::Queued;
    Clock::time_point deadline;
    std::int32_t answer = TWRC_FAILURE;
  };
  struct Turn {
    std::shared_ptr<Call> call;
    Dravon_DirectTWAIN* owner;  // alive while the call is not abandoned: its worker waits in it
    const std::function<std::int32_t()>* fn;
    Clock::duration bound;
    void operator()() const {
      {
        std::lock_guard guard(call->mutex);
        if (call->stage == Stage::Abandoned) return;
        if (owner->myUICtrl && owner->myUICtrl->runsWorkersRequest()) {
          // A box the module waits on is up further up this stack (its modal loop serves the
          // common modes): fn, waiting for the module there, would keep the box from ever
          // returning its answer. It runs once the box is answered; the main thread is not stuck
          // meanwhile, so the worker's time starts again.
          call->deadline = Clock::now() + bound;
          call->changed.notify_all();
          fnd::RunLoop::main().performAfterDelay(kRequestRetrySeconds, *this, fnd::kCommonModes);
          return;
        }
        call->stage = Stage::Running;
      }
      const std::int32_t answer = (*fn)();
      std::lock_guard guard(call->mutex);
      call->answer = answer;
      call->stage = Stage::Answered;
      call->changed.notify_all();
    }
  };
  const auto bound = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mHandOverTimeout.load()));
  auto call = std::make_shared<Call>();
  call->deadline = Clock::now() + bound;
  fnd::RunLoop::performOnMainThread(Turn{call, this, &fn, bound}, fnd::kCommonModes);
  std::unique_lock lock(call->mutex);
  for (;;) {
    if (call->stage == Stage::Answered) return call->answer;
    if (call->stage == Stage::Running) {
      // fn's own waits end (cancel, device loss, the module's silence); fn names this frame.
      call->changed.wait(lock);
      continue;
    }
    call->changed.wait_until(lock, call->deadline);
    if (call->stage == Stage::Queued && Clock::now() >= call->deadline) {
      call->stage = Stage::Abandoned;
      return std::nullopt;
    }
  }
}

std::int32_t Dravon_DirectTWAIN::blockOnMain(const std::function<std::int32_t()>& fn) {
  const std::optional<std::int32_t> answer = answerOnMain(fn);
  return answer ? *answer : lateHandOver();
}

std::int32_t Dravon_DirectTWAIN::lateHandOver() {
  {
    // An error met before keeps its own message.
    std::lock_guard guard(DS_ERR_NUMBER_LOCK);
    if (mDeviceError.load() == 0) {
      mDeviceError = kErrHandOverLate;
      for (auto& n : mErrNum) n = 0;
    }
  }
  mHandOverLate = true;
  const std::int16_t cls = dsGetErrorInfo();
  return cls != 0 ? cls : TWRC_CANCEL;
}

void Dravon_DirectTWAIN::settleLateHandOver() {
  // Ended as a block that failed inside ends on the main thread, with the error the worker noted.
  if (mHandOverLate.exchange(false)) endBlock(kInternalFailure);
}

std::int32_t Dravon_DirectTWAIN::transferOffMainThread(TW_IMAGEMEMXFER* xfer) {
  const auto pageMode = [this] { return mDataTransMode.load() == 2 || mDataTransMode.load() == 3; };
  // Under way: a line-mode image whose scan started and whose next block needs no preparation.
  // (The page's mode is known once its scan has started.)
  const bool underWay = mImageInfoFailure == 0 && mRowsTransfered.load() > 0 && mRemainTransData.load() && !pageMode();
  if (!underWay && !startScanOffMainThread(xfer)) {
    bool settled = false;
    const std::optional<std::int32_t> answer = answerOnMain([&]() -> std::int32_t {
      settled = true;
      if (mImageInfoFailure != 0) return endFailedBlock(mImageInfoFailure);
      std::int32_t result = beginBlock(xfer);
      if (result == 0 && pageMode()) result = setAppImagePage(xfer);
      else if (result == 0) settled = false;
      return settled ? endBlock(result) : 0;
    });
    if (!answer) return lateHandOver();
    if (settled) return *answer;
  }
  DeliveryBusyMark busy(mMainLoopCount);
  if (!startRowBlock(xfer)) return blockOnMain([&] { return endBlock(kInternalFailure); });
  const std::uint32_t copied = copyRowsOffMainThread(xfer);
  if (copied == xfer->Rows && deviceError() == 0) {
    if (mRowsTransfered.load() + static_cast<std::int64_t>(copied) < mImageInfo.ImageLength) {
      endRowBlock(copied);
      return TWRC_SUCCESS;
    }
    // The image's last rows are in: with no scan-result window to fill and no Cancel to settle,
    // its end is only the bar at 100 (queued for the main thread), so the save driver gets the
    // block without waiting for a turn of the main loop.
    if (!mNeedResultWindow.load() && !cancelPressed()) {
      const std::int16_t result = endRowBlock(copied);
      if (result == 0 && mIsFinalLine.load() && deviceError() == 0 && !cancelPressed()) return imageTransferred();
      return blockOnMain([&] { return endBlock(result); });
    }
  }
  // The image's end, or whatever stopped the rows, is the main thread's: it takes the block on
  // from the first row not copied.
  return blockOnMain([&] { return endBlock(copyRows(xfer, copied)); });
}

bool Dravon_DirectTWAIN::cancelPressed() const {
  return mCancelPressed.load() || (myUICtrl && myUICtrl->progressCancelPressed());
}

bool Dravon_DirectTWAIN::startScanOffMainThread(TW_IMAGEMEMXFER* xfer) {
  // Only an image described with nothing to prepare on the main thread (no scan-result window,
  // no error known or announced, room in the temporary folder, a record that takes a row).
  if (mImageInfoFailure != 0 || !myScan || mRowsTransfered.load() != 0 || mRemainTransData.load() ||
      mCalledImageInfo.load() != mDoingDSpage.load() || mNeedResultWindow.load() || deviceError() != 0 ||
      mErrWillOccur.load() != 0 || cancelPressed() || !transferRecordUsable(xfer) ||
      dsCheckVolumeInfo(smImageInfo().size) != kVolumeOK)
    return false;
  DeliveryBusyMark busy(mMainLoopCount);
  myScan->smSetTransferMode(3);
  myScan->smStartScan();
  mTransferStartedScan = true;
  // The page's start is looked for here a short while; anything else (an error, the document's
  // end, a page handed over whole, no start yet) the main thread's wait settles, without
  // starting the scanner again.
  const auto until = std::chrono::steady_clock::now() + kOffMainStartWait;
  LinePause pause;
  for (;;) {
    const bool started = mDoingSMpage.load() == mDoingDSpage.load() && (mReceivedSMnc.load() & kBitPageStart) != 0;
    if (started && deviceError() == 0 && mDataTransMode.load() == 1) return true;
    if (started || deviceError() != 0 || waitsMustEnd() || (mReceivedSMnc.load() & kBitDocumentEnd) != 0 ||
        std::chrono::steady_clock::now() >= until)
      break;
    pause();
  }
  mScanStartedOffMain = mDoingDSpage.load();
  return false;
}

std::uint32_t Dravon_DirectTWAIN::copyRowsOffMainThread(TW_IMAGEMEMXFER* xfer) {
  const std::uint64_t row = describedRowBytes();
  std::uint8_t* dest = transferDestination(*xfer);
  const bool imageStart = mRowsTransfered.load() == 0;
  mRowsOffMain = true;
  std::uint32_t i = 0;
  for (; i < xfer->Rows; ++i) {
    const std::uint8_t* line = lineOffMainThread(imageStart && i == 0);
    if (!line) break;
    // The module's row goes straight into the launcher's block; a second copy only for the
    // scan-result window, when one is wanted.
    std::memcpy(dest + static_cast<std::uint64_t>(i) * xfer->BytesPerRow, line, static_cast<std::size_t>(row));
    copyToResultBitmap(line, row);
  }
  mRowsOffMain = false;
  return i;
}

const std::uint8_t* Dravon_DirectTWAIN::lineOffMainThread(bool imageStart) {
  LinePause pause;
  for (;;) {
    if (deviceError() != 0 || waitsMustEnd() || (imageStart && mErrWillOccur.load() == 1)) return nullptr;
    askMainForCancel();
    if (const std::uint8_t* line = myScan->smReadScan()) return line;
    // Rows queued before the page or the document ended stay readable; after them the main
    // thread settles why none come.
    if ((mReceivedSMnc.load() & (kBitDocumentEnd | kBitPageEnd)) != 0) return myScan->smReadScan();
    if (!myScan->smWaitScan(kLineWaitSeconds)) pause();
  }
}

void Dravon_DirectTWAIN::askMainForCancel() {
  const std::int64_t now = tickCount();
  if (now >= mWorkerTickTime && now - mWorkerTickTime <= mCancelInterval) return;
  mWorkerTickTime = now;
  if (mCancelLookPosted.exchange(true)) return;
  std::weak_ptr<Dravon_DirectTWAIN*> alive = mAliveWeak;
  fnd::RunLoop::performOnMainThread(
      [this, alive] {
        if (!alive.lock()) return;
        mCancelLookPosted = false;
        // A look that arrives after the rows has nothing to cancel: the main thread's own checks
        // follow them.
        if (mRowsOffMain.load() && deviceError() == 0) userCancel(std::make_shared<Quirel_progressCancelStatus>());
      },
      fnd::kCommonModes);
}

// --- page path ---------------------------------------------------------------------------------

std::int16_t Dravon_DirectTWAIN::setAppImagePage(TW_IMAGEMEMXFER* xfer) {
  if (!transferRecordUsable(xfer)) return kInternalFailure;
  const std::uint64_t row = describedRowBytes();
  const std::int32_t length = mImageInfo.ImageLength;
  const std::int32_t done = mRowsTransfered.load();
  if (const std::int32_t s = setPercentageAndCheckCancel(static_cast<std::int16_t>(done * 18LL / length + 82)); s != 0)
    return static_cast<std::int16_t>(s);

  const auto rows = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(xfer->Memory.Length / row, static_cast<std::uint64_t>(length - done)));
  fillTransferRecord(*xfer, rows);
  std::uint8_t* dest = transferDestination(*xfer);
  const std::uint64_t bytes = static_cast<std::uint64_t>(rows) * row;
  const std::uint64_t offset = static_cast<std::uint64_t>(done) * row;
  if (done == 0 && myBitmap) myBitmap->Reset();

  if (mDataTransMode.load() == 2) {
    if (done == 0) {
      closePageReader();
      // Through the page file's own descriptor: never a file that took its name since.
      if (!(mPageReader = openPageFile())) return kInternalFailure;
    }
    // A page file shorter than its image fails here instead of delivering made-up rows.
    if (!mPageReader || std::fread(dest, 1, static_cast<std::size_t>(bytes), mPageReader) != bytes)
      return kInternalFailure;
  } else {
    std::lock_guard guard(mPageMutex);
    // Only within the block the module handed over.
    if (!mPageMemory || offset > mPageMemory->size() || bytes > mPageMemory->size() - offset) return kInternalFailure;
    std::memcpy(dest, mPageMemory->data() + offset, static_cast<std::size_t>(bytes));
  }
  if (myBitmap && mNeedResultWindow.load())
    for (std::uint32_t i = 0; i < rows; ++i) copyToResultBitmap(dest + i * row, row);

  mCurrentState = kStateTransferring;
  mRowsTransfered += static_cast<std::int32_t>(rows);
  if (mRowsTransfered.load() < length) {
    mRemainTransData = true;
    return 0;
  }
  mIsFinalLine = true;
  mRemainTransData = false;
  closePageReader();
  return static_cast<std::int16_t>(finishImage());
}
