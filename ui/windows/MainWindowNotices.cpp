/*
 * Shows queued messages one at a time, driven by a single timer that is armed again as needed.
 * Telling a message queues it and arms the timer; each look then either arms it again or takes the
 * front message and runs its box. A box runs a nested loop in which this object can be told more
 * or be destroyed, so a showing flag blocks a second box and a shared alive flag is checked before
 * members are touched again.
 */
#include "ui/windows/MainWindowNotices.h"

#include <utility>

#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "ui/windows/MessagePort.h"
#include "ui/windows/PreviewScanBusy.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point then, std::chrono::steady_clock::time_point now) {
  return std::chrono::duration<double>(now - then).count();
}

}  // namespace

Quirel_MainWindowNotices::Quirel_MainWindowNotices() = default;

Quirel_MainWindowNotices::~Quirel_MainWindowNotices() {
  *mAlive = false;
  if (mLook) mLook->invalidate();
}

void Quirel_MainWindowNotices::setWindow(kit::Window* window, const Quirel_PreviewScanBusy* busy) {
  mWindow = window;
  mBusy = busy;
  mShownSince.reset();
  mUpAtLastLook = false;
}

void Quirel_MainWindowNotices::windowShown() {
  if (!mPending.empty()) lookAfter(0);
}

void Quirel_MainWindowNotices::tell(std::vector<Message> messages) {
  if (messages.empty()) return;
  for (Message& m : messages) mPending.push_back(std::move(m));
  // The wait counts from the first message queued, so later ones do not extend it.
  if (!mWaitingSince) mWaitingSince = Clock::now();
  // Never at once: the teller may be in the middle of the start-up, or of a run.
  lookAfter(0);
}

void Quirel_MainWindowNotices::tellNow() {
  // With a box already up, the rest stays queued for whoever is showing that box.
  if (mShowing) return;
  if (mLook) mLook->invalidate();
  mLook.reset();
  std::weak_ptr<bool> alive = mAlive;
  while (!mPending.empty()) {
    Message message = std::move(mPending.front());
    mPending.pop_front();
    mShowing = true;
    Quirel_MessagePort::show(message.number, message.argTypes, message.args);
    const std::shared_ptr<bool> live = alive.lock();
    if (!live || !*live) return;
    mShowing = false;
  }
  mWaitingSince.reset();
}

void Quirel_MainWindowNotices::clear() {
  mPending.clear();
  mWaitingSince.reset();
  if (mLook) mLook->invalidate();
  mLook.reset();
}

void Quirel_MainWindowNotices::lookAfter(double seconds) {
  // Cancelling the earlier look keeps at most one outstanding, so a new delay replaces the old.
  if (mLook) mLook->invalidate();
  std::weak_ptr<bool> alive = mAlive;
  mLook = fnd::RunLoop::main().performAfterDelay(seconds, [this, alive] {
    const std::shared_ptr<bool> live = alive.lock();
    if (live && *live) look();
  });
}

bool Quirel_MainWindowNotices::comingUp(const kit::Window& window) {
  return window.isVisible() && window.awaitsActivationOnScreen();
}

void Quirel_MainWindowNotices::waitWhileComingUp(const kit::Window& window) {
  if (!comingUp(window)) return;
  const Clock::time_point since = Clock::now();
  const kit::Window* watched = &window;
  // Looked at through the application's list: a handler the wait ran may have closed it.
  const auto live = [watched] {
    for (const kit::Window* w : kit::Application::shared().windows())
      if (w == watched) return true;
    return false;
  };
  // The order matters: the pointer is only compared until the list confirms the window, and only
  // then is it read.
  while (live() && comingUp(*watched) && secondsSince(since, Clock::now()) < kActivationWaitSeconds)
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::ModalPanel, kLookSeconds);
}

bool Quirel_MainWindowNotices::windowIsUp(Clock::time_point now) {
  if (!mWindow) return true;
  if (!mWindow->isVisible()) {
    mShownSince.reset();
    return mWaitingSince && secondsSince(*mWaitingSince, now) >= kShownWaitSeconds;
  }
  // The activation wait starts at the first look that finds the window visible: seen at 5 s and
  // never activated, it counts as up from 15 s. Hiding it starts this over.
  if (!mShownSince) mShownSince = now;
  return !comingUp(*mWindow) || secondsSince(*mShownSince, now) >= kActivationWaitSeconds;
}

void Quirel_MainWindowNotices::look() {
  mLook.reset();
  // A box of ours is up: its end looks again.
  if (mShowing || mPending.empty()) return;
  const Clock::time_point now = Clock::now();
  if (!windowIsUp(now) || (mBusy && mBusy->previewOrScanRuns())) {
    mUpAtLastLook = false;
    lookAfter(kLookSeconds);
    return;
  }
  // Two looks in a row must find the window up; the first just records it and yields one pass of
  // the loop.
  if (!std::exchange(mUpAtLastLook, true)) {
    lookAfter(0);
    return;
  }
  mUpAtLastLook = false;
  Message message = std::move(mPending.front());
  mPending.pop_front();
  // Cleared before the box runs, so a message told meanwhile starts its own wait.
  if (mPending.empty()) mWaitingSince.reset();
  mShowing = true;
  std::weak_ptr<bool> alive = mAlive;
  Quirel_MessagePort::show(message.number, message.argTypes, message.args);
  // The box's run may have ended the window and its owner with it.
  const std::shared_ptr<bool> live = alive.lock();
  if (!live || !*live) return;
  mShowing = false;
  if (!mPending.empty()) lookAfter(0);
}
