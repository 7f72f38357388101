// The image transfer loop: one run per "MSG_XFERREADY" pulls every image of the scan request
// in 1 MiB blocks into the save driver and tells the data source the end of saving once.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFolderLoss.h"
#include "foundation/RunLoop.h"
#include "foundation/VectorState.h"
#include "imageio/AtomicFile.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/SaveWorkWatch.h"
#include "launcher/AppDelegate.h"
#include "launcher/RecentBlocks.h"
#include "launcher/RunLosses.h"
#include "launcher/ProcessImageDialog.h"
#include "launcher/save/ICMSTR_CLASS.h"
#include "launcher/save/ISM_IMAGE_INFO.h"
#include "launcher/save/ISM_OPTION_INFO.h"
#include "launcher/save/ISM_XFORM_INFO.h"
#include "launcher/save/SMCodes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTransferStrings = "PictavoTrivo";
constexpr const char* kTransferMessages = "Message";
// The data source answering "a block" with no rows this many times in a row has stopped
// delivering: the image is given up rather than asked for ever.
constexpr int kEmptyBlockLimit = 1000;
constexpr const char* kLostToTheWorkingFolder = Zorvik_RunLosses::kWorkingFolder;

// The working folder `shown` lost pictures for `reason`: said with the advice for it; whether what
// their working files took could not be read back from it, or else whether it could be given up
// for the fallback, which took them no more, chooses the words.
Zorvik_RunLosses::Cause workingFolderCause(const std::string& shown, const std::string& reason, bool inTheFallbackToo,
                                           bool readingBack) {
  const fnd::Array words{fnd::Value(shown), fnd::Value(reason),
                         fnd::Value(fnd::RunTempFolder::adviceForReason(reason, shown))};
  return {readingBack        ? "PVTO_ERROR_TEMP_READ_BACK"
          : inTheFallbackToo ? "PVTO_ERROR_TEMP_LOST"
                             : "PVTO_ERROR_TEMP_LOST_HERE",
          words, "PVTO_ERROR_TEMP", words};
}

}  // namespace

void Zorvik_AppDelegate::ntfXferReady(const fnd::Notification&) {
  // Once the data source's post has returned, in the same pass of the loop: the rows the scanner
  // has already read must not wait behind the drawing of the windows the scan has just shown
  // (the progress window mapped, the main window disabled), which the run's own passes serve.
  std::weak_ptr<char> alive = mScanEndAlive;
  fnd::RunLoop::main().performBeforeEvents([this, alive] {
    if (!alive.expired()) xferReady();
  });
}

CMResult Zorvik_AppDelegate::imagePropertyFor(const DT_IMAGEINFO& info, SM_ImageProperty_Struct* property) {
  if (info.XResolution <= 0 || info.YResolution <= 0 || info.ImageWidth <= 0 || info.ImageLength <= 0 ||
      info.BitsPerPixel <= 0)
    return SM_ERR_IMAGE;
  std::uint32_t bitsPerSample = 0;
  std::uint32_t samplesPerPixel = 0;
  if (!SM_SampleLayoutForDepth(static_cast<std::uint32_t>(info.BitsPerPixel), &bitsPerSample, &samplesPerPixel))
    return SM_ERR_UNSUPPORTED;
  *property = SM_ImageProperty_Struct{static_cast<std::uint32_t>(info.ImageWidth),
                                      static_cast<std::uint32_t>(info.ImageLength),
                                      bitsPerSample,
                                      samplesPerPixel,
                                      static_cast<double>(info.XResolution),
                                      static_cast<double>(info.YResolution)};
  return CM_OK;
}

TW_IMAGEMEMXFER Zorvik_AppDelegate::presetTransferRecord(void* buffer) {
  TW_IMAGEMEMXFER x{};
  x.Compression = 0xFFFF;
  x.BytesPerRow = x.Columns = x.Rows = x.XOffset = x.YOffset = x.BytesWritten = 0xFFFFFFFF;
  x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, kBlockSize, buffer};
  return x;
}

void Zorvik_AppDelegate::waitForSaveWorkers(bool turnLoop) {
  // No bound cuts a save whose work moves (a large picture on a slow disk); one that has not
  // moved for the bound is given up.
  Zorvik_SaveWorkWatch work(mSaveModule);
  const auto done = [&] {
    // Woken by the driver when a worker finishes; the poll interval only bounds a look.
    return turnLoop ? mSaveModule.GetRunningWorkerCount() == 0
                    : mSaveModule.WaitForRunningWorkers(std::uint32_t(kPollSeconds * 1000 * 10));
  };
  const auto pause = [&] {
    if (turnLoop) waitMainThreadForEvent(kPollSeconds);
  };
  if (work.waitWhileSaveMoves(done, pause) == Zorvik_SaveWorkWatch::Wait::Stalled) {
    // A flush or a write held past the flush bound (a folder that stopped answering): given up,
    // the pictures written whole put in place for their writers, the bytes of those not written
    // whole kept where the run's end leaves them.
    keepWrittenPictures();
    keepUnplacedPictures();
  }
  // Pictures their save folder refused keep their bytes before the working folders go.
  if (turnLoop) keepRefusedPictures();
}

void Zorvik_AppDelegate::runBesideTheLoop(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker;
  const std::shared_ptr<BesideTheLoop> beside = mBesideTheLoop;
  {
    std::lock_guard lock(beside->mutex);
    ++beside->running;
  }
  const auto ended = [beside] {
    {
      std::lock_guard lock(beside->mutex);
      --beside->running;
    }
    beside->ended.notify_all();
  };
  try {
    worker = std::thread([&] {
      // Threads inherit the starter's upper vector state: see fnd::VectorState.
      fnd::VectorState::clearUpper();
      work();
      ended();
      done = true;
      fnd::RunLoop::main().wakeUp();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the work runs here, the windows waiting for it.
    work();
    ended();
    return;
  }
  // Woken as soon as the work ends; the poll interval only bounds a look. A file's flush held past
  // its bound (a folder that stopped answering) is not waited for to put the picture written
  // whole on its name: its writer, back, keeps that placing. A write or a close held as long is
  // given up: the work comes back at once, the held call left to the system.
  const std::string writing = mSaveModule.GetOpenOutputPath();
  Zorvik_SaveWorkWatch saving(mSaveModule);
  bool kept = false;
  bool left = false;
  const auto pause = [this] { waitMainThreadForEvent(kPollSeconds); };
  while (saving.waitWhileSaveMoves([&done] { return done.load(); }, pause) == Zorvik_SaveWorkWatch::Wait::Stalled) {
    // Once: a folder that does not answer the placing either holds that attempt, not the next.
    if (!kept && saving.flushStuck()) {
      keepWrittenPictures();
      kept = true;
    }
    if (!left) left = leaveHeldWriter(writing);
    pause();
  }
  worker.join();
}

void Zorvik_AppDelegate::xferReady() {
  if (!mDirectTWAIN) return;
  if (mTransferring) {
    // A run is under way (its waits turn the main loop): this request follows it, as soon as
    // it ends.
    mXferReadyAfterRun = true;
    return;
  }
  mTransferring = true;
  // Held for the run, which serves events (see mDirectTWAIN).
  const std::shared_ptr<Zorvik_DataSourcePort> held = mDirectTWAIN;
  // Pictures of this run that did not reach their names (kept aside whole, or their bytes kept
  // after a held write) are counted from here.
  const auto keptCount = [this] {
    std::lock_guard lock(mKeptPictures->mutex);
    return mKeptPictures->pictures.size();
  };
  const std::size_t keptAsideBefore = mKeptAsideCount;
  const std::size_t keptBefore = keptCount();
  Zorvik_DataSourcePort& ds = *held;

  // Run start.
  ds.dtScannerSetupMemorySize(kBlockSize);
  std::unique_ptr<ICMSTR_CLASS> tempFolder;
  const std::string tempText = fnd::RunTempFolder::path();
  // Where the working files go now: the fallback once the folder above was given up.
  std::string workingFolder = tempText;
  Zorvik_RecentBlocks recent;
  // No working folder of its own to be had: the user hears where none could be made, and why.
  const fnd::RunTempFolder::Refusal noTemp = fnd::RunTempFolder::refusal();
  // Named as the user gave it: the program's own folder inside is gone by its end.
  const std::string tempShown = tempText.empty() ? noTemp.folder : fnd::RunTempFolder::givenFor(tempText);
  CM_CreateStringWithNSString(&tempFolder, &tempText, 1024);
  mSaveModule.SetTempFolderPath(tempFolder.get());

  bool failed = false;         // a transfer failed or was cancelled
  bool broken = false;         // ended by an error: the data source is told 2
  bool told = false;           // the data source was told the end of saving already
  bool cancelledRest = false;  // the remaining transfers were given up
  bool cancelledBefore = false;  // cancelled before the next image was described
  bool imageLost = false;        // an image's final pass failed; the others were saved
  bool deviceEnded = false;      // the data source ended the document on a device error
  std::int32_t pending = 0;
  // The open image dropped: a file of it already put elsewhere than its name is gone with it,
  // and nothing of it is told.
  auto dropImage = [&] {
    mSaveModule.CancelXformImage();
    mPlacedFiles.take();
  };
  auto cancelRest = [&] {
    if (!cancelledRest) ds.dtScannerPendingTransfers(Zorvik_DataSourcePort::kGiveUpRest);
    cancelledRest = true;
    pending = 0;
  };
  // After a message that asks the user to choose another folder: the main window stays open for
  // that (a request run without one ends as on any other failure).
  auto cancelRestForTheUser = [&] {
    if (!cancelledRest)
      ds.dtScannerPendingTransfers(mRequest ? Zorvik_DataSourcePort::kGiveUpRest
                                            : Zorvik_DataSourcePort::kGiveUpRestKeepingTheWindow);
    cancelledRest = true;
    pending = 0;
  };
  auto tellOnce = [&](std::int32_t status) {
    if (told) return;
    // Only a run that saved all its images tells 0; any other end cut the scan short. A
    // document the device ended on its error (a jam, a cover opened, a lost connection) is told
    // 0 when the images before were saved (the data source knows its error and shows it), yet
    // the run is cut all the same: images asked for were never scanned.
    (status == 0 && !deviceEnded ? mRunWhole : mRunCut) = true;
    ds.dtScannerNotifyDidFinishSaving(status);
    told = true;
  };
  // What the run lost, by cause: said at its end, each picture once, one message per cause.
  Zorvik_RunLosses losses;
  // The images the data source has still to give after the current one, as far as it said.
  std::int32_t following = 0;
  // Said once, before the data source hears how the run ended.
  bool lossesSaid = false;
  const auto sayTheLosses = [&] {
    if (!std::exchange(lossesSaid, true) && !isTerminating()) sayLosses(losses);
  };
  const auto currentPicture = [&] { return fs::path(m_SaveFilePath).filename().string(); };
  // The run gives up the rest for the current picture's loss: what the scanner had still to give
  // is never scanned, and said so.
  const auto stopTheBatch = [&] {
    if (following > 0) losses.restNotScanned(currentPicture());
  };
  // An image that cannot be set up, written or closed: dropped, the rest given up, and the
  // user told that the image could not be saved.
  auto endWithError = [&] {
    stopTheBatch();
    dropImage();
    cancelRest();
    if (!showCodecModuleMissing()) showLauncherMessage("IDS_ERROR_08", kTransferMessages);
    mLostASave = true;
    broken = true;
  };
  // Whether what the working files took could not be read back from the folder that lost them.
  bool lostReadingBack = false;
  // The current picture lost to the working folder `shown` for `reason` (the first folder and
  // reason met name every picture lost to a working folder).
  const auto loseToTheWorkingFolder = [&](const std::string& shown, const std::string& reason, bool inTheFallbackToo) {
    losses.meet(kLostToTheWorkingFolder, workingFolderCause(shown, reason, inTheFallbackToo, lostReadingBack));
    losses.lose(kLostToTheWorkingFolder, currentPicture());
  };
  auto noteLostToWorkingFolder = [&](const std::string& folder, int why) {
    const bool first = !losses.said(kLostToTheWorkingFolder);
    const std::string shown = fnd::RunTempFolder::givenFor(folder);
    // A folder that stopped answering is said so, whatever the errno the call was given up with.
    const std::string reason = heldCauseIn(folder).value_or(fnd::RunTempFolder::reasonText(why));
    loseToTheWorkingFolder(shown, reason, fnd::RunTempFolder::mayGiveUp(folder));
    // The scan, stopped afterwards for the same folder and cause, leaves it to this message.
    if (first) fnd::WorkingFolderLoss::note(shown, why);
  };
  // No folder took the image's working file: the run stops there, saying where, why and which
  // picture, once.
  auto stopForTheWorkingFolder = [&](const std::string& folder, int why) {
    stopTheBatch();
    dropImage();
    cancelRestForTheUser();
    noteLostToWorkingFolder(folder, why);
    mLostASave = true;
    broken = true;
  };
  // An image whose file its folder did not take (full, read-only, gone): the user hears which
  // folder and why, and keeps the main window to make room or choose another. False when the
  // folder is not the cause.
  auto endForTheFolder = [&](CMResult code) {
    // The working folder filled in the middle of a write: named as such, not as the save folder.
    if (const std::optional<std::string> working = whyWorkingFolderLostTheImage(tempText)) {
      stopTheBatch();
      dropImage();
      cancelRestForTheUser();
      // Said once the progress window is gone, never over the scan.
      loseToTheWorkingFolder(tempShown, *working, false);
      mLostASave = true;
      broken = true;
      return true;
    }
    const std::optional<std::string> why = whySaveFolderLostTheImage(code);
    if (!why) return false;
    stopTheBatch();
    dropImage();
    cancelRestForTheUser();
    showLostPictures("PVTO_ERROR_SAVE_LOST", {currentPicture()},
                     saveFolderRefusal(fs::path(m_SaveFilePath).parent_path().string(), *why));
    mLostASave = true;
    broken = true;
    return true;
  };
  std::optional<std::string> tempRefused =
      tempText.empty()
          ? std::optional<std::string>(fnd::RunTempFolder::reasonText(noTemp.error ? noTemp.error : ENOENT))
          : fnd::FileManager::whyFolderTakesNoFiles(tempText);
  // Refused even for a moment: the run goes on in the fallback when that takes it.
  if (tempRefused && !tempText.empty() && startTheRunInTheFallback(&workingFolder, *tempRefused)) tempRefused.reset();
  if (!mHasSaveSettings) {
    // Images without save settings have nowhere to go.
    endWithError();
  } else if (tempRefused) {
    // Every image passes through the temporary folder: the user hears which folder and why,
    // rather than only that the image could not be saved, and keeps the main window to make
    // room and scan again.
    dropImage();
    cancelRestForTheUser();
    const fnd::Array why{fnd::Value(tempShown), fnd::Value(*tempRefused),
                         fnd::Value(fnd::RunTempFolder::adviceForReason(*tempRefused, tempShown))};
    // The picture the scan's page was to become is named, when it is known.
    const std::string picture = fnd::WorkingFolderLoss::pictureOfPage(mPicturesNamed + 1);
    if (picture.empty())
      showLauncherMessage("PVTO_ERROR_TEMP", kTransferStrings, why);
    else
      showLostPictures(fnd::RunTempFolder::mayGiveUp(tempText) ? "PVTO_ERROR_TEMP_LOST" : "PVTO_ERROR_TEMP_LOST_HERE",
                       {picture}, why);
    mLostASave = true;
    broken = true;
  } else if (mSaveNameTooLong) {
    // Refused before anything is written: the name would be refused at the end, the scan lost.
    cancelRestForTheUser();
    showLauncherMessage("PVTO_ERROR_NAME", kTransferStrings, {fnd::Value(m_SaveFileName)});
    broken = true;
  } else {
    // Temporary files of runs killed between a write and its rename go at the next save here.
    // One written whole (its run ended in its flush) is never removed: it is put under a visible
    // name, said as any picture put elsewhere is.
    imageio::removeAbandonedSiblings(fs::path(m_SaveFilePath).parent_path().string(),
                                     mPlacedFiles.freeNames(&Zorvik_AppDelegate::nextFreeName));
    notePlacings();
    do {
      // The program is ending on a signal: no further image is begun, whether or not a Cancel
      // could be pressed for the one before.
      if (mEndSignal != 0) {
        cancelRest();
        cancelledBefore = true;
        break;
      }
      DT_IMAGEINFO info{};
      const std::int32_t described = ds.dtScannerGetImageInfo(&info);
      // No image to describe: a Cancel, a jam or an early end while the data source waited for
      // the next page. Its message was shown there; the images saved before it stay.
      if (described == TWRC_CANCEL) {
        cancelRest();
        cancelledBefore = true;
        break;
      }
      if (described != TWRC_SUCCESS) {
        cancelRest();
        broken = true;
        break;
      }
      // The count the data source gave after the image before counted this one.
      following = pending > 0 ? pending - 1 : 0;

      if (mFileIndexOver) {
        dropImage();
        cancelRest();
        showLauncherMessage("PVTO_ERROR_10", kTransferStrings, {fnd::Value(m_SaveFileName)});
        // The application closes the data source and ends once the run has told it, rather than
        // at once: the data source must hear how the run ended before it goes.
        mCloseAfterRun = true;
        broken = true;
        break;
      }

      if (!mTransferBlock) mTransferBlock.reset(new (std::nothrow) std::uint8_t[kBlockSize]());
      if (!mTransferBlock) {
        cancelRest();
        failed = true;
        break;
      }
      TW_IMAGEMEMXFER xfer = presetTransferRecord(mTransferBlock.get());
      std::unique_ptr<ISM_XFORM_INFO> xform;
      std::unique_ptr<ISM_IMAGE_INFO> image;
      SM_CreateXformInfo(&xform);
      SM_CreateImageInfo(&image);

      SM_ImageProperty_Struct property{};
      CMResult rc = xform && image ? imagePropertyFor(info, &property) : SM_ERR_CREATE;
      if (rc == CM_OK) rc = image->SetProperty(&property);
      if (rc != CM_OK) {
        endWithError();
        break;
      }
      m_RawImageProperty = property;

      changeSaveFileName();
      // The image's own final path: the driver deletes it when closing the image fails.
      image->SetOutputPath(&m_SaveFilePath);
      setFileFormat(xform.get());

      // A TIFF is written straight into its final file: the folder is checked first.
      if (mSaveFileFormat != 0) {
        const CMResult check = checkSavePathAccess(m_SaveFilePath, mSaveFileFormat);
        if (check == CM_ERR_FOLDER_NOT_WRITABLE || check == CM_ERR_NO_PERMISSION) {
          // This image and the ones after it make no file.
          stopTheBatch();
          cancelRestForTheUser();
          sayTheLosses();
          tellOnce(2);
          mLostASave = true;
          break;
        }
      }

      // A page larger than the room left in the working folder: its working files go where the
      // scan's own went, the folder kept.
      if (!followTheScanToItsFallback(ds, &workingFolder)) {
        endWithError();
        break;
      }
      std::unique_ptr<ISM_XFORM_INFO> copy;
      rc = SM_CopyXformInfo(&copy, xform.get());
      if (rc == CM_OK) rc = mSaveModule.SetXformInfo(copy.get());
      if (rc == CM_OK) rc = mSaveModule.StartXformThread();
      // What the image's working file meets from here is its own.
      mWorkingFailuresMark = imageio::FailedWorkingFiles::failuresNoted();
      if (rc == CM_OK) {
        rc = mSaveModule.StartXformImage(image.get());
        // Refused at its start (the look at its folder, its working file's open): met as a
        // refused write is, the folder given up for the fallback and the image begun there.
        int startRefusedWhy = 0;
        if (rc != CM_OK && mSaveFileFormat == 0)
          rc = startInTheFallback(&workingFolder, image.get(), rc, &startRefusedWhy);
        if (rc != CM_OK && startRefusedWhy != 0) {
          stopForTheWorkingFolder(workingFolder, startRefusedWhy);
          mSaveModule.ClearErrorMessage();
          break;
        }
      }
      if (rc != CM_OK) {
        // A working folder that takes no new file (read-only, full): said as the folder's, once
        // for the run with the picture an earlier image lost to it, never as a bare failure.
        if (const std::optional<std::string> working = whyWorkingFolderLostTheImage(workingFolder)) {
          stopTheBatch();
          dropImage();
          cancelRestForTheUser();
          loseToTheWorkingFolder(fnd::RunTempFolder::givenFor(workingFolder), *working, false);
          mSaveModule.ClearErrorMessage();
          mLostASave = true;
          broken = true;
          break;
        }
        // A TIFF begins its file in the save folder: one that refused it is named with the picture.
        if (mSaveFileFormat == 0 || !endForTheFolder(rc)) endWithError();
        break;
      }

      // Block loop, on a worker: the rows go from the data source to the save driver while the
      // main thread keeps the windows painted and answering and runs what the data source asks
      // of it (the scan's start, Cancel, errors, the image's end).
      std::int32_t code = TWRC_FAILURE;
      bool writeFailed = false;
      CMResult written = CM_OK;
      // The image's working file, and its last few blocks while a fallback could still take its
      // place: what a rescue reads back and writes again.
      std::string workingFile = mSaveModule.GetOpenWorkingPath();
      recent.begin(mSaveFileFormat == 0 && fnd::RunTempFolder::mayGiveUp(workingFolder));
      const auto pullBlocks = [&] {
        int emptyBlocks = 0;
        for (;;) {
          // The save driver keeps a block it can write as it lies and gives back the one it has
          // written: the next block may come in another buffer.
          xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, kBlockSize, mTransferBlock.get()};
          code = ds.dtScannerImageMemoryTransfer(&xfer);
          if (code != TWRC_SUCCESS && code != TWRC_XFERDONE) break;
          recent.keep(xfer.YOffset, xfer.Rows, xfer.BytesPerRow, mTransferBlock.get());
          written = mSaveModule.WriteImageBlock(xfer.YOffset, xfer.Rows, xfer.BytesPerRow, kBlockSize, mTransferBlock);
          if (written != CM_OK) {
            writeFailed = true;
            break;
          }
          if (code == TWRC_XFERDONE) break;
          emptyBlocks = xfer.Rows == 0 ? emptyBlocks + 1 : 0;
          if (emptyBlocks >= kEmptyBlockLimit) {
            code = TWRC_FAILURE;
            break;
          }
        }
      };
      runBesideTheLoop(pullBlocks);
      image.reset();
      // The working folder stopped taking files: the image is written again in the fallback and
      // the rest of it pulled there; or only this image is lost, said at the run's end.
      int refusedWhy = 0;  // no folder took the working file, for this reason
      int closeWhy = 0;    // the same, met as the image was closed
      if (writeFailed && mSaveFileFormat == 0) {
        const std::string metIn = workingFolder;
        int lostWhy = 0;
        const WorkingFolderEnd end = goOnInTheFallback(&workingFolder, workingFile, recent, &lostWhy);
        if (end == WorkingFolderEnd::Refused) refusedWhy = lostWhy;
        if (end == WorkingFolderEnd::ReadBackFailed && !losses.met(kLostToTheWorkingFolder)) lostReadingBack = true;
        if (end == WorkingFolderEnd::WrittenAgain) {
          writeFailed = false;
          workingFile = mSaveModule.GetOpenWorkingPath();
          if (code != TWRC_XFERDONE) runBesideTheLoop(pullBlocks);
          // Refused again where it went on: gone on with as the rules say, a few times at most.
          for (WorkingFolderEnd more = WorkingFolderEnd::WrittenAgain; writeFailed && more == WorkingFolderEnd::WrittenAgain;) {
            more = goOnInTheFallback(&workingFolder, workingFile, recent, &lostWhy);
            if (more == WorkingFolderEnd::WrittenAgain) {
              writeFailed = false;
              workingFile = mSaveModule.GetOpenWorkingPath();
              if (code != TWRC_XFERDONE) runBesideTheLoop(pullBlocks);
            } else if (more != WorkingFolderEnd::NotTheFolder) {
              refusedWhy = lostWhy;
            }
          }
        } else if (end == WorkingFolderEnd::ImageLost || end == WorkingFolderEnd::ReadBackFailed) {
          runBesideTheLoop([&] {
            while (code == TWRC_SUCCESS) {
              xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, kBlockSize, mTransferBlock.get()};
              code = ds.dtScannerImageMemoryTransfer(&xfer);
            }
          });
          if (code == TWRC_XFERDONE) {
            writeFailed = false;
            noteLostToWorkingFolder(metIn, lostWhy);
            imageLost = true;
            mLostASave = true;
            pending = ds.dtScannerPendingTransfers(0);
            if (pending < 0) deviceEnded = true;
            if (pending <= 0) m_ProcDlg->showProcessImageDialog("PVTO_ERROR_14", kTransferStrings);
            following = pending;
            copy.reset();
            continue;
          }
        }
      }

      if (writeFailed && refusedWhy != 0) {
        stopForTheWorkingFolder(workingFolder, refusedWhy);
      } else if (writeFailed) {
        // Even the last block: an image with a failed write is never counted as saved.
        if (!endForTheFolder(written)) endWithError();
      } else if (code == TWRC_XFERDONE) {
        pending = ds.dtScannerPendingTransfers(0);
        // Below 0: the document ended with the device's error, whose message the data source has
        // shown; the images saved before it stay.
        if (pending < 0) deviceEnded = true;
        if (pending <= 0) m_ProcDlg->showProcessImageDialog("PVTO_ERROR_14", kTransferStrings);
        following = pending;
        std::unique_ptr<ISM_OPTION_INFO> option;
        rc = SM_CreateOptionInfo(&option);
        if (rc == CM_OK) {
          option->SetRotation(SM_ROTATE_0);
          option->SetOptionSwitch(SM_SWITCH_4081);
          // Closing the image puts its file on the disk (flushed, renamed onto its name, its
          // folder flushed): beside the loop, so the windows never wait on the disk. The next
          // image is asked for only after, so the files keep their numbers in order.
          runBesideTheLoop([&] { rc = mSaveModule.EndXformImage(option.get()); });
          // Its working file's last rows met a folder that had stopped taking files.
          if (rc != CM_OK && mSaveFileFormat == 0) {
            int why = 0;
            const std::string metIn = workingFolder;
            WorkingFolderEnd end = goOnInTheFallback(&workingFolder, workingFile, recent, &why);
            // Written again: closed there, or, refused there too, gone on with as the rules say.
            while (end == WorkingFolderEnd::WrittenAgain) {
              workingFile = mSaveModule.GetOpenWorkingPath();
              runBesideTheLoop([&] { rc = mSaveModule.EndXformImage(option.get()); });
              if (rc == CM_OK) break;
              end = goOnInTheFallback(&workingFolder, workingFile, recent, &why);
            }
            if (rc != CM_OK && end != WorkingFolderEnd::NotTheFolder) closeWhy = why;
            if (end == WorkingFolderEnd::ReadBackFailed && !losses.met(kLostToTheWorkingFolder)) {
              lostReadingBack = true;
              workingFolder = metIn;
            }
          }
        } else {
          dropImage();
        }
        if (rc == CM_OK && mSaveFileFormat == 0) {
          rc = mSaveModule.StartFinalPass();
        } else {
          mSaveModule.EndXform();
        }
        if (rc != CM_OK && closeWhy != 0) {
          stopForTheWorkingFolder(workingFolder, closeWhy);
          break;
        }
        if (rc != CM_OK) {
          // The image could not be closed (its file is gone) or its final pass not started.
          if (!endForTheFolder(rc)) endWithError();
          break;
        }
        // A TIFF is saved once placed on its name; a JPEG once its final pass is over.
        if (mSaveFileFormat != 0) {
          const CMResult placed = waitForPlacing();
          notePlacings();
          if (placed != CM_OK) {
            // Not placed: said as a failed close is, unless the program is ending anyway.
            if (isTerminating()) {
              cancelRest();
              mLostASave = true;
              broken = true;
            } else if (!endForTheFolder(placed)) {
              endWithError();
            }
            break;
          }
          mSavedAFile = true;
        }
      } else {
        dropImage();
        cancelRest();
        failed = true;
      }
      copy.reset();
      if (failed || broken) break;

      if (mSaveFileFormat == 0) {
        JpegWaitEnd waited = waitForFinalJpeg();
        // Its working folder stopped taking files during its final passes: they go on in the
        // fallback from its working file; only when none takes them is the image lost.
        int lostWhy = 0;
        while (waited == JpegWaitEnd::WorkingFolderStopped) {
          if (!finalPassInTheFallback(&workingFolder, &lostWhy)) {
            waited = JpegWaitEnd::ImageFailed;
            break;
          }
          waited = waitForFinalJpeg();
        }
        if (lostWhy != 0) noteLostToWorkingFolder(workingFolder, lostWhy);
        switch (waited) {
          case JpegWaitEnd::Saved:
            mSavedAFile = true;
            break;
          case JpegWaitEnd::FolderRefused:
            stopTheBatch();
            cancelRestForTheUser();
            sayTheLosses();
            tellOnce(2);
            mLostASave = true;
            break;
          case JpegWaitEnd::WorkingFolderStopped:
          case JpegWaitEnd::ImageFailed:
            // Only that image is lost: once its worker is done, its error is forgotten and the
            // next image is saved as usual. The user hears of it at the end of the run.
            waitForSaveWorkers(true);
            if (lostWhy == 0) loseOnItsOwn(losses, currentPicture(), workingFolder);
            mSaveModule.ClearErrorMessage();
            imageLost = true;
            mLostASave = true;
            break;
          case JpegWaitEnd::Failed:
            // The final pass left no file (or never ended): the user hears of it, unless the
            // program is ending anyway.
            if (isTerminating()) {
              cancelRest();
              broken = true;
            } else if (!endForTheFolder(mSaveModule.GetErrorMessage())) {
              stopTheBatch();
              cancelRest();
              // One whose bytes were kept is named with where they are; else the bare word.
              if (!tellKeptPictures()) showLauncherMessage("IDS_ERROR_08", kTransferMessages);
              broken = true;
            }
            mLostASave = true;
            break;
        }
        if (told || broken) break;
      }
    } while (pending > 0);
  }

  // Run end: no worker is left writing when the data source hears of it.
  m_ProcDlg->closeProcessImageDialog();
  tempFolder.reset();
  waitForSaveWorkers(true);
  // Failed working files nobody read back, and an image no folder took: their bytes go now.
  imageio::FailedWorkingFiles::dropAll();
  mSaveModule.DropParkedImage();
  // What the save put elsewhere than on a picture's name, before the data source hears the end.
  notePlacings();
  const bool allOnTheirNames = mKeptAsideCount == keptAsideBefore && keptCount() == keptBefore;
  if (!told) {
    if (broken || imageLost) {
      m_SerchDeviceDlg->closeProcessImageDialog();
      // The working folder that stopped the run, said now the progress window is gone.
      // The data source, refusing the next page for the same folder and cause, has said it.
      const Zorvik_RunLosses::Cause* working = losses.cause(kLostToTheWorkingFolder);
      const bool saidByTheScan =
          working && fnd::WorkingFolderLoss::saidByTheScan(working->rest[0].toString(), working->rest[1].toString());
      // Pages the scan lost to that same folder and cause, before their pictures were made, are
      // named here with this run's own; a picture the scan named as it said it is not named again,
      // and when it named every one, nothing more is said.
      if (working && !saidByTheScan) {
        for (const std::string& page : fnd::WorkingFolderLoss::picturesLostByTheScan())
          losses.lose(kLostToTheWorkingFolder, page);
      }
      if (saidByTheScan) {
        losses.namedElsewhere(fnd::WorkingFolderLoss::pictureSaidByTheScan());
        if (losses.picturesOf(kLostToTheWorkingFolder).empty()) losses.quiet(kLostToTheWorkingFolder);
      }
      // Lost to the working folder on their own: named with its cause, unless the data source,
      // which stopped the scan for that same folder, has said so already.
      if (failed) losses.quiet(Zorvik_RunLosses::kOnItsOwnToTheWorkingFolder);
      sayTheLosses();
      tellOnce(2);
    } else if (cancelledBefore) {
      tellOnce(1);
    } else if (!IsFile(m_SaveFilePath) && !imageio::placedWhole(m_SaveFilePath) && mSaveModule.GetEndXformFlag()) {
      cancelRest();
      tellOnce(2);
    } else if (mSaveModule.GetErrorMessage() != CM_OK) {
      m_SerchDeviceDlg->closeProcessImageDialog();
      tellOnce(2);
    } else {
      // The final files keep the dates their writing gave them: stamping them again was only
      // ever needed on one old system. The notice that the pictures were saved in the folder
      // comes only when every one is on its name there: one kept elsewhere is said with where.
      tellOnce(failed ? 1 : allOnTheirNames ? 0 : 2);
    }
  }
  // Every picture lost, one message per cause, and the rest of a scan the run gave up.
  sayTheLosses();
  // Pictures that went to another name than the one they were given, said now the run is over.
  tellPlacings();
  fnd::WorkingFolderLoss::clear();
  fnd::WorkingFolderLoss::stopNaming();
  mScanning = false;
  mTransferring = false;
  // The defaults file written during the run, told now that it is over, unless the program ends.
  if (!mCloseAfterRun) tellDefaultsNotKept();
  if (mCloseAfterRun) {
    mCloseAfterRun = false;
    mModal = false;
    closeRequest();
  }
  if (mXferReadyAfterRun) {
    mXferReadyAfterRun = false;
    performLater(0, [this] { xferReady(); });
  }
}
