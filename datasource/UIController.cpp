#include "datasource/UIController.h"

#include <chrono>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

namespace {

Dravon_UIController::RootFactory& rootFactory() {
  static Dravon_UIController::RootFactory factory;
  return factory;
}

// Pause between two pump rounds of the waiting rule.
constexpr double kPendingPollSeconds = 0.01;

}  // namespace

Dravon_UIController::RootFactory Dravon_UIController::setRootFactory(RootFactory factory) {
  RootFactory old = std::move(rootFactory());
  rootFactory() = std::move(factory);
  return old;
}

Dravon_UIController::Dravon_UIController()
    : moPMethod(std::make_unique<Dravon_PerformMethod>()), mAlive(std::make_shared<Dravon_UIController*>(this)) {
  // Once the application ends, the main thread runs no more requests: no worker may wait.
  fnd::NotificationCenter::defaultCenter().addObserver(this, kApplicationWillTerminate, nullptr,
                                                       [this](const fnd::Notification&) { stopWaiting(); });
}

Dravon_UIController::~Dravon_UIController() {
  fnd::NotificationCenter::defaultCenter().removeObserver(this);
  if (mTimerNotSleep) mTimerNotSleep->invalidate();
  mTimerNotSleep.reset();
  // Roots go only through the release operations; whatever is still held goes with us.
  moProgress = nullptr;
}

// --- pending count and the waiting rule ------------------------------------------------------
//
// UI_CONTROL_LOCK is held only for the few steps that give a request its place: a worker numbers
// its request and queues it, the main thread notes the last number queued before it goes on.
// The main thread runs the requests queued before its own directly, never by turning the loop:
// a turn may start work that waits for the scan module's thread (the page transfer), which may
// be about to make a request of its own, and the main thread's request would wait behind all of
// that work.

std::int32_t Dravon_UIController::pendingCount() const {
  std::lock_guard guard(UI_COUNTER_LOCK);
  return mPerformCounter;
}

Dravon_UIController::Ticket Dravon_UIController::queuedSoFar() {
  std::lock_guard control(UI_CONTROL_LOCK);
  std::lock_guard guard(UI_COUNTER_LOCK);
  return mLastTicket;
}

bool Dravon_UIController::hasPending(Ticket upTo, std::int32_t allowed) const {
  std::int32_t left = 0;
  std::lock_guard guard(UI_COUNTER_LOCK);
  for (auto it = mQueue.begin(); it != mQueue.end() && it->first <= upTo; ++it)
    if (++left > allowed) return true;
  return false;
}

bool Dravon_UIController::hasRun(Ticket ticket) const {
  std::lock_guard guard(UI_COUNTER_LOCK);
  return !mQueue.contains(ticket);
}

void Dravon_UIController::countDown(const fnd::SharedDictionary& dic) {
  // Requests made on the main thread were never counted; nor was a handler called without one.
  if (!dic || dic->intValue(kThreadMode) == 1) return;
  {
    std::lock_guard guard(UI_COUNTER_LOCK);
    --mPerformCounter;
  }
  wakePendingWaiter();
}

void Dravon_UIController::stopWaiting() {
  mStopWaiting = true;
  wakePendingWaiter();
}

void Dravon_UIController::wakePendingWaiter() {
  // Taken and left before the notice: a worker between its look and its sleep holds it, so the
  // notice cannot fall between the two.
  { std::lock_guard guard(mPendingMutex); }
  mPendingDone.notify_all();
}

void Dravon_UIController::waitUntil(const std::function<bool()>& done) {
  // The pump has nothing to run off the main thread: the worker looks again as soon as the main
  // thread has done a request; the interval only bounds a look.
  while (!done()) {
    if (mStopWaiting.load()) return;
    std::unique_lock guard(mPendingMutex);
    mPendingDone.wait_for(guard, std::chrono::duration<double>(kPendingPollSeconds),
                          [&] { return done() || mStopWaiting.load(); });
  }
}

void Dravon_UIController::waitForPending(Ticket upTo, std::int32_t allowed) {
  if (fnd::RunLoop::isMainThread()) {
    runQueuedUpTo(upTo, allowed);
    return;
  }
  waitUntil([this, upTo, allowed] { return !hasPending(upTo, allowed); });
}

void Dravon_UIController::runQueuedUpTo(Ticket upTo, std::int32_t allowed) {
  for (;;) {
    Ticket ticket = 0;
    QueuedRequest request;
    {
      std::lock_guard guard(UI_COUNTER_LOCK);
      std::int32_t left = 0;
      for (auto& [t, queued] : mQueue) {
        if (t > upTo) break;
        // Started: its handler runs further up this stack and cannot finish while we are here.
        if (queued.started) continue;
        if (ticket == 0) ticket = t;
        ++left;
      }
      if (left <= allowed) return;
      QueuedRequest& next = mQueue.at(ticket);
      next.started = true;
      request = next;
    }
    ++mRunningQueued;
    (this->*request.handler)(request.dic);
    --mRunningQueued;
    {
      std::lock_guard guard(UI_COUNTER_LOCK);
      mQueue.erase(ticket);
    }
    wakePendingWaiter();
  }
}

// --- dispatch ----------------------------------------------------------------------------------

bool Dravon_UIController::dispatch(fnd::SharedDictionary& dic, Handler handler, bool waitForAnswer) {
  const bool mainThread = fnd::RunLoop::isMainThread();
  if (!dic) dic = fnd::makeShared();
  dic->set(kThreadMode, mainThread ? 1 : 0);
  if (mainThread) {
    waitForPending(queuedSoFar());
    (this->*handler)(dic);
    return true;
  }
  // A caller that does not wait may change or drop its dictionary at once: the handler gets a
  // copy. A caller that waits reads the answer from its own dictionary.
  fnd::SharedDictionary queued = waitForAnswer ? dic : fnd::makeShared(*dic);
  std::weak_ptr<Dravon_UIController*> alive = mAlive;
  Ticket ticket = 0;
  {
    // Numbered and queued in one step, so that numbers follow the order requests are made in.
    std::lock_guard control(UI_CONTROL_LOCK);
    mProcessing = 1;
    {
      std::lock_guard guard(UI_COUNTER_LOCK);
      ++mPerformCounter;
      ticket = ++mLastTicket;
      mQueue.emplace(ticket, QueuedRequest{handler, queued});
    }
    // The main loop's turn runs everything queued up to this request, unless a request made on
    // the main thread has run it already.
    fnd::RunLoop::performOnMainThread([alive, ticket] {
      if (auto self = alive.lock()) (*self)->runQueuedUpTo(ticket);
    });
    mProcessing = 0;
  }
  if (!waitForAnswer) return true;
  // Only for this request's own answer: requests other threads make meanwhile go on past it.
  waitUntil([this, ticket] { return hasRun(ticket); });
  // Given up: the dictionary still belongs to the queued request, which may yet run.
  return hasRun(ticket);
}

void Dravon_UIController::uiControlMethod(fnd::SharedDictionary dic, std::int32_t kind) {
  if (Handler handler = methodHandler(kind)) dispatch(dic, handler, false);
}

std::int32_t Dravon_UIController::uiControlNotification(fnd::SharedDictionary dic, std::int32_t kind) {
  if (Handler handler = notificationHandler(kind)) dispatch(dic, handler, false);
  return 0;
}

void Dravon_UIController::uiControlSystemEvent(fnd::SharedDictionary dic, std::int32_t kind) {
  if (Handler handler = systemEventHandler(kind)) dispatch(dic, handler, false);
}

std::int32_t Dravon_UIController::uiControlMessage(fnd::SharedDictionary dic, std::int32_t kind) {
  Handler handler = messageHandler(kind);
  if (!handler) return 0;
  // KIND 300 made on a worker thread does not wait for the box: the caller goes on at once and
  // takes 1 as the answer; the box is shown when the main thread runs the request.
  const bool worker300 = kind == 300 && !fnd::RunLoop::isMainThread();
  if (!dispatch(dic, handler, !worker300)) return 0;
  if (worker300) return 1;
  return dic->intValue(kReturnValue);
}

void Dravon_UIController::uiControlEvent(std::shared_ptr<Quirel_progressCancelStatus> object, std::int32_t kind) {
  if (!fnd::RunLoop::isMainThread()) return;
  Handler handler = eventHandler(kind);
  if (!handler) return;
  if (kind == 400) {
    std::lock_guard guard(mProgressLookMutex);
    mProgressLook = object;
  }
  auto dic = fnd::makeShared();
  dic->set(kCancelObject, fnd::Value::object(std::move(object)));
  (this->*handler)(dic);
}

bool Dravon_UIController::progressCancelPressed() const {
  std::lock_guard guard(mProgressLookMutex);
  return mProgressLook && mProgressLook->getCancelNum() == 1;
}

void Dravon_UIController::uiClearCounter(std::int32_t allowed) { waitForPending(queuedSoFar(), allowed); }

// --- roots -------------------------------------------------------------------------------------

std::unique_ptr<Dravon_UIRoot> Dravon_UIController::makeRoot(std::uint32_t flags) const {
  const RootFactory& factory = rootFactory();
  return factory ? factory(flags) : nullptr;
}

Dravon_UIRoot* Dravon_UIController::initUIM(std::uint32_t flags) {
  if (moProgress == moUIM.get()) moProgress = nullptr;
  moUIM = makeRoot(flags);
  moProgress = moUIM.get();
  return moUIM.get();
}

Dravon_UIRoot* Dravon_UIController::initProgress(const fnd::Dictionary* dic) {
  mProgressRoot = makeRoot(1);
  if (mProgressRoot) mProgressRoot->setInitSetting(dic);
  moProgress = mProgressRoot.get();
  return mProgressRoot.get();
}

Dravon_UIRoot* Dravon_UIController::initConnectWin() {
  moConnectWin = makeRoot(1);
  return moConnectWin.get();
}

void Dravon_UIController::setDsBundleInfo(const fnd::Dictionary* dic, void* object) {
  if (!dic) return;
  mDSSenderObject = object;
}

void Dravon_UIController::setProgressInfo(const fnd::Dictionary* dic) {
  if (moProgress) moProgress->setInitSetting(dic);
}

void Dravon_UIController::releaseRoot(std::unique_ptr<Dravon_UIRoot>& root) {
  if (!root) return;
  waitForPending(queuedSoFar());
  root.reset();
}

void Dravon_UIController::releaseUIM() {
  if (!moUIM) return;
  waitForPending(queuedSoFar());
  if (moProgress == moUIM.get()) moProgress = nullptr;
  moUIM.reset();
}

void Dravon_UIController::releaseProgress() {
  if (!moProgress) return;
  waitForPending(queuedSoFar());
  if (moProgress == mProgressRoot.get()) mProgressRoot.reset();
  moProgress = nullptr;
}

void Dravon_UIController::releaseConnectWin() { releaseRoot(moConnectWin); }

std::int32_t Dravon_UIController::askMessage(const std::function<std::int32_t(Dravon_UIRoot&)>& ask) {
  if (moUIM) return ask(*moUIM);
  // No user interface open: a root without windows shows the box for this one call.
  std::unique_ptr<Dravon_UIRoot> temporary = makeRoot(0);
  if (!temporary) return 0;
  moUIM = std::move(temporary);
  const std::int32_t answer = ask(*moUIM);
  moUIM.reset();
  return answer;
}
