// The data source's error, paper and free-space checks and the scan module's error reports.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "datasource/DirectTWAIN.h"
#include "datasource/Payload.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFolderLoss.h"
#include "ui/base/SettingsNotices.h"

namespace {

// What the user is shown for an error, and whether the check then goes on to settle the
// driver (step "after") or stops at once.
enum class Next { After, Settle };

fnd::SharedDictionary messageRequest(std::int32_t number, const std::array<std::int32_t, 3>& info) {
  return fnd::makeShared(fnd::Dictionary{
      {"ErrorID", number}, {"ErrorNum1", info[0]}, {"ErrorNum2", info[1]}, {"ErrorNum3", info[2]}});
}

}  // namespace

// --- error check -------------------------------------------------------------------------------

void Dravon_DirectTWAIN::dsCheckError(const fnd::SharedDictionary& /*report*/, std::int32_t entry) {
  std::int32_t e = mDeviceError.load();
  if (entry == 1) uimCloseProgress();

  auto show = [&](std::int32_t wait, std::int32_t option) { dsShowMessageEx(e, {}, wait, errorNumbers(), option); };

  // Numbers the user is better served by under another name.
  bool settleNow = false;
  switch (e) {
    case 1206:
      if (mDeviceFunction == 0 && mModelYear >= 2014) e = 1904;
      break;
    case 1249:
      if (mDeviceFunction == 0) e = 1904;
      break;
    case 1629:
      if (mNetworkSupported == 1) e = 1711;
      break;
    case kErrTempFolderWrite: {
      // A file of the scan in the temporary folder could not be written: the user hears which
      // folder and why, and the scan ends as a Cancel ends it, the program and its window kept.
      std::string folder;
      {
        std::lock_guard guard(DS_ERR_NUMBER_LOCK);
        folder = mFailedTempFolder;
      }
      if (folder.empty()) folder = tempPath();
      dsCancelScan();
      tellTheTempFolder(folder, mErrNum[0].load());
      endARunWithoutTheWindow();
      e = kErrCancel;
      break;
    }
    case kErrHandOverLate:
      // The page is lost, not the scanner: the scan ends as a Cancel ends it, with a word why.
      dsCancelScan();
      dsShowMessageEx(kErrHandOverLate, {}, 0, errorNumbers(), 2);
      endARunWithoutTheWindow();
      e = kErrCancel;
      break;
    case kErrCancelFeeder:
      e = kErrCancelShown;
      {
        std::lock_guard guard(DS_ERR_NUMBER_LOCK);
        mErrNum[0] = 2;
        mErrNum[1] = 111;
        mErrNum[2] = 0;
      }
      break;
    case 10001:
    case 10003:
      e = 0;
      mNeedResultWindow = false;
      settleNow = true;
      break;
    default:
      break;
  }

  const std::int16_t state = mCurrentState.load();
  std::int32_t paper = -1;  // the paper check's answer, when it ran
  Next next = Next::Settle;
  if (!settleNow) {
    if (state == kStateDefault) {
      // Nothing is open to take a close request: errors are only shown, and only from a call.
      if (entry == 1) show(0, 2);
    } else if (state == kStateUIOpen) {
      switch (e) {
        case 1104:
        case 1326:
        case 1224:
          show(1, 0);
          if (!mXferReady.load()) e = 0;
          if (mNeedResultWindow.exchange(false)) {
            // The user interface may have disabled the controls itself for the scan; with no
            // result window to come, nothing else would enable them again.
            mControlMainWindow = 0;
            if (myUICtrl) myUICtrl->uiControlMethod(nullptr, 10);
          }
          break;
        case kErrPaperOut:
          paper = dsCheckPaper(&e);
          next = Next::After;
          break;
        case kErrCancel:
          if (!mXferReady.load()) e = 0;
          mNeedResultWindow = false;
          break;
        default:  // 1205 included
          show(1, 2);
          next = Next::After;
          break;
      }
    } else {
      switch (e) {
        case kErrPaperOut:
          paper = dsCheckPaper(&e);
          next = Next::After;
          break;
        case 1224:
        case kErrCancelShown:
          show(0, 2);
          break;
        case kErrCancel:
          break;
        default:
          show(0, 2);
          next = Next::After;
          break;
      }
    }
  }

  if (next == Next::After && state != kStateDefault) {
    if (paper == 1) {
      // Paper reloaded: the document starts over, so the user interface starts the scan again.
      e = 0;
      {
        std::lock_guard guard(DS_NTC_STATE_SM_LOCK);
        mReceivedSMnc = 0;
      }
      if (myUICtrl) myUICtrl->uiControlNotification(nullptr, 207);
    } else if (state == kStateUIOpen && !mCalledCloseDSReq.load()) {
      // After such a message the launcher closes the driver.
      dsPerformCloseDSReq(entry == 1 ? 0 : 2);
    }
  }

  std::lock_guard guard(DS_ERR_NUMBER_LOCK);
  const std::int32_t current = mDeviceError.load();
  if (current != 0 && current != e) mDeviceError = e;
}

// --- paper -------------------------------------------------------------------------------------

std::int32_t Dravon_DirectTWAIN::dsCheckPaper(std::int32_t* error) {
  const std::int32_t shown = error ? *error : kErrPaperOut;
  setDeviceError(0);
  std::int32_t answer = dsShowMessageEx(shown, {}, 1, errorNumbers(), 2);
  while (answer == 1) {
    // The user says the paper is back: believe the feeder, not the button.
    mShowErrorDialog = 0;
    if (myScan && myScan->smCheckADFPaperStatus(0) != 0) return 1;
    answer = dsShowMessageEx(shown, {}, 1, errorNumbers(), 2);
  }
  setDeviceError(kErrCancel);
  if (error) *error = kErrCancel;
  return 0;
}

// --- free space --------------------------------------------------------------------------------

namespace {
int whyTheTempFolderRefuses(const std::string& folder);
}  // namespace

std::int32_t Dravon_DirectTWAIN::dsCheckVolumeInfo(std::uint64_t imageSize) {
  const std::optional<std::uint64_t> startup = fnd::FileManager::freeSpace("/");
  if (!startup || *startup < kMinimumFreeSpace) return kVolumeRefused;
  // What the scan writes there: a turned image set aside while it turns, and the result
  // window's copy when one is shown. (The launcher's own working files go to another folder.)
  const std::uint64_t copies = mNeedResultWindow.load() ? 2 : 1;
  if (imageSize > std::numeric_limits<std::uint64_t>::max() / copies) return kVolumeRefused;
  const std::uint64_t need = imageSize * copies;
  const auto roomIn = [&](const std::string& folder) -> std::optional<std::uint64_t> {
    return folder.empty() ? startup : fnd::FileManager::freeSpace(folder);
  };
  const auto fits = [&](const std::string& folder) {
    const std::optional<std::uint64_t> room = roomIn(folder);
    return room && need <= *room;
  };
  const auto refuse = [&](TempRoomShort why) {
    std::lock_guard guard(mPathMutex);
    mTempRoomShort = std::move(why);
    return kVolumeRefused;
  };
  refuse({});  // nothing said for a page before this one
  std::string folder = tempPath();
  // Given up by another writer of the run (the save's working files): the pages follow it.
  if (const std::string moved = fnd::RunTempFolder::movedTo(folder); !moved.empty()) {
    setTempPath(moved);
    folder = moved;
  }
  if (fits(folder)) return kVolumeOK;
  if (folder.empty()) return refuse({});
  const std::optional<std::uint64_t> left = roomIn(folder);
  // A folder that takes no file (full, read-only, gone) is the folder's own fault; one that still
  // has room, only less than this page needs, is not full and is never called so.
  int full = whyTheTempFolderRefuses(folder);
  if (full == 0 && (!left || *left < kLeastRoomOfAFolder)) full = ENOSPC;
  // The fallback is weighed first: a folder is never given up for one that cannot take the page
  // either, so the user hears one message, of the folder the scan was in.
  const std::string fallback = fnd::RunTempFolder::fallbackPathFor(folder);
  const bool fallbackTakesIt = !fallback.empty() && fits(fallback);
  if (full != 0) {
    // The folder chosen from the preferences filled during the run: the scan goes on in the
    // fallback, as when that is found at its first use (the user hears it once the run is over). A
    // folder a request named is never given up: the page is refused, naming it.
    if (!fallbackTakesIt) return refuse({folder, full, need, left.value_or(0)});
    const std::string instead = fnd::RunTempFolder::giveUp(folder, full);
    if (instead.empty() || !fits(instead)) return refuse({folder, full, need, left.value_or(0)});
    setTempPath(instead);
    return kVolumeOK;
  }
  // Room left, only less than this page needs: the folder stays the one chosen (the next scan
  // starts there again), and this document's pages go on in the fallback when it has the room.
  const TempRoomShort shortOf{folder, 0, need, *left};
  if (!fallbackTakesIt) return refuse(shortOf);
  setTempPath(fallback);
  tellThePageInTheFallback(shortOf, fallback);
  return kVolumeOK;
}

namespace {

// Why the temporary folder takes no scan: gone, not a folder, not writable or full, said as such;
// 0 when it takes files.
int whyTheTempFolderRefuses(const std::string& folder) {
  if (folder.empty()) return ENOSPC;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  const std::optional<std::string> refused = fnd::FileManager::whyFolderTakesNoFiles(folder);
  if (!refused) return 0;
  const int error = fnd::FileManager::errorOf(*refused);
  return error != 0 ? error : ENOSPC;
}

// Sizes as the user reads them, in whole megabytes: what is needed rounded up, what is left down,
// so that the one never reads as fitting in the other.
std::string megabytes(std::uint64_t bytes, bool up) {
  constexpr std::uint64_t kMB = 1000 * 1000;
  const std::uint64_t whole = bytes / kMB + (up && bytes % kMB != 0 ? 1 : 0);
  return std::to_string(whole) + " MB";
}

// `text` with its two "%s" filled, in order.
std::string withSizes(const std::string& text, const std::string& first, const std::string& second) {
  std::string said;
  const std::string* next[] = {&first, &second};
  std::size_t filled = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (filled < 2 && text.compare(at, 2, "%s") == 0) {
      said += *next[filled++];
      ++at;
    } else {
      said += text[at];
    }
  }
  return said;
}

}  // namespace

std::int16_t Dravon_DirectTWAIN::refuseForTheTempFolder() {
  dsCancelScan();
  TempRoomShort shortOf;
  {
    std::lock_guard guard(mPathMutex);
    shortOf = std::exchange(mTempRoomShort, {});
  }
  // Named as the user or the request gave it, not the program's own folder made inside it: the
  // folder the page was weighed in, and the reason found there.
  if (shortOf.folder.empty()) {
    const std::string folder = tempPath();
    const int why = whyTheTempFolderRefuses(folder);
    tellTheTempFolder(fnd::RunTempFolder::givenFor(folder), why != 0 ? why : ENOSPC);
  } else {
    tellTheTempFolder(fnd::RunTempFolder::givenFor(shortOf.folder), shortOf.error, shortOf.error == 0 ? &shortOf : nullptr);
  }
  endARunWithoutTheWindow();
  setDeviceError(kErrCancel);
  return static_cast<std::int16_t>(kErrCancel);
}

void Dravon_DirectTWAIN::endARunWithoutTheWindow() {
  if (!mUILessMode.load()) return;
  mCloseForAFailure = true;
  dsPerformCloseDSReq(2);
}

void Dravon_DirectTWAIN::tellTheTempFolder(const std::string& folder, int systemError, const TempRoomShort* roomShort) {
  if (!myUICtrl) return;
  const int cause = systemError != 0 ? systemError : EIO;
  // The launcher lost a picture to this same folder and cause: it says so at the run's end,
  // naming the picture, once. A page larger than the room left is this scan's own cause.
  // The page being made when the scan stopped is lost with it: named as the picture it was to
  // become, here or in the launcher's message.
  std::string picture;
  if (!roomShort &&
      !fnd::WorkingFolderLoss::tellByTheScan(fnd::RunTempFolder::givenFor(folder), cause, mDoingSMpage.load(), &picture))
    return;
  // The reason in the system's words (ours for a folder others can rename in, or for a page larger
  // than the room left), and advice that fits it.
  const std::string said =
      roomShort ? withSizes(fnd::Bundle::main().localizedString("IDS_TEMP_PAGE_TOO_LARGE", "", "UserInterface"),
                            megabytes(roomShort->need, true), megabytes(roomShort->left, false))
                : fnd::RunTempFolder::reasonText(cause);
  fnd::Array args{fnd::Value(folder.empty() ? std::string("/") : folder), fnd::Value(said),
                  fnd::Value(fnd::RunTempFolder::adviceText(roomShort ? ENOSPC : cause, folder))};
  if (!picture.empty()) args.insert(args.begin() + 2, fnd::Value(picture));
  myUICtrl->uiControlMessage(
      fnd::makeShared(fnd::Dictionary{{"ErrorID", picture.empty() ? kTempFolderFullMessage : kTempFolderLostPictureMessage},
                                      {"ErrorArgs", args}}),
      300);
}

void Dravon_DirectTWAIN::tellThePageInTheFallback(const TempRoomShort& shortOf, const std::string& instead) {
  const fnd::Array args{fnd::Value(megabytes(shortOf.need, true)), fnd::Value(megabytes(shortOf.left, false)),
                        fnd::Value(fnd::RunTempFolder::givenFor(shortOf.folder)),
                        fnd::Value(fnd::RunTempFolder::givenFor(instead))};
  if (mUILessMode.load()) {
    // Only a notice, and a request runs unattended: whoever started it reads it, and nothing
    // waits on an answer.
    const std::string said =
        Quirel_SettingsNotices::text(Quirel_SettingsNotices::Message{kPageInTheFallbackMessage, "%@%@%@%@", args});
    std::fprintf(stderr, "trivolan: %s\n", said.c_str());
    std::fflush(stderr);
    return;
  }
  if (!myUICtrl) return;
  myUICtrl->uiControlMessage(
      fnd::makeShared(fnd::Dictionary{{"ErrorID", kPageInTheFallbackMessage}, {"ErrorArgs", args}}), 300);
}

// --- messages ----------------------------------------------------------------------------------

std::int32_t Dravon_DirectTWAIN::dsShowMessageEx(std::int32_t messageNumber, const std::string& /*str*/,
                                                 std::int32_t num, const std::array<std::int32_t, 3>& info,
                                                 std::int32_t opt) {
  // One message at a time; after option 2 none until the next document.
  std::int16_t mark = mShowErrorDialog.load();
  do {
    if (mark > 0) return -1;
  } while (!mShowErrorDialog.compare_exchange_weak(mark, 1));

  if (!myUICtrl) {
    mShowErrorDialog = static_cast<std::int16_t>(opt);
    return 0;
  }
  const bool network = messageNumber >= 1700 && messageNumber <= 1799;
  const bool maintenance = messageNumber >= 9000 && messageNumber <= 9099;
  fnd::SharedDictionary request = messageRequest(messageNumber, info);
  std::int32_t answer;
  if (network) {
    request->set("ErrorType", mModelYear < 2011 ? 0 : 1);
    answer = myUICtrl->uiControlMessage(request, 301);
  } else if (maintenance) {
    answer = myUICtrl->uiControlMessage(request, 302);
  } else {
    // Without waiting, a worker thread goes on at once with 1 as the answer.
    answer = myUICtrl->uiControlMessage(request, num == 1 ? 302 : 300);
    mShowErrorDialog = static_cast<std::int16_t>(opt);
    return answer;
  }

  // Some answers of these two families call for a second message.
  std::int32_t followUp = 0;
  if (answer == 3) {
    followUp = 1208;
  } else if (answer == 2) {
    if (mModelYear >= 2011) {
      followUp = 1715;
    } else if (network) {
      followUp = mModelYear < 2008 ? 1705 : 1713;
    }
    // An older model has no follow-up for the 9000 family: no message without a number is
    // requested, and the answer stands.
  }
  if (followUp != 0) answer = myUICtrl->uiControlMessage(fnd::makeShared(fnd::Dictionary{{"ErrorID", followUp}}), 300);
  mShowErrorDialog = static_cast<std::int16_t>(opt);
  return answer;
}

// --- the scan module's error reports -----------------------------------------------------------

fnd::SharedDictionary Dravon_DirectTWAIN::lastErrorReport() const {
  std::lock_guard guard(DS_ERR_NOTIFY_LOCK);
  return myAdfDic;
}

void Dravon_DirectTWAIN::takeInErrorReport(const fnd::SharedDictionary& report) {
  myAdfDic = report;
  const std::optional<velmor::ErrorInformation> numbers = Dravon_Payload::errorInformation(report.get());
  if (numbers && mImageInfoDummy.load() != 20) {
    if (numbers->error == kErrTempFolderWrite) {
      std::lock_guard guard(DS_ERR_NUMBER_LOCK);
      mFailedTempFolder = numbers->folder;
    }
    setDeviceError(numbers->error, {numbers->n1, numbers->n2, numbers->n3});
  }
  // A cancel after a placeholder image report: until the next image report, nothing more is
  // taken in or shown.
  if (mImageInfoDummy.load() == 10 && mDeviceError.load() == 1224) mImageInfoDummy = 20;
  std::lock_guard guard(DS_ERR_FORECAST_LOCK);
  mErrWillOccur = 0;
}

void Dravon_DirectTWAIN::smErrorInfoObject(const fnd::Notification& note) {
  {
    std::lock_guard guard(DS_ERR_NOTIFY_LOCK);
    mErrorQueue.push_back(note.userInfo);
    // A report that comes while another is handled waits its turn: the thread handling that
    // one takes it in next.
    if (mErrorProcessing) return;
    mErrorProcessing = true;
  }
  for (;;) {
    fnd::SharedDictionary report;
    bool check;
    {
      std::lock_guard guard(DS_ERR_NOTIFY_LOCK);
      if (mErrorQueue.empty()) {
        mErrorProcessing = false;
        return;
      }
      report = std::move(mErrorQueue.front());
      mErrorQueue.pop_front();
      takeInErrorReport(report);
      check = mMainLoopCount.load() == 0 && mImageInfoDummy.load() != 20;
    }
    // A running call meets the error at its next check; otherwise it is checked here, on the
    // scan module's thread (the dispatcher shows the message on the main thread).
    if (check) dsCheckError(report, 0);
  }
}

void Dravon_DirectTWAIN::smErrorWillOccur(const fnd::Notification&) {
  std::lock_guard guard(DS_ERR_FORECAST_LOCK);
  mErrWillOccur = 1;
}

void Dravon_DirectTWAIN::smModalDialogObject(const fnd::Notification& note) {
  const fnd::Dictionary* info = note.info();
  if (!info) return;
  const std::int32_t answer = dsShowMessageEx(info->intValue("ErrorNumber"), {}, 1, {0, 0, 0}, 0);
  if (auto slot = Dravon_Payload::modalAnswer(info)) slot->answer = answer;
}
