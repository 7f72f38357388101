// A save folder whose file system stops answering a flush, for the shipped program, from outside
// it: preloaded (LD_PRELOAD), this library holds every flush of a regular file in the folder
// HELDFLUSH_FOLDER for HELDFLUSH_SECONDS (far longer than any bound of the program unless told),
// as a network share whose server stalls holds it in the kernel. When a hold begins it appends a
// line "held <path>" to the file HELDFLUSH_REPORT (when named). With HELDFLUSH_COUNT, only that
// many flushes there are held, the first ones. Every other flush goes through. With
// HELDFLUSH_WRITES=1 the writes of a regular file there are held in the flushes' place (a share
// that stops answering in the middle of a file), the flushes going through; the report's line then
// reads "held-write <path>". With HELDFLUSH_WRITES_PAST=N as well, only a write that reaches past
// the file's first N bytes is held (the end of a file whose size is known: a TIFF's directory,
// written last). HELDFLUSH_FOLDER may name a folder's folder with HELDFLUSH_DEEP=1: the files of any
// folder inside it are held too (a run's own working folder, made inside the one named). With
// HELDFLUSH_NAME, only files whose name holds that text are held.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using FlushCall = int (*)(int);
using WriteCall = ssize_t (*)(int, const void*, size_t);
using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);

bool holdsWrites() {
  const char* writes = std::getenv("HELDFLUSH_WRITES");
  return writes && std::strcmp(writes, "1") == 0;
}

bool heldHere(int fd) {
  const char* folder = std::getenv("HELDFLUSH_FOLDER");
  if (!folder || !*folder) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const std::string file(path);
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos || file.compare(0, std::strlen(folder), folder) != 0) return false;
  const char* name = std::getenv("HELDFLUSH_NAME");
  if (name && *name && file.find(name, slash + 1) == std::string::npos) return false;
  if (std::strlen(folder) == slash) return true;
  const char* deep = std::getenv("HELDFLUSH_DEEP");
  return deep && std::strcmp(deep, "1") == 0 && file.size() > std::strlen(folder) && file[std::strlen(folder)] == '/';
}

// The write of `size` bytes at `at` (-1: the file's own offset) reaches past HELDFLUSH_WRITES_PAST,
// when that is named.
bool reachesPast(int fd, size_t size, off_t at) {
  const char* past = std::getenv("HELDFLUSH_WRITES_PAST");
  if (!past || !*past) return true;
  const off_t from = at >= 0 ? at : ::lseek(fd, 0, SEEK_CUR);
  return from >= 0 && from + off_t(size) > off_t(std::atoll(past));
}

void hold(int fd, const char* what) {
  if (const char* report = std::getenv("HELDFLUSH_REPORT")) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    const int out = ::open(report, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out >= 0) {
      const std::string line = std::string(what) + " " + path + "\n";
      [[maybe_unused]] const ssize_t written = ::write(out, line.data(), line.size());
      ::close(out);
    }
  }
  const char* asked = std::getenv("HELDFLUSH_SECONDS");
  const long seconds = asked && *asked ? std::atol(asked) : 3600;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// Flushes held so far.
std::atomic<long> gHeld{0};

bool stillHolds() {
  const char* count = std::getenv("HELDFLUSH_COUNT");
  const long limit = count && *count ? std::atol(count) : -1;
  return limit < 0 || gHeld.fetch_add(1) < limit;
}

int flushThrough(const char* name, int fd) {
  const auto real = reinterpret_cast<FlushCall>(::dlsym(RTLD_NEXT, name));
  if (!holdsWrites() && heldHere(fd) && stillHolds()) hold(fd, "held");
  return real ? real(fd) : 0;
}

// The report's own line goes through the C library's real write: it is never in the folder.
bool writeHeld(int fd, size_t size, off_t at) {
  return holdsWrites() && heldHere(fd) && reachesPast(fd, size, at) && stillHolds();
}

}  // namespace

extern "C" int fsync(int fd) { return flushThrough("fsync", fd); }
extern "C" int fdatasync(int fd) { return flushThrough("fdatasync", fd); }

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
  if (writeHeld(fd, size, -1)) hold(fd, "held-write");
  return real(fd, data, size);
}
extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  static const auto real = reinterpret_cast<PwriteCall>(::dlsym(RTLD_NEXT, "pwrite"));
  if (writeHeld(fd, size, at)) hold(fd, "held-write");
  return real(fd, data, size, at);
}
extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
  static const auto real = reinterpret_cast<PwriteCall>(::dlsym(RTLD_NEXT, "pwrite64"));
  if (writeHeld(fd, size, at)) hold(fd, "held-write");
  return real(fd, data, size, at);
}
