// The dispatcher's KIND tables and one handler per KIND. Every handler runs on the main thread,
// calls its root when the root exists, and lowers the pending count when the request came from
// a worker, whether or not a call was made.
#include <algorithm>
#include <array>
#include <utility>

#include "datasource/Payload.h"
#include "datasource/UIController.h"
#include "foundation/NotificationCenter.h"

namespace {

using UIHandler = Dravon_UIController::Handler;
using Entry = std::pair<std::int32_t, UIHandler>;

// Scans the rows in order and returns the first match, so with a duplicate kind only the earlier
// row is ever reached. A scan suits the kinds, which have gaps (13 is followed by 100) and so
// cannot serve as array indexes. The size N is deduced, which lets one template serve all five
// tables.
template <std::size_t N>
UIHandler lookUp(const std::array<Entry, N>& table, std::int32_t kind) {
  for (const Entry& e : table)
    if (e.first == kind) return e.second;
  // An unlisted kind, such as 14 or 99, yields a null handler. Whoever receives the result has to
  // test it before calling through it.
  return nullptr;
}

// Lets handlers read a field without testing dic first: a null dictionary gives the null value,
// which then goes through the same conversions as a stored one. Code that uses dic-> directly, as
// some handlers below do, still needs its own test.
const fnd::Value& value(const fnd::SharedDictionary& dic, const char* key) {
  return dic ? dic->get(key) : fnd::Value::null();
}

std::int32_t intOf(const fnd::SharedDictionary& dic, const char* key) { return value(dic, key).toInt(); }

// The request's values arrive as 32-bit numbers and are passed on cut to 16 bits.
std::int16_t shortOf(const fnd::SharedDictionary& dic, const char* key) {
  // The cast keeps the low 16 bits and does not clamp: 100 stays 100, but 40000 arrives as -25536
  // and 65636 as 100. A caller that needs a limit has to apply it before the value goes into the
  // request.
  return static_cast<std::int16_t>(value(dic, key).toInteger());
}

// The object is handed over as a shared pointer, so a root that stores it becomes a co-owner and
// may keep it after the request is gone. The five handlers that use this pass the result on
// untested, so an empty pointer would reach the root as it is.
std::shared_ptr<Quirel_progressCancelStatus> cancelObject(const fnd::SharedDictionary& dic) {
  return value(dic, Dravon_UIController::kCancelObject).toObject<Quirel_progressCancelStatus>();
}

}  // namespace

// --- tables ------------------------------------------------------------------------------------

UIHandler Dravon_UIController::methodHandler(std::int32_t kind) {
  using C = Dravon_UIController;
  // Built once, on the first call, and only read afterwards. The declared size has to follow the
  // rows: one row too many does not compile, while one too few leaves a trailing {0, nullptr}
  // entry. Here kind 0 is a real request, and its row is found first because it stands at the top.
  static const std::array<Entry, 29> table{{
      {0, &C::dsSetTWAINRequest},
      {1, &C::dsCreateMainWindow},
      {2, &C::dsShowMainWindow},
      {3, &C::dsCloseMainWindow},
      {4, &C::dsTerminateMainWindow},
      {5, &C::dsActivateMainWindow},
      {6, &C::dsSetInitSetting},
      {7, &C::dsSetPreviewData},
      {8, &C::dsSetPreviewMakeSize},
      {9, &C::dsDrawPreviewArea},
      {10, &C::dsSetEnableMainWindowControl},
      {11, &C::dsSetDisableMainWindowControl},
      {12, &C::dsEndPreview},
      {13, &C::dsEndScan},
      {100, &C::dsCreateProgressWindow},
      {101, &C::dsShowProgressWindow},
      {102, &C::dsCloseProgressWindow},
      {103, &C::dsActivateProgressWindow},
      {104, &C::dsSetInformationData},
      {105, &C::dsSetPercentage},
      {106, &C::dsSetScanningInfo},
      {107, &C::dsSetEstimatedRemainingTime},
      {108, &C::dsSetMessageFieldInfo},
      {109, &C::dsDisplayCalibrationProcWindow},
      {110, &C::dsCloseCalibrationProcWindow},
      {111, &C::dsDisplayScannerConnectWindow},
      {112, &C::dsCloseScannerConnectWindow},
      {113, &C::dsDisplayScannerTestStatus},
      {114, &C::dsCloseScannerTestStatus},
  }};
  return lookUp(table, kind);
}

UIHandler Dravon_UIController::messageHandler(std::int32_t kind) {
  using C = Dravon_UIController;
  // Kinds 300 and 302 share one handler and are treated exactly alike. Every handler in this table
  // stores an int32 answer in the request's dictionary under kReturnValue, which the handlers of
  // the other tables do not do.
  static const std::array<Entry, 6> table{{
      {300, &C::dsShowMessageAndNumber},
      {301, &C::dsNetworkErrorMessage},
      {302, &C::dsShowMessageAndNumber},
      {303, &C::dsAutoScanStartMessage},
      {304, &C::dsMultiPageScanStartMessage},
      {305, &C::dsSavePathModalMessage},
  }};
  return lookUp(table, kind);
}

UIHandler Dravon_UIController::notificationHandler(std::int32_t kind) {
  using C = Dravon_UIController;
  static const std::array<Entry, 15> table{{
      {200, &C::dsShowCloseSelectWindow},
      {201, &C::dsCloseCloseSelectWindow},
      {202, &C::dsShowScanResultWindow},
      {203, &C::dsAddScanResultImage},
      {204, &C::dsCloseScanResultWindow},
      {205, &C::dsStartEventScanResultWindow},
      {206, &C::dsEnableMultiScanWindow},
      {207, &C::dsScanRetryStartError},
      {208, &C::dsManualCalibrationError},
      {209, &C::dsShowMultiScanEndWindow},
      {210, &C::dsCloseMultiScanEndWindow},
      {211, &C::dsShowPushMultiScanEndWindow},
      {212, &C::dsClosePushMultiScanEndWindow},
      {213, &C::dsShowSavePathWindow},
      {214, &C::dsCloseSavePathWindow},
  }};
  return lookUp(table, kind);
}

UIHandler Dravon_UIController::eventHandler(std::int32_t kind) {
  using C = Dravon_UIController;
  // The handlers in this table do not call countDown, unlike those in the other four. A handler
  // moved into or out of this table has to drop or gain that call, or the pending count goes
  // wrong.
  static const std::array<Entry, 5> table{{
      {400, &C::dsProgressMousedownEvent},
      {401, &C::dsScanResultMousedownEvent},
      {402, &C::dsCloseSelectMousedownEvent},
      {403, &C::dsMultiPagePullScanMousedownEvent},
      {404, &C::dsMultiPagePushScanMousedownEvent},
  }};
  return lookUp(table, kind);
}

UIHandler Dravon_UIController::systemEventHandler(std::int32_t kind) {
  using C = Dravon_UIController;
  // These two kinds work as a pair: starts nest, and the timer ends only when each start has been
  // matched by a stop.
  static const std::array<Entry, 2> table{{
      {1000, &C::dsStartEventNoSleep},
      {1001, &C::dsStopEventNoSleep},
  }};
  return lookUp(table, kind);
}

// --- main window ------------------------------------------------------------------------------

void Dravon_UIController::dsSetTWAINRequest(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->setTWAINRequest(dic.get());
  // This stands outside the test on the root, so the request is counted off even when there is no
  // window to act on. It also comes last, so the count does not drop until the root's call has
  // returned. The other counting handlers keep the same order.
  countDown(dic);
}

void Dravon_UIController::dsCreateMainWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->createMainWindow();
  countDown(dic);
}

void Dravon_UIController::dsShowMainWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->showMainWindow();
  countDown(dic);
}

void Dravon_UIController::dsCloseMainWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->closeMainWindow();
  countDown(dic);
}

void Dravon_UIController::dsTerminateMainWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->terminateMainWindow();
  countDown(dic);
}

void Dravon_UIController::dsActivateMainWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->activateMainWindow();
  countDown(dic);
}

void Dravon_UIController::dsSetInitSetting(const fnd::SharedDictionary& dic) {
  if (moUIM) {
    moUIM->setInitSetting(dic.get());
    // The object comes from the dispatcher's own member and not from the request. The root
    // receives it after the settings, within the same request, so no other main-thread handler
    // comes between the two calls.
    moUIM->setTWAINObject(mDSSenderObject);
  }
  countDown(dic);
}

void Dravon_UIController::dsSetPreviewData(const fnd::SharedDictionary& dic) {
  // The bytes come as a typed value whose length is known; a bare address is refused, since
  // nothing could tell how far it may be read.
  if (moUIM) {
    const Dravon_Payload::Bytes bytes = Dravon_Payload::previewBytes(dic.get());
    // A null data pointer means the payload was not accepted; the root is then not called and
    // keeps whatever preview it had. The request is still counted off below.
    if (bytes.data) moUIM->setPreviewData(bytes.size, bytes.data);
  }
  countDown(dic);
}

void Dravon_UIController::dsSetPreviewMakeSize(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->setPreviewMakeSize(intOf(dic, "PreviewWidth"), intOf(dic, "PreviewHeight"));
  countDown(dic);
}

void Dravon_UIController::dsDrawPreviewArea(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->drawPreviewArea();
  countDown(dic);
}

void Dravon_UIController::dsSetEnableMainWindowControl(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->setEnableMainWindowControl();
  countDown(dic);
}

void Dravon_UIController::dsSetDisableMainWindowControl(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->setDisableMainWindowControl();
  countDown(dic);
}

void Dravon_UIController::dsEndPreview(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->endPreview(dic.get());
  countDown(dic);
}

void Dravon_UIController::dsEndScan(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->endScan();
  countDown(dic);
}

// --- progress window ----------------------------------------------------------------------------

void Dravon_UIController::dsCreateProgressWindow(const fnd::SharedDictionary& dic) {
  {
    // The new window's Cancel is not pressed, whatever the last one's was.
    std::lock_guard guard(mProgressLookMutex);
    // The reset is done before the window is created, so it cannot wipe out a Cancel pressed in
    // the new window. The inner block releases the mutex before the root is called, so creating
    // the window does not hold up other threads that want the lock. The reset also happens when
    // there is no progress root.
    mProgressLook.reset();
  }
  if (moProgress) moProgress->createProgressWindow();
  countDown(dic);
}

void Dravon_UIController::dsShowProgressWindow(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->showProgressWindow();
  countDown(dic);
}

void Dravon_UIController::dsCloseProgressWindow(const fnd::SharedDictionary& dic) {
  // The order matters: the window is closed first, then the notification is posted, then the
  // request is counted off. The notification carries this controller as its sender, not the root's
  // notificationSender(), so an observer that filters by sender has to use the controller.
  if (moProgress) moProgress->closeProgressWindow();
  // Always, also without a root: the data source waits for this to learn the window is gone.
  fnd::NotificationCenter::defaultCenter().post(kCloseProgressNotification, this);
  countDown(dic);
}

void Dravon_UIController::dsActivateProgressWindow(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->activateProgressWindow();
  countDown(dic);
}

void Dravon_UIController::dsSetInformationData(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->setInformationData(dic.get());
  countDown(dic);
}

void Dravon_UIController::dsSetPercentage(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->setPercentage(shortOf(dic, "PercentVal"));
  countDown(dic);
}

void Dravon_UIController::dsSetScanningInfo(const fnd::SharedDictionary& dic) {
  // Each of the three values is cut to 16 bits on its own, and nothing here checks that NowVal
  // stays within TotalVal.
  if (moProgress)
    moProgress->setScanningInfo(shortOf(dic, "NowVal"), shortOf(dic, "TotalVal"), shortOf(dic, "SourceVal"));
  countDown(dic);
}

void Dravon_UIController::dsSetEstimatedRemainingTime(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->setEstimatedRemainingTime(intOf(dic, "TimeVal"));
  countDown(dic);
}

void Dravon_UIController::dsSetMessageFieldInfo(const fnd::SharedDictionary& dic) {
  // Bound by reference, so the array is not copied here; the numbers are copied out one by one
  // below. The request has to stay unchanged until the loop is done.
  const fnd::Array& parameters = value(dic, "PParameter").toArray();
  // One to three numbers follow the format; any other count makes no call.
  if (moProgress && !parameters.empty() && parameters.size() <= 3) {
    std::vector<std::int32_t> numbers;
    for (const fnd::Value& p : parameters) numbers.push_back(p.toInt());
    const fnd::Value& format = value(dic, "PFormat");
    // Stays empty unless PFormat really holds a string, so the root can tell a request without a
    // format from one whose format is an empty text.
    std::optional<std::string> formatText;
    if (format.isString()) formatText = format.toString();
    moProgress->setMessageFieldInfo(intOf(dic, "MessageID"), formatText, numbers);
  }
  countDown(dic);
}

void Dravon_UIController::dsDisplayCalibrationProcWindow(const fnd::SharedDictionary& dic) {
  // The mode is passed on as requested except in one case: 1350 with a ModelYear of 2011 or later
  // becomes 1351. So 1350 with 2011 gives 1351, 1350 with 2010 stays 1350, and any other mode is
  // unchanged whatever the year. A request without ModelYear also keeps its mode.
  std::int32_t mode = intOf(dic, "DisplayMode");
  // Models from 2011 on show the calibration notice of their own generation.
  if (dic && dic->contains("ModelYear") && mode == 1350 && intOf(dic, "ModelYear") >= 2011) mode = 1351;
  if (moProgress) moProgress->displayCalibrationProcWindow(mode);
  countDown(dic);
}

void Dravon_UIController::dsCloseCalibrationProcWindow(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->closeCalibrationProcWindow();
  countDown(dic);
}

void Dravon_UIController::dsDisplayScannerConnectWindow(const fnd::SharedDictionary& dic) {
  // The connect window has its own root pointer, although its kinds 111 and 112 lie among those of
  // the progress window. It can therefore be shown when moProgress is null, and a missing
  // moConnectWin does not affect the progress handlers.
  if (moConnectWin) moConnectWin->displayScannerConnectWindow();
  countDown(dic);
}

void Dravon_UIController::dsCloseScannerConnectWindow(const fnd::SharedDictionary& dic) {
  if (moConnectWin) moConnectWin->closeScannerConnectWindow();
  countDown(dic);
}

void Dravon_UIController::dsDisplayScannerTestStatus(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->displayScannerTestStatus(dic.get());
  countDown(dic);
}

void Dravon_UIController::dsCloseScannerTestStatus(const fnd::SharedDictionary& dic) {
  if (moProgress) moProgress->endScannerTest(dic.get());
  countDown(dic);
}

// --- scan-flow windows -------------------------------------------------------------------------

void Dravon_UIController::dsShowCloseSelectWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->showCloseSelectWindow();
  countDown(dic);
}

void Dravon_UIController::dsCloseCloseSelectWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->closeCloseSelectWindow();
  countDown(dic);
}

void Dravon_UIController::dsShowScanResultWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->showScanResultWindow();
  countDown(dic);
}

void Dravon_UIController::dsAddScanResultImage(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->addScanResultImage(dic.get());
  countDown(dic);
}

void Dravon_UIController::dsCloseScanResultWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->closeScanResultWindow();
  countDown(dic);
}

void Dravon_UIController::dsStartEventScanResultWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->startEventScanResultWindow();
  countDown(dic);
}

void Dravon_UIController::dsEnableMultiScanWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->enableMultiScanWindow();
  countDown(dic);
}

void Dravon_UIController::dsScanRetryStartError(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->scanRetryStart();
  countDown(dic);
}

void Dravon_UIController::dsManualCalibrationError(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->manualCalibrationError(dic.get());
  countDown(dic);
}

void Dravon_UIController::dsShowMultiScanEndWindow(const fnd::SharedDictionary& dic) {
  // The root's call returns a number, which is dropped here: nothing is written to kReturnValue,
  // so a requester cannot read an answer from the dictionary. The push variant below does the same
  // with ButtonType.
  if (moUIM) moUIM->showMultiPagePDFPullScanEndDialog(intOf(dic, "UiMode"));
  countDown(dic);
}

void Dravon_UIController::dsCloseMultiScanEndWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->closeMultiPagePDFPullScanEndDialog();
  countDown(dic);
}

void Dravon_UIController::dsShowPushMultiScanEndWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->showMultiPagePDFPushScanEndDialog(intOf(dic, "ButtonType"));
  countDown(dic);
}

void Dravon_UIController::dsClosePushMultiScanEndWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->closeMultiPagePDFPushScanEndDialog();
  countDown(dic);
}

void Dravon_UIController::dsShowSavePathWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->showSavePathWindow();
  countDown(dic);
}

void Dravon_UIController::dsCloseSavePathWindow(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->closeSavePathWindow();
  countDown(dic);
}

// --- messages -----------------------------------------------------------------------------------

void Dravon_UIController::dsShowMessageAndNumber(const fnd::SharedDictionary& dic) {
  // The lambda captures dic by reference, which holds because askMessage gives its answer before
  // this handler goes on. Both return paths have to yield the same int32 type, since the lambda's
  // return type is deduced.
  const std::int32_t answer = askMessage([&](Dravon_UIRoot& root) {
    // A message that names things (a folder, a reason) carries them as its arguments.
    if (const fnd::Value* args = dic ? dic->find("ErrorArgs") : nullptr; args && args->isArray())
      return root.showMessageWithArguments(intOf(dic, "ErrorID"), args->toArray());
    // Reached only when ErrorArgs is absent or is not an array. When it is an array, even an empty
    // one, the branch above is taken and ErrorNum1 to ErrorNum3 are ignored.
    return root.showMessage(intOf(dic, "ErrorID"), intOf(dic, "ErrorNum1"), intOf(dic, "ErrorNum2"),
                            intOf(dic, "ErrorNum3"));
  });
  // The answer has to be stored before the count is lowered, so that a worker released by the
  // count finds it in place. Without a dictionary there is nowhere to put it and it is lost.
  if (dic) dic->set(kReturnValue, answer);
  countDown(dic);
}

void Dravon_UIController::dsNetworkErrorMessage(const fnd::SharedDictionary& dic) {
  // Reduces ErrorType to a flag: 1 gives 1, and every other value, such as 0 or 2, gives 0.
  const std::int32_t launchApp = intOf(dic, "ErrorType") == 1 ? 1 : 0;
  const std::int32_t answer = askMessage([&](Dravon_UIRoot& root) {
    return root.showNetworkErrorMessage(intOf(dic, "ErrorID"), intOf(dic, "ErrorNum1"), intOf(dic, "ErrorNum2"),
                                        intOf(dic, "ErrorNum3"), launchApp);
  });
  if (dic) dic->set(kReturnValue, answer);
  countDown(dic);
}

void Dravon_UIController::dsAutoScanStartMessage(const fnd::SharedDictionary& dic) {
  // This and the next two dialogs ask moUIM directly instead of going through askMessage. Without
  // that root the answer is 0 and is still stored, so a requester cannot tell a missing root from
  // a dialog that answered 0.
  const std::int32_t answer = moUIM ? moUIM->showAutoScanStartDialog() : 0;
  if (dic) dic->set(kReturnValue, answer);
  countDown(dic);
}

void Dravon_UIController::dsMultiPageScanStartMessage(const fnd::SharedDictionary& dic) {
  const std::int32_t answer = moUIM ? moUIM->showMultiPagePDFPushScanStartDialog() : 0;
  if (dic) dic->set(kReturnValue, answer);
  countDown(dic);
}

void Dravon_UIController::dsSavePathModalMessage(const fnd::SharedDictionary& dic) {
  const std::int32_t answer = moUIM ? moUIM->showSavePathModalWindow() : 0;
  if (dic) dic->set(kReturnValue, answer);
  countDown(dic);
}

// --- cancel objects (called directly on the main thread; never counted) -------------------------

void Dravon_UIController::dsProgressMousedownEvent(const fnd::SharedDictionary& dic) {
  // Only this cancel object goes to the progress root; the other four go to moUIM.
  if (moProgress) moProgress->attachMousedownEvent(cancelObject(dic));
}

void Dravon_UIController::dsScanResultMousedownEvent(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->scanResultMousedownEvent2(cancelObject(dic));
}

void Dravon_UIController::dsCloseSelectMousedownEvent(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->closeSelectMousedownEvent2(cancelObject(dic));
}

void Dravon_UIController::dsMultiPagePullScanMousedownEvent(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->multiPagePDFPullScanEndDialogMousedownEvent(cancelObject(dic));
}

void Dravon_UIController::dsMultiPagePushScanMousedownEvent(const fnd::SharedDictionary& dic) {
  if (moUIM) moUIM->multiPagePDFPushScanEndDialogMousedownEvent(cancelObject(dic));
}

// --- no-sleep timer ------------------------------------------------------------------------------

void Dravon_UIController::dsStartEventNoSleep(const fnd::SharedDictionary& dic) {
  // The first start creates the timer and leaves the counter alone; later starts only raise it.
  // The counter thus holds the starts beyond the first: after three starts there is one timer and
  // a count of 2.
  if (!mTimerNotSleep) {
    // The callback holds only a weak pointer, so the timer does not prolong the life of what
    // mAlive points to. A tick that comes after mAlive has been released fails to lock and does
    // nothing. The pointee is itself a pointer to the controller, hence the double dereference in
    // the callback.
    std::weak_ptr<Dravon_UIController*> alive = mAlive;
    mTimerNotSleep = fnd::Timer::scheduled(kNoSleepInterval, true, [alive](fnd::Timer&) {
      if (auto self = alive.lock()) (*self)->dsTimerNotSleep(nullptr);
    });
  } else {
    ++mTimerCounter;
  }
  countDown(dic);
}

void Dravon_UIController::dsStopEventNoSleep(const fnd::SharedDictionary& dic) {
  // At zero, only the first start is outstanding or none is. With three starts the first two stops
  // take the count from 2 to 1 to 0, and the third ends the timer. A stop without any start finds
  // no timer and changes nothing, so the count never falls below zero.
  if (mTimerCounter < 1) {
    if (mTimerNotSleep) mTimerNotSleep->invalidate();
    // Clearing the pointer is what lets the next start create a new timer; if it stayed set, that
    // start would only raise the counter and no timer would run.
    mTimerNotSleep.reset();
  } else {
    --mTimerCounter;
  }
  countDown(dic);
}

void Dravon_UIController::dsTimerNotSleep(const fnd::SharedDictionary&) {}
