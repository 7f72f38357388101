/* Put before the C library (LD_PRELOAD) into a program a test starts: the first file the program
   makes (opened with O_CREAT) whose name matches the pattern TRIVOLAN_FILL_NAME (fnmatch) fills
   the disk of the folder TRIVOLAN_FILL_FOLDER the moment it is made, as another program writing
   there would: a file "filler" is written in that folder until the disk takes no more. The file
   made is left made (the opening answers it as usual); its first write meets the full disk.
   Then one line is appended to the file TRIVOLAN_FILL_REPORT (when named), so that the test sees
   the moment was met, and what it met: "filled <path made> room <bytes left> beside <name> <size>
   ..." with the room left on the filled disk and every other entry of the made file's folder at
   that moment. Every other opening goes on untouched. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

typedef int (*OpenCall)(const char*, int, ...);

static atomic_int gFilled;

static mode_t modeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

static void writeAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= (size_t)n;
  }
}

/* Every block of the folder's disk taken by one file. */
static void fillDisk(const char* folder) {
  static char zeros[1 << 16];
  char path[PATH_MAX];
  snprintf(path, sizeof path, "%s/filler", folder);
  const OpenCall realOpen = (OpenCall)dlsym(RTLD_NEXT, "open");
  const int fd = realOpen(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (;;) {
    const ssize_t n = write(fd, zeros, sizeof zeros);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  /* A last short block where a whole buffer no longer fits. */
  while (write(fd, zeros, 1) == 1) {
  }
  close(fd);
}

/* The report's line: the file made and what lay beside it in its folder. */
static void report(const char* made, const char* filled) {
  const char* to = getenv("TRIVOLAN_FILL_REPORT");
  if (!to || !*to) return;
  struct statvfs disk;
  const long long room = statvfs(filled, &disk) == 0 ? (long long)disk.f_bavail * (long long)disk.f_frsize : -1;
  char line[16384];
  size_t used = (size_t)snprintf(line, sizeof line, "filled %s room %lld beside", made, room);
  char folder[PATH_MAX];
  snprintf(folder, sizeof folder, "%s", made);
  char* slash = strrchr(folder, '/');
  const char* name = slash ? slash + 1 : made;
  if (slash) *slash = '\0';
  DIR* dir = opendir(slash ? folder : ".");
  for (struct dirent* entry; dir && (entry = readdir(dir)) != NULL;) {
    if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..") || !strcmp(entry->d_name, name)) continue;
    struct stat st;
    const long long size = fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? (long long)st.st_size : -1;
    if (used < sizeof line)
      used += (size_t)snprintf(line + used, sizeof line - used, " %s %lld", entry->d_name, size);
  }
  if (dir) closedir(dir);
  if (used >= sizeof line - 1) used = sizeof line - 2;
  line[used++] = '\n';
  const OpenCall realOpen = (OpenCall)dlsym(RTLD_NEXT, "open");
  const int fd = realOpen(to, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  writeAll(fd, line, used);
  close(fd);
}

/* After an opening that made `fd`: the disk filled when it is the first file of the name asked. */
static int fillIfAsked(int fd, const char* path, int flags) {
  if (fd < 0 || !(flags & O_CREAT) || !path) return fd;
  const char* pattern = getenv("TRIVOLAN_FILL_NAME");
  const char* folder = getenv("TRIVOLAN_FILL_FOLDER");
  if (!pattern || !*pattern || !folder || !*folder) return fd;
  const char* slash = strrchr(path, '/');
  if (fnmatch(pattern, slash ? slash + 1 : path, 0) != 0 || atomic_exchange(&gFilled, 1)) return fd;
  const int saved = errno;
  char link[64];
  char made[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, made, sizeof made - 1);
  made[n > 0 ? n : 0] = '\0';
  fillDisk(folder);
  report(n > 0 ? made : path, folder);
  errno = saved;
  return fd;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  const OpenCall real = (OpenCall)dlsym(RTLD_NEXT, "open");
  return fillIfAsked(real(path, flags, mode), path, flags);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  const OpenCall real = (OpenCall)dlsym(RTLD_NEXT, "open64");
  return fillIfAsked(real(path, flags, mode), path, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  return fillIfAsked(real(folder, path, flags, mode), path, flags);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat64");
  return fillIfAsked(real(folder, path, flags, mode), path, flags);
}
