#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/WorkingFileSteps.h"

namespace fnd {

// One rule for every call on a picture's files (the working files of either temporary folder, a
// picture's own file in its save folder, its flush and its placings): a call interrupted by a
// signal is made again; a write the disk took only part of goes on where it stopped; any other
// refusal is answered with its own errno, for the caller to weigh as its folder's. Each call
// passes WorkingFileSteps first (a test may answer it there), and that answer takes the same road.
class FileCalls {
 public:
  using Kind = WorkingFileSteps::Kind;
  // Interruptions in a row a call bears: past them (a mount that interrupts every call), the
  // interruption is its folder's refusal like any other.
  static constexpr int kInterruptionsBorne = 64;

  // Makes `call` (a system call answering < 0 with errno on failure) as the rule says, the step
  // `kind` on `path` first: its own answer, or -1 with errno set.
  template <class Call>
  static auto made(Kind kind, const std::string& path, Call&& call) -> decltype(call()) {
    for (int interrupted = 0;; ++interrupted) {
      const int refused = WorkingFileSteps::before(kind, path);
      const bool again = interrupted < kInterruptionsBorne;
      if (refused == EINTR && again) continue;
      if (refused > 0) {
        errno = refused;
        return decltype(call())(-1);
      }
      const auto answer = call();
      if (answer < 0 && errno == EINTR && again) continue;
      return answer;
    }
  }
  // The same for a call that answers its errno itself (0 when it went through).
  template <class Call>
  static int madeWithError(Kind kind, const std::string& path, Call&& call) {
    const int answer = made(kind, path, [&] {
      const int error = call();
      if (error == 0) return 0;
      errno = error;
      return -1;
    });
    return answer == 0 ? 0 : errno;
  }

  // Writes all `size` bytes of `data` to `fd` (at `at` when given, else where the file stands):
  // 0, or why the disk refused (errno set too). `*written` counts the bytes that went in.
  static int write(int fd, const void* data, std::size_t size, const std::string& path,
                   std::uint64_t* written = nullptr);
  static int writeAt(int fd, const void* data, std::size_t size, std::uint64_t at, const std::string& path,
                     std::uint64_t* written = nullptr);
  // Puts what `fd` holds on its disk: 0 or the errno.
  static int sync(int fd, const std::string& path);

  // Reads exactly `size` bytes at `at`: Whole, EndOfFile when the file ends before them, Failed
  // with the errno in `*error`. A read back of a picture's bytes names its file's `path` for its
  // step.
  enum class Read { Whole, EndOfFile, Failed };
  static Read readAt(int fd, void* out, std::size_t size, std::uint64_t at, int* error = nullptr,
                     const std::string& path = {});
  // The path `fd` was opened under, for its steps: "" when no step is watched, or when it cannot
  // be told.
  static std::string pathOf(int fd);
};

}  // namespace fnd
