#include "FlaglessFileSystem.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

// The system's calls, replaced for this process: the program's shared libraries reach these
// before the C library's, which each forwards to unless the path lies in the folder.
namespace {

char gFolder[PATH_MAX];
std::atomic<bool> gActive{false};
std::atomic<int> gRefused{0};

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

// Whether `path`, relative to the folder open as `dirFd`, lies in the folder.
bool inFolder(int dirFd, const char* path) {
  if (!gActive.load() || path == nullptr) return false;
  char full[PATH_MAX * 2] = {};
  if (path[0] == '/') {
    ::snprintf(full, sizeof full, "%s", path);
  } else {
    char dir[PATH_MAX] = {};
    if (dirFd == AT_FDCWD) {
      if (::getcwd(dir, sizeof dir) == nullptr) return false;
    } else {
      char link[64];
      ::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
      const ssize_t n = ::readlink(link, dir, sizeof dir - 1);
      if (n <= 0) return false;
      dir[n] = '\0';
    }
    ::snprintf(full, sizeof full, "%s/%s", dir, path);
  }
  const std::size_t size = ::strlen(gFolder);
  return ::strncmp(full, gFolder, size) == 0 && (full[size] == '/' || full[size] == '\0');
}

bool refuse(int error) {
  gRefused.fetch_add(1);
  errno = error;
  return true;
}

bool tmpfile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// The mode an open() is given after its flags, only when they ask for one.
#define MODE_ARGUMENT(flags, mode)                   \
  do {                                               \
    if (((flags) & O_CREAT) || tmpfile(flags)) {     \
      va_list args;                                  \
      va_start(args, flags);                         \
      (mode) = static_cast<mode_t>(va_arg(args, int)); \
      va_end(args);                                  \
    }                                                \
  } while (false)

// Files removed while open, kept under a hidden name until their last descriptor is closed, as
// an NFS client does (".nfsXXXX"): the folder holding one cannot be removed meanwhile.
struct Hidden {
  dev_t dev = 0;
  ino_t ino = 0;
  char path[PATH_MAX] = {};
};
constexpr int kHiddenSlots = 64;
Hidden gHidden[kHiddenSlots];
std::atomic_flag gHiddenLock = ATOMIC_FLAG_INIT;

struct HiddenGuard {
  HiddenGuard() {
    while (gHiddenLock.test_and_set()) {
    }
  }
  ~HiddenGuard() { gHiddenLock.clear(); }
};

// Whether a descriptor of this process other than `except` is open on the file (dev, ino).
bool openHere(dev_t dev, ino_t ino, int except) {
  char link[64];
  for (int fd = 0; fd < 1024; ++fd) {
    if (fd == except) continue;
    ::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    struct stat st {};
    if (::stat(link, &st) == 0 && st.st_dev == dev && st.st_ino == ino) return true;
  }
  return false;
}

}  // namespace

extern "C" {

int renameat2(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned int flags) noexcept {
  if (flags != 0 && (inFolder(oldDirFd, oldPath) || inFolder(newDirFd, newPath)) && refuse(EINVAL)) return -1;
  using Fn = int (*)(int, const char*, int, const char*, unsigned int);
  static const Fn real = next<Fn>("renameat2");
  return real(oldDirFd, oldPath, newDirFd, newPath, flags);
}

int linkat(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, int flags) noexcept {
  if ((inFolder(oldDirFd, oldPath) || inFolder(newDirFd, newPath)) && refuse(EPERM)) return -1;
  using Fn = int (*)(int, const char*, int, const char*, int);
  static const Fn real = next<Fn>("linkat");
  return real(oldDirFd, oldPath, newDirFd, newPath, flags);
}

int unlinkat(int dirFd, const char* path, int flags) noexcept {
  using Fn = int (*)(int, const char*, int);
  static const Fn real = next<Fn>("unlinkat");
  struct stat st {};
  if (flags == 0 && inFolder(dirFd, path) && ::fstatat(dirFd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode) && openHere(st.st_dev, st.st_ino, -1)) {
    char hidden[64];
    ::snprintf(hidden, sizeof hidden, ".nfs%016llx", static_cast<unsigned long long>(st.st_ino));
    const char* slash = ::strrchr(path, '/');
    char renamed[PATH_MAX] = {};
    ::snprintf(renamed, sizeof renamed, "%.*s%s", slash ? static_cast<int>(slash - path + 1) : 0, path, hidden);
    if (::renameat(dirFd, path, dirFd, renamed) != 0) return -1;
    char dir[PATH_MAX] = {};
    char link[64];
    ::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
    const ssize_t n = dirFd == AT_FDCWD ? (::getcwd(dir, sizeof dir) ? static_cast<ssize_t>(::strlen(dir)) : -1)
                                        : ::readlink(link, dir, sizeof dir - 1);
    HiddenGuard guard;
    for (Hidden& slot : gHidden) {
      if (slot.ino != 0) continue;
      slot.dev = st.st_dev;
      slot.ino = st.st_ino;
      // A path too long to keep is not kept (its hidden file then stays unnamed here).
      const int length = renamed[0] == '/' || n <= 0
                             ? ::snprintf(slot.path, sizeof slot.path, "%s", renamed)
                             : ::snprintf(slot.path, sizeof slot.path, "%.*s/%s", static_cast<int>(n), dir, renamed);
      if (length < 0 || length >= int(sizeof slot.path)) slot.path[0] = '\0';
      break;
    }
    return 0;
  }
  return real(dirFd, path, flags);
}

int unlink(const char* path) noexcept { return unlinkat(AT_FDCWD, path, 0); }

int close(int fd) {
  using Fn = int (*)(int);
  static const Fn real = next<Fn>("close");
  struct stat st {};
  const bool known = gActive.load() && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const int result = real(fd);
  if (!known) return result;
  HiddenGuard guard;
  for (Hidden& slot : gHidden) {
    if (slot.ino == 0 || slot.dev != st.st_dev || slot.ino != st.st_ino || openHere(st.st_dev, st.st_ino, -1)) continue;
    using Unlink = int (*)(int, const char*, int);
    static const Unlink unlinkReal = next<Unlink>("unlinkat");
    unlinkReal(AT_FDCWD, slot.path, 0);
    slot = Hidden{};
  }
  return result;
}

int link(const char* oldPath, const char* newPath) noexcept { return linkat(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0); }

int openat(int dirFd, const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode);
  if (tmpfile(flags) && inFolder(dirFd, path) && refuse(EOPNOTSUPP)) return -1;
  using Fn = int (*)(int, const char*, int, ...);
  static const Fn real = next<Fn>("openat");
  return real(dirFd, path, flags, mode);
}

int openat64(int dirFd, const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode);
  return openat(dirFd, path, flags, mode);
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode);
  return openat(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  MODE_ARGUMENT(flags, mode);
  return openat(AT_FDCWD, path, flags, mode);
}

}  // extern "C"

namespace testenv {

FlaglessFileSystem::FlaglessFileSystem(const std::filesystem::path& folder) {
  const std::string resolved = std::filesystem::weakly_canonical(folder).string();
  ::snprintf(gFolder, sizeof gFolder, "%s", resolved.c_str());
  gRefused = 0;
  gActive = true;
}

FlaglessFileSystem::~FlaglessFileSystem() { gActive = false; }

int FlaglessFileSystem::refusedCalls() { return gRefused.load(); }

}  // namespace testenv
