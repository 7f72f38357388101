#include "capture/SaneSession.h"

#include <sane/sane.h>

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

std::unique_lock<std::timed_mutex> SaneSession::hold(double seconds) {
  std::unique_lock lock(mutex_, std::defer_lock);
  if (!lock.try_lock_for(std::chrono::duration<double>(seconds)))
    std::fprintf(stderr, "The scanner library stayed busy for %g s (a scanner that does not answer its close): "
                 "the call is given up\n", seconds);
  return lock;
}

std::vector<SaneSession::Device> SaneSession::devices() {
  std::vector<Device> found;
  const std::unique_lock lock = hold(kHoldTimeout);
  if (!lock.owns_lock()) return found;
  const SANE_Device** list = nullptr;
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return found;
  for (const SANE_Device** d = list; *d; ++d) {
    found.push_back(Device{text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
  }
  return found;
}

}  // namespace capture
