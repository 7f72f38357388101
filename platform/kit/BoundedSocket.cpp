/*
 * Connects, sends and receives on a non-blocking stream socket under one deadline shared by all
 * the steps. Before it polls, wait() looks at the interrupt callback and the clock; the other
 * methods then try their system call and go round again when it moved nothing. Each outcome is a
 * Step, with the errno behind a refusal kept in error_. The destructor closes the descriptor, also
 * after a failed connect.
 */
#include "kit/BoundedSocket.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace kit {

namespace {
constexpr std::chrono::milliseconds kSocketInterruptLook{10};
}  // namespace

BoundedSocket::BoundedSocket(std::chrono::steady_clock::time_point deadline, std::function<bool()> interrupted)
    : deadline_(deadline), interrupted_(std::move(interrupted)) {}

BoundedSocket::~BoundedSocket() {
  if (fd_ >= 0) ::close(fd_);
}

BoundedSocket::Step BoundedSocket::wait(short events) {
  for (;;) {
    if (interrupted_ && interrupted_()) return Step::Interrupted;
    const auto now = std::chrono::steady_clock::now();
    // The deadline is checked before polling, so once it has passed the answer is Silent even if
    // data is ready.
    if (now >= deadline_) return Step::Silent;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
    pollfd ready{fd_, events, 0};
    // The time left is cut to whole milliseconds; the added one keeps the last fraction from
    // becoming a zero timeout that spins. With 0.4 ms left the poll gets 1 ms, with 500 ms left it
    // gets 11.
    const int n = ::poll(&ready, 1, int(std::min(left, kSocketInterruptLook).count()) + 1);
    if (n < 0 && errno != EINTR) {
      error_ = errno;
      return Step::Refused;
    }
    // An error or hang-up on the socket also counts as ready; the caller's next system call then
    // reports it.
    if (n > 0) return Step::Done;
  }
}

BoundedSocket::Step BoundedSocket::connect(const sockaddr* address, socklen_t length) {
  fd_ = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) {
    error_ = errno;
    return Step::Refused;
  }
  if (::connect(fd_, address, length) == 0) return Step::Done;
  // A local socket whose queue is full says so at once (EAGAIN) where another kind waits: both
  // are waited for, within the deadline.
  if (errno != EINPROGRESS && errno != EAGAIN) {
    error_ = errno;
    return Step::Refused;
  }
  // With EAGAIN no connection is under way that poll could announce, so the connect itself is
  // tried again after each short sleep.
  if (errno == EAGAIN) {
    for (;;) {
      if (interrupted_ && interrupted_()) return Step::Interrupted;
      if (std::chrono::steady_clock::now() >= deadline_) return Step::Silent;
      ::usleep(std::chrono::microseconds(kSocketInterruptLook).count());
      if (::connect(fd_, address, length) == 0) return Step::Done;
      if (errno != EAGAIN) {
        error_ = errno;
        return Step::Refused;
      }
    }
  }
  if (const Step step = wait(POLLOUT); step != Step::Done) return step;
  int failed = 0;
  socklen_t size = sizeof failed;
  // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &failed, &size) != 0) failed = errno;
  error_ = failed;
  return failed == 0 ? Step::Done : Step::Refused;
}

BoundedSocket::Step BoundedSocket::send(const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  for (std::size_t sent = 0; sent < size;) {
    if (const Step step = wait(POLLOUT); step != Step::Done) return step;
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // could end the process. A partial send moves the offset on.
    const ssize_t n = ::send(fd_, at + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      error_ = errno;
      return Step::Refused;
    }
    if (n > 0) sent += std::size_t(n);
  }
  return Step::Done;
}

BoundedSocket::Step BoundedSocket::receiveSome(void* bytes, std::size_t size, std::size_t* got) {
  *got = 0;
  for (;;) {
    if (const Step step = wait(POLLIN); step != Step::Done) return step;
    const ssize_t n = ::recv(fd_, bytes, size, 0);
    if (n >= 0) {
      *got = std::size_t(n);
      // Cleared here so that receive(), which refuses on an early close, leaves error() at 0.
      error_ = 0;
      return Step::Done;
    }
    if (errno != EAGAIN && errno != EINTR) {
      error_ = errno;
      return Step::Refused;
    }
  }
}

BoundedSocket::Step BoundedSocket::receive(void* bytes, std::size_t size) {
  auto* at = static_cast<char*>(bytes);
  for (std::size_t read = 0; read < size;) {
    std::size_t got = 0;
    if (const Step step = receiveSome(at + read, size - read, &got); step != Step::Done) return step;
    if (got == 0) return Step::Refused;
    read += got;
  }
  return Step::Done;
}

}  // namespace kit
