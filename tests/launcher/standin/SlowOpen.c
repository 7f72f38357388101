/* Put before the C library (LD_PRELOAD) into a program a test starts: the first opening of a file
   whose path holds TRIVOLAN_SLOW_OPEN waits TRIVOLAN_SLOW_OPEN_SECONDS seconds (6 unless told)
   before it opens, as a read from a disk that wakes or from a network mount that answers late
   does. Every other opening goes on at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>

static atomic_int gHeld;

static void holdIfAsked(const char* path) {
  const char* asked = getenv("TRIVOLAN_SLOW_OPEN");
  if (!path || !asked || !*asked || !strstr(path, asked) || atomic_exchange(&gHeld, 1)) return;
  const char* seconds = getenv("TRIVOLAN_SLOW_OPEN_SECONDS");
  struct timespec left = {seconds ? atoi(seconds) : 6, 0};
  while (nanosleep(&left, &left) != 0) {
  }
}

static mode_t modeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  holdIfAsked(path);
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  holdIfAsked(path);
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64");
  return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  holdIfAsked(path);
  int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  holdIfAsked(path);
  int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat64");
  return real(folder, path, flags, mode);
}

FILE* fopen(const char* path, const char* how) {
  holdIfAsked(path);
  FILE* (*real)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
  return real(path, how);
}

FILE* fopen64(const char* path, const char* how) {
  holdIfAsked(path);
  FILE* (*real)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
  return real(path, how);
}
