#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "datasource/PerformMethod.h"
#include "datasource/UIRoot.h"
#include "foundation/Lock.h"
#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "ui/base/progressCancelStatus.h"

// The dispatcher: the data source drives the user interface only through it. It owns the
// root objects and turns each numbered request (KIND) into one call on a root, always on the
// main thread:
// - from a worker thread the request is counted as pending and queued for the main thread's
//   default run-loop mode without waiting (message requests then wait for the answer, except
//   KIND 300);
// - on the main thread the requests still queued run first (the dispatcher runs them itself,
//   in their order, without turning the loop: a turn could start work that outlasts the
//   request, such as a whole page transfer), then the call is made directly.
//
// Requests carry a shared mutable dictionary; the dispatcher adds "ThreadMode" (1 on the main
// thread, else 0), and message handlers write their answer under "ReturnValue".
//
// Locks: UI_CONTROL_LOCK orders the requests as they are made: a worker holds it only while it
// numbers and queues its request, the main thread only while it notes how far the queue goes.
// Nobody holds it while waiting or while a handler runs, so a worker about to make a request
// never waits for a main thread that is itself waiting for that worker (in a turn of the loop
// or in a box), and a worker waiting for its answer holds no other worker back. UI_COUNTER_LOCK
// guards the pending count and the queue. Create, use and destroy it on the main thread; worker
// threads may dispatch.
class Dravon_UIController {
 public:
  // Makes a root for the use flags (0 none, 1 progress window, 2 window controller, 3 both);
  // null when none can be made.
  using RootFactory = std::function<std::unique_ptr<Dravon_UIRoot>(std::uint32_t flags)>;
  // Process-wide factory for roots made from now on; answers the one it replaced. The window
  // build installs one over the front door's root when the library loads.
  static RootFactory setRootFactory(RootFactory factory);

  // Keys of the request dictionaries.
  static constexpr const char* kThreadMode = "ThreadMode";
  static constexpr const char* kReturnValue = "ReturnValue";
  static constexpr const char* kCancelObject = "CancelObject";
  // Posted (object: the dispatcher) after every close-progress request.
  static constexpr const char* kCloseProgressNotification = "DS_CLOSE_PROGRESS_WIN";
  // The application's will-terminate notification (any sender): worker waits end with it.
  static constexpr const char* kApplicationWillTerminate = "NSApplicationWillTerminateNotification";
  // The no-sleep timer's beat.
  static constexpr double kNoSleepInterval = 15.0;

  Dravon_UIController();
  ~Dravon_UIController();
  Dravon_UIController(const Dravon_UIController&) = delete;
  Dravon_UIController& operator=(const Dravon_UIController&) = delete;

  // --- Roots
  // Makes the main root (the data source passes 3) and uses it for progress requests too.
  Dravon_UIRoot* initUIM(std::uint32_t flags);
  // A progress-only root, given the dictionary as its initial setting.
  Dravon_UIRoot* initProgress(const fnd::Dictionary* dic);
  // A separate progress-only root for the scanner-connect window.
  Dravon_UIRoot* initConnectWin();
  // Keeps `object` (the data source, not owned) unless `dic` is null.
  void setDsBundleInfo(const fnd::Dictionary* dic, void* object);
  void setProgressInfo(const fnd::Dictionary* dic);
  // Each first lets every pending request run, then releases its root.
  void releaseUIM();
  void releaseProgress();
  void releaseConnectWin();

  Dravon_UIRoot* mainRoot() const { return moUIM.get(); }
  Dravon_UIRoot* progressRoot() const { return moProgress; }
  Dravon_UIRoot* connectRoot() const { return moConnectWin.get(); }
  void* dataSourceObject() const { return mDSSenderObject; }

  // Whether a dispatch call holds UI_CONTROL_LOCK right now. Reports only: the lock is never
  // released by anyone but the thread that took it.
  bool checkProcessingStatus() const { return mProcessing.load() != 0; }

  // --- Dispatch families
  // KIND 0-13 and 100-114.
  void uiControlMethod(fnd::SharedDictionary dic, std::int32_t kind);
  // KIND 300-305; the answer ("ReturnValue").
  std::int32_t uiControlMessage(fnd::SharedDictionary dic, std::int32_t kind);
  // KIND 200-214; answers 0.
  std::int32_t uiControlNotification(fnd::SharedDictionary dic, std::int32_t kind);
  // KIND 400-404: attaches the cancel object to a window; main thread only (elsewhere nothing).
  void uiControlEvent(std::shared_ptr<Quirel_progressCancelStatus> object, std::int32_t kind);
  // Whether the progress window's Cancel was pressed since it was made, as far as its last look
  // (KIND 400) tells; any thread.
  bool progressCancelPressed() const;
  // True while the main thread runs a worker's request further up its stack (a box the worker
  // waits on). Main thread.
  bool runsWorkersRequest() const { return mRunningQueued > 0; }
  // KIND 1000 (no-sleep start) and 1001 (stop).
  void uiControlSystemEvent(fnd::SharedDictionary dic, std::int32_t kind);
  // Waits until no more than `allowed` of the requests queued so far are still pending (none by
  // default); requests queued meanwhile are not waited for.
  void uiClearCounter(std::int32_t allowed = 0);

  // Ends, for good, every wait of a worker thread for the main thread: the data source calls it
  // before it waits for the scan module's threads (which may be waiting here), and the
  // application's will-terminate notification does it too. Such a wait then answers 0; the
  // request itself still runs if the main thread gets to it. Any thread.
  void stopWaiting();
  bool waitsStopped() const { return mStopWaiting.load(); }

  // Requests queued from worker threads that have not yet run.
  std::int32_t pendingCount() const;
  Dravon_PerformMethod& performMethod() { return *moPMethod; }
  bool noSleepTimerRunning() const { return mTimerNotSleep != nullptr; }
  std::int32_t noSleepTimerCounter() const { return mTimerCounter; }

  // --- Handlers (main thread; each lowers the pending count when "ThreadMode" is not 1)
  void dsSetTWAINRequest(const fnd::SharedDictionary& dic);
  void dsCreateMainWindow(const fnd::SharedDictionary& dic);
  void dsShowMainWindow(const fnd::SharedDictionary& dic);
  void dsCloseMainWindow(const fnd::SharedDictionary& dic);
  void dsTerminateMainWindow(const fnd::SharedDictionary& dic);
  void dsActivateMainWindow(const fnd::SharedDictionary& dic);
  void dsSetInitSetting(const fnd::SharedDictionary& dic);
  void dsSetPreviewData(const fnd::SharedDictionary& dic);
  void dsSetPreviewMakeSize(const fnd::SharedDictionary& dic);
  void dsDrawPreviewArea(const fnd::SharedDictionary& dic);
  void dsSetEnableMainWindowControl(const fnd::SharedDictionary& dic);
  void dsSetDisableMainWindowControl(const fnd::SharedDictionary& dic);
  void dsEndPreview(const fnd::SharedDictionary& dic);
  void dsEndScan(const fnd::SharedDictionary& dic);

  void dsCreateProgressWindow(const fnd::SharedDictionary& dic);
  void dsShowProgressWindow(const fnd::SharedDictionary& dic);
  void dsCloseProgressWindow(const fnd::SharedDictionary& dic);
  void dsActivateProgressWindow(const fnd::SharedDictionary& dic);
  void dsSetInformationData(const fnd::SharedDictionary& dic);
  void dsSetPercentage(const fnd::SharedDictionary& dic);
  void dsSetScanningInfo(const fnd::SharedDictionary& dic);
  void dsSetEstimatedRemainingTime(const fnd::SharedDictionary& dic);
  void dsSetMessageFieldInfo(const fnd::SharedDictionary& dic);
  void dsDisplayCalibrationProcWindow(const fnd::SharedDictionary& dic);
  void dsCloseCalibrationProcWindow(const fnd::SharedDictionary& dic);
  void dsDisplayScannerConnectWindow(const fnd::SharedDictionary& dic);
  void dsCloseScannerConnectWindow(const fnd::SharedDictionary& dic);
  void dsDisplayScannerTestStatus(const fnd::SharedDictionary& dic);
  void dsCloseScannerTestStatus(const fnd::SharedDictionary& dic);

  void dsShowCloseSelectWindow(const fnd::SharedDictionary& dic);
  void dsCloseCloseSelectWindow(const fnd::SharedDictionary& dic);
  void dsShowScanResultWindow(const fnd::SharedDictionary& dic);
  void dsAddScanResultImage(const fnd::SharedDictionary& dic);
  void dsCloseScanResultWindow(const fnd::SharedDictionary& dic);
  void dsStartEventScanResultWindow(const fnd::SharedDictionary& dic);
  void dsEnableMultiScanWindow(const fnd::SharedDictionary& dic);
  void dsScanRetryStartError(const fnd::SharedDictionary& dic);
  void dsManualCalibrationError(const fnd::SharedDictionary& dic);
  void dsShowMultiScanEndWindow(const fnd::SharedDictionary& dic);
  void dsCloseMultiScanEndWindow(const fnd::SharedDictionary& dic);
  void dsShowPushMultiScanEndWindow(const fnd::SharedDictionary& dic);
  void dsClosePushMultiScanEndWindow(const fnd::SharedDictionary& dic);
  void dsShowSavePathWindow(const fnd::SharedDictionary& dic);
  void dsCloseSavePathWindow(const fnd::SharedDictionary& dic);

  void dsShowMessageAndNumber(const fnd::SharedDictionary& dic);
  void dsNetworkErrorMessage(const fnd::SharedDictionary& dic);
  void dsAutoScanStartMessage(const fnd::SharedDictionary& dic);
  void dsMultiPageScanStartMessage(const fnd::SharedDictionary& dic);
  void dsSavePathModalMessage(const fnd::SharedDictionary& dic);

  void dsProgressMousedownEvent(const fnd::SharedDictionary& dic);
  void dsScanResultMousedownEvent(const fnd::SharedDictionary& dic);
  void dsCloseSelectMousedownEvent(const fnd::SharedDictionary& dic);
  void dsMultiPagePullScanMousedownEvent(const fnd::SharedDictionary& dic);
  void dsMultiPagePushScanMousedownEvent(const fnd::SharedDictionary& dic);

  void dsStartEventNoSleep(const fnd::SharedDictionary& dic);
  void dsStopEventNoSleep(const fnd::SharedDictionary& dic);
  // The no-sleep timer's action: keeping a timer alive is all that is asked of it.
  void dsTimerNotSleep(const fnd::SharedDictionary& dic);

  using Handler = void (Dravon_UIController::*)(const fnd::SharedDictionary&);
  // The handler of a KIND in a family's table, or null when the KIND is not in it.
  static Handler methodHandler(std::int32_t kind);
  static Handler messageHandler(std::int32_t kind);
  static Handler notificationHandler(std::int32_t kind);
  static Handler eventHandler(std::int32_t kind);
  static Handler systemEventHandler(std::int32_t kind);

 private:
  // Queued requests are numbered in the order they were made, from 1.
  using Ticket = std::uint64_t;
  struct QueuedRequest {
    Handler handler;
    fnd::SharedDictionary dic;
    bool started = false;  // its handler runs (or ran) on the main thread
  };
  // The shared body of the queued families. `waitForAnswer`: the caller (on a worker) waits
  // until its request has run. False when that wait was given up (stopWaiting).
  bool dispatch(fnd::SharedDictionary& dic, Handler handler, bool waitForAnswer);
  // Under UI_CONTROL_LOCK: the number of the last request queued so far.
  Ticket queuedSoFar();
  // The waiting rule, until no more than `allowed` of the requests numbered up to `upTo` are
  // left: the main thread runs them itself, in their order (those whose handlers run further up
  // its own stack cannot finish and do not count); a worker sleeps until the main thread has.
  void waitForPending(Ticket upTo, std::int32_t allowed = 0);
  // Worker: sleeps until `done` holds or the waits stop.
  void waitUntil(const std::function<bool()>& done);
  // Main thread: runs, in their order, the requests numbered up to `upTo` that have not started,
  // until no more than `allowed` of them are left.
  void runQueuedUpTo(Ticket upTo, std::int32_t allowed = 0);
  bool hasPending(Ticket upTo, std::int32_t allowed) const;
  bool hasRun(Ticket ticket) const;
  // Wakes a worker waiting in waitUntil.
  void wakePendingWaiter();
  // Lowers the pending count when the request came from a worker thread.
  void countDown(const fnd::SharedDictionary& dic);
  // The message answer of the root, through a temporary root when none is open.
  std::int32_t askMessage(const std::function<std::int32_t(Dravon_UIRoot&)>& ask);
  std::unique_ptr<Dravon_UIRoot> makeRoot(std::uint32_t flags) const;
  void releaseRoot(std::unique_ptr<Dravon_UIRoot>& root);

  fnd::Lock UI_CONTROL_LOCK;
  mutable fnd::Lock UI_COUNTER_LOCK;
  std::unique_ptr<Dravon_PerformMethod> moPMethod;
  std::int32_t mPerformCounter = 0;          // under UI_COUNTER_LOCK
  Ticket mLastTicket = 0;                    // under UI_COUNTER_LOCK
  // Under UI_COUNTER_LOCK: the requests queued from workers until their handlers have run.
  std::map<Ticket, QueuedRequest> mQueue;
  std::atomic<std::int32_t> mProcessing{0};  // 1 while a dispatch call holds UI_CONTROL_LOCK
  std::atomic<bool> mStopWaiting{false};
  // A worker waiting for the main thread sleeps here until a request is done or the waits stop.
  std::mutex mPendingMutex;
  std::condition_variable mPendingDone;
  // Queued handlers running on the main thread right now (main thread only).
  std::int32_t mRunningQueued = 0;
  std::int32_t mTimerCounter = 0;
  std::shared_ptr<fnd::Timer> mTimerNotSleep;
  void* mDSSenderObject = nullptr;
  std::unique_ptr<Dravon_UIRoot> moUIM;
  Dravon_UIRoot* moProgress = nullptr;  // moUIM or mProgressRoot
  std::unique_ptr<Dravon_UIRoot> mProgressRoot;  // made by initProgress
  std::unique_ptr<Dravon_UIRoot> moConnectWin;
  // The cancel object of the progress window's last look, which a press marks; dropped when the
  // window is made again.
  mutable std::mutex mProgressLookMutex;
  std::shared_ptr<Quirel_progressCancelStatus> mProgressLook;
  // Queued calls hold it weakly: a call that outlives the dispatcher does nothing.
  std::shared_ptr<Dravon_UIController*> mAlive;
};
