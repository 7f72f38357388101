#include "capture/SaneSession.h"

#include <sane/sane.h>

#include <chrono>
#include <cstdio>

namespace capture {

namespace {

std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}

std::weak_ptr<SaneSession>& slot() {
  static std::weak_ptr<SaneSession> s;
  return s;
}

std::string text(SANE_String_Const s) { return s ? s : ""; }

}  // namespace

std::shared_ptr<SaneSession> SaneSession::acquire() {
  // Held while a session starts or ends, so that a new start never overlaps the last exit.
  std::lock_guard lock(slotMutex());
  if (auto running = slot().lock()) return running;
  SANE_Int version = 0;
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return nullptr;
  std::shared_ptr<SaneSession> session(new SaneSession, [](SaneSession* s) {
    std::lock_guard end(slotMutex());
    delete s;
  });
  slot() = session;
  return session;
}

SaneSession::~SaneSession() { sane_exit(); }

SaneSession::Hold SaneSession::hold(double seconds) {
  std::unique_lock lock(mutex_);
  if (!freed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !held_; })) {
    std::fprintf(stderr, "The scanner library stayed busy for %g s (a scanner that does not answer its close): "
                 "the call is given up\n", seconds);
    return Hold(this, false);
  }
  held_ = true;
  return Hold(this, true);
}

SaneSession::Hold::~Hold() {
  if (!owns_) return;
  {
    std::lock_guard lock(session_->mutex_);
    session_->held_ = false;
  }
  session_->freed_.notify_one();
}

std::vector<SaneSession::Device> SaneSession::devices() {
  std::vector<Device> found;
  const Hold lock = hold(kHoldTimeout);
  if (!lock.owns_lock()) return found;
  const SANE_Device** list = nullptr;
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return found;
  for (const SANE_Device** d = list; *d; ++d) {
    found.push_back(Device{text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
  }
  return found;
}

}  // namespace capture
