#include "launcher/save/HeldFileCall.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/VectorState.h"

struct HeldFileCall::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<CMResult()> call;
  bool posted = false;  // a call waits for the thread, or runs there
  bool done = false;
  bool left = false;    // the call under way was given up: the thread ends after it
  bool stop = false;    // the owner is gone
  CMResult result = CM_OK;
};

HeldFileCall::~HeldFileCall() {
  const std::shared_ptr<Shared> shared = current();
  if (!shared) return;
  std::lock_guard lock(shared->mutex);
  shared->stop = true;
  shared->changed.notify_all();
}

std::shared_ptr<HeldFileCall::Shared> HeldFileCall::current() const {
  std::lock_guard lock(m_SharedGuard);
  return m_Shared;
}

CMResult HeldFileCall::Run(std::function<CMResult()> call) {
  // The thread of a call given up is that call's: the next call has one of its own.
  std::shared_ptr<Shared> shared = current();
  if (!shared) {
    shared = std::make_shared<Shared>();
    try {
      std::thread([shared] {
        // Threads inherit the starter's upper vector state: see fnd::VectorState.
        fnd::VectorState::clearUpper();
        std::unique_lock lock(shared->mutex);
        for (;;) {
          shared->changed.wait(lock, [&] { return shared->stop || (shared->posted && !shared->done); });
          if (shared->stop) return;
          std::function<CMResult()> work = std::move(shared->call);
          lock.unlock();
          const CMResult result = work();
          lock.lock();
          shared->result = result;
          shared->done = true;
          shared->changed.notify_all();
          if (shared->left) return;
        }
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: the call runs here, waited for as long as it takes.
      return call();
    }
    std::lock_guard guard(m_SharedGuard);
    m_Shared = shared;
  }
  Shared& s = *shared;
  std::unique_lock lock(s.mutex);
  s.call = std::move(call);
  s.done = false;
  s.posted = true;
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return s.done || s.left; });
  s.posted = false;
  if (!s.left) return s.result;
  lock.unlock();
  std::lock_guard guard(m_SharedGuard);
  m_Shared.reset();
  return SM_ERR_ABORTED;
}

bool HeldFileCall::Leave() {
  const std::shared_ptr<Shared> shared = current();
  if (!shared) return false;
  std::lock_guard lock(shared->mutex);
  if (!shared->posted || shared->done || shared->left) return false;
  shared->left = true;
  m_bLeft = true;
  shared->changed.notify_all();
  return true;
}
