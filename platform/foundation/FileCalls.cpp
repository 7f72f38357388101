/*
 * Carries whole buffers to and from open descriptors, looping until every byte has moved or a call
 * fails. Both write entry points share one loop, which keeps its own count of interruptions, while
 * reads and flushes leave retrying to made(). Failures come back as errno values, so errno must be
 * read before another call can change it.
 */
#include "foundation/FileCalls.h"

#include <unistd.h>

#include <algorithm>

namespace fnd {

namespace {

// One write loop for both kinds: `at` < 0 writes where the file stands.
int writeFrom(int fd, const void* data, std::size_t size, off_t at, const std::string& path, std::uint64_t* written) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (written) *written = 0;
  int interrupted = 0;
  bool first = true;
  while (size > 0 || first) {
    // Cleared each round, so only the first call is cut short: 5 bytes go as 2, then the remaining
    // 3.
    int refused = 0;
    if (first) {
      refused = WorkingFileSteps::before(WorkingFileSteps::Kind::Write, path);
      if (refused == EINTR && ++interrupted < FileCalls::kInterruptionsBorne) continue;
      first = false;
      if (refused > 0) {
        errno = refused;
        return refused;
      }
      // An empty write still passes its step, which may refuse it, but makes no system call.
      if (size == 0) break;
    }
    // A step answered "take part of it": the disk takes half, the rest follows.
    const std::size_t take = refused == WorkingFileSteps::kShortWrite ? std::max<std::size_t>(1, size / 2) : size;
    const ssize_t n = at < 0 ? ::write(fd, p, take) : ::pwrite(fd, p, take, at);
    if (n < 0) {
      if (errno == EINTR && ++interrupted < FileCalls::kInterruptionsBorne) continue;
      return errno;
    }
    // A write that took nothing and said nothing found no room.
    if (n == 0) {
      // A zero return sets no errno, and going round again might never end.
      errno = ENOSPC;
      return ENOSPC;
    }
    // Progress clears the count, so only interruptions in a row add up.
    interrupted = 0;
    p += n;
    size -= std::size_t(n);
    // A negative `at` stays as it is, keeping later rounds on write().
    if (at >= 0) at += n;
    if (written) *written += std::uint64_t(n);
  }
  return 0;
}

}  // namespace

int FileCalls::write(int fd, const void* data, std::size_t size, const std::string& path, std::uint64_t* written) {
  return writeFrom(fd, data, size, -1, path, written);
}

int FileCalls::writeAt(int fd, const void* data, std::size_t size, std::uint64_t at, const std::string& path,
                       std::uint64_t* written) {
  return writeFrom(fd, data, size, off_t(at), path, written);
}

int FileCalls::sync(int fd, const std::string& path) {
  return made(Kind::Flush, path, [fd] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

FileCalls::Read FileCalls::readAt(int fd, void* out, std::size_t size, std::uint64_t at, int* error,
                                  const std::string& path) {
  auto* p = static_cast<std::uint8_t*>(out);
  if (error) *error = 0;
  while (size > 0) {
    // Unlike a write, each partial read passes the step again.
    const ssize_t n = made(Kind::Read, path, [&] { return ::pread(fd, p, size, off_t(at)); });
    if (n < 0) {
      if (error) *error = errno;
      return Read::Failed;
    }
    // Bytes read before the end stay in `out`, though their number is not told.
    if (n == 0) return Read::EndOfFile;
    p += n;
    at += std::uint64_t(n);
    size -= std::size_t(n);
  }
  return Read::Whole;
}

std::string FileCalls::pathOf(int fd) {
  if (fd < 0 || !WorkingFileSteps::watching()) return {};
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink() adds no terminator, so the string is built from the length.
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

}  // namespace fnd
