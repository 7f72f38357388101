#pragma once

// Runs a writer's calls on its file, one at a time, on a thread of its own while the caller waits
// for each, so that a call held by a file system that stopped answering can be given up from
// another thread: the caller's wait then ends at once with the aborted error, and the thread is
// left to the system with the call it is in. The thread keeps its own record; the objects the call
// uses (the file) the caller must keep alive once a call was left. The bytes a write was given may
// be gone by the time it comes back: the kernel refuses them, or they go into a file abandoned.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "launcher/save/CMError.h"

class HeldFileCall {
 public:
  HeldFileCall() = default;
  // An idle thread ends on its own; a held one is left as it is.
  ~HeldFileCall();
  HeldFileCall(const HeldFileCall&) = delete;
  HeldFileCall& operator=(const HeldFileCall&) = delete;

  // Runs `call` on the thread and answers what it answered; SM_ERR_ABORTED when it was given up
  // (Leave). With no thread to be had it runs on the caller's. One caller at a time.
  CMResult Run(std::function<CMResult()> call);
  // Gives up the call under way, if any: whether there was one. Any thread.
  bool Leave();
  // A call was given up whose thread may still be in it: this object's owner never ends while the
  // process runs. Any thread.
  bool Left() const { return m_bLeft.load(); }

 private:
  struct Shared;
  std::shared_ptr<Shared> current() const;

  // The thread's record, shared with it; null until the first call, and again once one was left.
  mutable std::mutex m_SharedGuard;
  std::shared_ptr<Shared> m_Shared;
  std::atomic<bool> m_bLeft{false};
};
