/* The program as a person starts it. Before the program proper runs a line of its own, the system
   loads its libraries: some seventy, which takes a good part of a second on a loaded machine, and
   a signal in that time would end it by its default action with nothing removed. This small
   program, which loads only the C library, holds the signals that end a session and starts the
   program proper in its place (the same process): a signal held here stays pending across that
   start and reaches the program's own handler, which lets it through as its first step (one that
   came ignored stays ignored: holding it changes nothing of that).

   It starts only the program proper installed with it: the one at the install layout's place
   from this program's own folder (TRIVOLAN_PROGRAM_PLACE, configured by the build), reached
   through descriptors from the folder that holds the file now running. A path too long to read
   whole, a file of its own that was removed or replaced since it started, or a program proper
   (or a folder on its way) that another account can change is refused, never followed. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef TRIVOLAN_PROGRAM_PLACE
#error "TRIVOLAN_PROGRAM_PLACE: the program proper's place from this program's folder"
#endif
static const char kPlace[] = TRIVOLAN_PROGRAM_PLACE;

extern char** environ;

static int refuse(const char* why) {
  fprintf(stderr, "trivolan: %s: nothing was started\n", why);
  return 1;
}

/* Owned by root or by us, and writable by nobody else: a folder others may write in only when it
   is sticky (they can add names there, but neither rename nor remove ours). */
static int onlyOurs(const struct stat* st) {
  if (st->st_uid != 0 && st->st_uid != geteuid()) return 0;
  if ((st->st_mode & (S_IWGRP | S_IWOTH)) == 0) return 1;
  return S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX) != 0;
}

int main(int argc, char** argv) {
  (void)argc;
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGHUP);
  sigprocmask(SIG_BLOCK, &held, NULL);

  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length < 0 && errno == ENAMETOOLONG)
    return refuse("the program's own path is too long to follow");
  if (length <= 0) {
    fprintf(stderr, "trivolan: the program cannot find where it is installed: %s\n", strerror(errno));
    return 1;
  }
  /* As long as the buffer: the path may have been cut. */
  if ((size_t)length >= sizeof path) return refuse("the program's own path is too long to follow");
  path[length] = '\0';

  /* The path must still name the file that runs (a removed one reads "... (deleted)", and
     another may lie at its old name by now): compared through the folder held from here on. */
  struct stat running;
  if (stat("/proc/self/exe", &running) != 0) {
    fprintf(stderr, "trivolan: the program cannot find where it is installed: %s\n", strerror(errno));
    return 1;
  }
  char* slash = strrchr(path, '/');
  if (!slash) return refuse("the program's own path cannot be read");
  *slash = '\0';
  const char* own = slash + 1;
  int folder = open(slash == path ? "/" : path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat named;
  if (folder < 0 || fstatat(folder, own, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != running.st_dev ||
      named.st_ino != running.st_ino)
    return refuse("the program's own file was removed or replaced since it was started");

  /* Each step of the place, from the folder held: every folder reached and the program proper
     must be ours (or root's) alone. */
  const char* step = kPlace;
  for (;;) {
    const char* end = strchr(step, '/');
    const size_t size = end ? (size_t)(end - step) : strlen(step);
    char name[NAME_MAX + 1];
    if (size == 0 || size > NAME_MAX) return refuse("the program proper's place is not one the program can follow");
    memcpy(name, step, size);
    name[size] = '\0';
    const int next = openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC | (end ? O_DIRECTORY : 0));
    struct stat st;
    const int found = next >= 0 && fstat(next, &st) == 0;
    if (!found) {
      fprintf(stderr, "trivolan: the program cannot start %s/%.*s: %s\n", path, (int)(step - kPlace + size), kPlace,
              strerror(errno));
      return 1;
    }
    if (!onlyOurs(&st) || (!end && !S_ISREG(st.st_mode))) {
      fprintf(stderr, "trivolan: %s/%.*s can be changed by another account: nothing was started\n", path,
              (int)(step - kPlace + size), kPlace);
      return 1;
    }
    close(folder);
    folder = next;
    if (!end) break;
    step = end + 1;
  }
  /* The file held, whatever its name leads to by now. */
  syscall(SYS_execveat, folder, "", argv, environ, AT_EMPTY_PATH);
  fprintf(stderr, "trivolan: the program cannot start %s/%s: %s\n", path, kPlace, strerror(errno));
  return 1;
}
