// SANE's thread helper makes each backend's reader thread cancellable at any instruction, and a
// page's cancel (sane_cancel) cancels the reader. A reader cancelled inside malloc or free dies
// holding the allocator's lock and waits for that lock for ever on its way out, and the cancel
// waits for the reader: a page that failed or was cancelled just after it started could hang
// the scan for good. Defined here, ahead of the C library, a request for asynchronous
// cancellation is taken as a request for the deferred kind: the reader ends at its next
// blocking call (its reads from the device, its writes to the pipe), which it makes at once.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>

namespace {

using SetCancelType = int (*)(int, int*);

SetCancelType systemSetCancelType() {
  static const auto real = reinterpret_cast<SetCancelType>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
  return real;
}

// Looked up as the library loads, so that no reader thread is the first to ask.
[[maybe_unused]] const SetCancelType kLookedUp = systemSetCancelType();

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int* oldType) {
  const SetCancelType real = systemSetCancelType();
  if (!real) return ENOSYS;
  return real(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldType);
}
