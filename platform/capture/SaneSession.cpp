#include "capture/SaneSession.h"

#include <sane/sane.h>

#include <chrono>
#include <cstdio>

namespace capture {

namespace {

// The one session: the holders find it here, and a start waits here for the last session's end.
struct Slot {
  std::mutex mutex;
  std::condition_variable ended;
  std::weak_ptr<SaneSession> session;
  bool live = false;  // a session exists, its exit not yet run (its last holder may be letting go)
};

// Never destroyed: a thread left behind by a hung call may still end its session, and wake a
// waiting start, while the program's exit runs.
Slot& slot() {
  static Slot* s = new Slot;
  return *s;
}

std::string text(SANE_String_Const s) { return s ? s : ""; }

}  // namespace

std::shared_ptr<SaneSession> SaneSession::acquire() {
  Slot& one = slot();
  std::unique_lock lock(one.mutex);
  if (auto running = one.session.lock()) return running;
  // The last session's holders may all be gone while its exit has still to run (on a thread left
  // behind by a hung call, say). Its sane_exit would end the library under a session started now,
  // so the start waits for it; an exit that a hung backend never finishes fails the start.
  if (!one.ended.wait_for(lock, std::chrono::duration<double>(kHoldTimeout), [&] { return !one.live; })) {
    std::fprintf(stderr, "The scanner library's last session did not end within %g s: it cannot start again\n",
                 kHoldTimeout);
    return nullptr;
  }
  SANE_Int version = 0;
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return nullptr;
  std::shared_ptr<SaneSession> session(new SaneSession, [](SaneSession* s) {
    delete s;
    Slot& ending = slot();
    {
      std::lock_guard end(ending.mutex);
      ending.live = false;
    }
    ending.ended.notify_all();
  });
  one.session = session;
  one.live = true;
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
