#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace kit {

// A stream connection to a local socket whose every step waits at most until one deadline: a
// peer that accepts and never answers, or one whose queue is full, costs the caller that long
// and no more. `interrupted`, looked at every few milliseconds while a step waits, ends the wait
// at once when it says so.
class BoundedSocket {
 public:
  enum class Step { Done, Refused, Silent, Interrupted };

  BoundedSocket(std::chrono::steady_clock::time_point deadline, std::function<bool()> interrupted = {});
  ~BoundedSocket();
  BoundedSocket(const BoundedSocket&) = delete;
  BoundedSocket& operator=(const BoundedSocket&) = delete;

  Step connect(const sockaddr* address, socklen_t length);
  // Every byte sent.
  Step send(const void* bytes, std::size_t size);
  // At least one byte, at most `size`, into `bytes`; `*got` says how many (0: the peer closed).
  Step receiveSome(void* bytes, std::size_t size, std::size_t* got);
  // Exactly `size` bytes (Refused when the peer closes before).
  Step receive(void* bytes, std::size_t size);

  // The connection (-1 before connect, or where no socket could be made).
  int fd() const { return fd_; }
  // The system's error behind the last Refused (0 where the peer only closed).
  int error() const { return error_; }

 private:
  // Waits until the connection is ready for `events`.
  Step wait(short events);

  std::chrono::steady_clock::time_point deadline_;
  std::function<bool()> interrupted_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace kit
