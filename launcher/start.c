/* The program as a person starts it. Before the program proper runs a line of its own, the system
   loads its libraries: some seventy, which takes a good part of a second on a loaded machine, and
   a signal in that time would end it by its default action with nothing removed. This small
   program, which loads only the C library, holds the signals that end a session and starts the
   program proper in its place (the same process): a signal held here stays pending across that
   start and reaches the program's own handler, which lets it through as its first step. */
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Where the program proper lives, from this program's folder: the same in the build tree
   (build/PRESET/launcher and build/PRESET/libexec) and installed (bin and libexec). */
static const char kProgram[] = "/../libexec/trivolan/trivolan";

int main(int argc, char** argv) {
  (void)argc;
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGHUP);
  sigprocmask(SIG_BLOCK, &held, NULL);
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - sizeof kProgram);
  if (length <= 0) {
    fprintf(stderr, "trivolan: the program cannot find where it is installed: %s\n", strerror(errno));
    return 1;
  }
  path[length] = '\0';
  char* slash = strrchr(path, '/');
  if (slash) *slash = '\0';
  strcat(path, kProgram);
  execv(path, argv);
  fprintf(stderr, "trivolan: the program cannot start %s: %s\n", path, strerror(errno));
  return 1;
}
