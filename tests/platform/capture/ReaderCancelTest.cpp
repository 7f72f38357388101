// The reader threads SANE's backends start for a page, and how a page's cancel ends them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace reader_cancel {

// A reader as SANE's thread helper starts one: cancellable at any instruction by its own
// request, then allocating and freeing its buffers and writing them out, as the test
// backend's reader does.
struct Reader {
  int out = -1;
  std::atomic<bool> running{false};
  int typeBefore = -1;  // what the request for asynchronous cancellation left in place
};

void* readerMain(void* arg) {
  auto* r = static_cast<Reader*>(arg);
  int old = 0;
  pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &old);
  pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &old);
  int now = 0;
  pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &now);
  r->typeBefore = now;
  r->running = true;
  for (;;) {
    void* buffer = std::malloc(64 * 1024);
    static_cast<volatile char*>(buffer)[0] = 0;
    std::free(buffer);
    [[maybe_unused]] const ssize_t n = ::write(r->out, "x", 1);
  }
  return nullptr;
}

// Asked for asynchronous cancellation, a thread gets the deferred kind: it ends at its next
// blocking call, never inside the allocator.
TEST(ReaderCancelTest, AReaderAskingForCancellationAtAnyInstructionGetsItAtItsNextBlockingCall) {
  Reader r;
  r.out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(r.out, 0);
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, nullptr, readerMain, &r), 0);
  while (!r.running) sched_yield();
  EXPECT_EQ(r.typeBefore, PTHREAD_CANCEL_DEFERRED);
  ASSERT_EQ(pthread_cancel(t), 0);
  void* result = nullptr;
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 20;
  ASSERT_EQ(pthread_timedjoin_np(t, &result, &deadline), 0) << "the cancelled reader never ended";
  EXPECT_EQ(result, PTHREAD_CANCELED);
  ::close(r.out);
}

// A page cancelled while its reader allocates: the reader ends, and the process can still
// allocate. (Cancelled at any instruction, a reader dies inside malloc or free holding the
// allocator's lock and waits for it for ever on its way out; the page's cancel waits with it.)
TEST(ReaderCancelTest, ReadersCancelledWhileTheyAllocateAllEnd) {
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(out, 0);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    Reader r;
    r.out = out;
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, nullptr, readerMain, &r), 0);
    while (!r.running) sched_yield();
    ASSERT_EQ(pthread_cancel(t), 0);
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 20;
    void* result = nullptr;
    ASSERT_EQ(pthread_timedjoin_np(t, &result, &deadline), 0) << "the cancelled reader never ended";
    std::free(std::malloc(64 * 1024));
  }
  ::close(out);
}

}  // namespace reader_cancel
