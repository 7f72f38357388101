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
   (or a folder on its way) that is missing, of another kind, a link, or that another account can
   change is refused, never followed, in one line that says which and why; so is a folder the
   program proper loads libraries or plug-ins from that another account can change, or a library
   or plug-in file in it that is not the user's own as the program proper must be, and a library
   folder missing. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "start_groups.h"

#ifndef TRIVOLAN_PROGRAM_PLACE
#error "TRIVOLAN_PROGRAM_PLACE: the program proper's place from this program's folder"
#endif
static const char kPlace[] = TRIVOLAN_PROGRAM_PLACE;
#ifndef TRIVOLAN_LIBRARY_PLACES
#error "TRIVOLAN_LIBRARY_PLACES: the program proper's library search path from its own folder"
#endif
/* The folders the program proper loads its libraries from, from its own folder, ':' between. */
static const char kLibraries[] = TRIVOLAN_LIBRARY_PLACES;

extern char** environ;

/* The length of the program proper's folder in its place. */
static int programLength(void) {
  const char* slash = strrchr(kPlace, '/');
  return slash ? (int)(slash - kPlace) : 0;
}

static int refuse(const char* why) {
  fprintf(stderr, "trivolan: %s: nothing was started\n", why);
  return 1;
}

/* Places the program proper also loads its scan module from, when its library folders have
   none: its own folder and "lib" beside it (the module loader's further places). */
static const char kModulePlaces[] = ".:../lib";

/* The most files of a library folder read, and links followed from one of them. */
enum { kMostLibraries = 1 << 16, kMostLinks = 8 };

/* Whether the loader may take the file `name` for a library: "*.so" or "*.so.*". */
static int libraryName(const char* name) {
  for (const char* at = name; (at = strstr(at, ".so")) != NULL; ++at)
    if (at[3] == '\0' || at[3] == '.') return 1;
  return 0;
}

/* The library files of the folder `folder` (`shown` in the line), or `everyFile` of it, each
   under the program proper's rule: a regular file, ours or the superuser's, that no other
   account can change. A link is followed only to another name of the same folder (a library's
   other names, as installs make them), whose file is held to the rule; one leading out of the
   folder is refused, for its file may lie where another account can put its own. 0, else 1
   with the line said. */
static int libraryFilesRefused(int folder, const char* shown, int everyFile) {
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* files = fd >= 0 ? fdopendir(fd) : NULL;
  if (!files) {
    fprintf(stderr, "trivolan: the program's library folder %s cannot be read: %s: nothing was started\n", shown,
            strerror(errno));
    if (fd >= 0) close(fd);
    return 1;
  }
  int refused = 0, count = 0;
  errno = 0;
  for (struct dirent* entry; !refused && (entry = readdir(files)) != NULL; errno = 0) {
    if (everyFile ? strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0 : !libraryName(entry->d_name))
      continue;
    char name[NAME_MAX + 1], why[PATH_MAX + 1024];
    snprintf(name, sizeof name, "%s", entry->d_name);
    why[0] = '\0';
    if (++count > kMostLibraries) {
      fprintf(stderr, "trivolan: the program's library folder %s holds too many files to read: nothing was started\n",
              shown);
      refused = 1;
      break;
    }
    for (int links = 0; !why[0]; ++links) {
      struct stat st;
      if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        /* A link to a name not there gives nothing to load, and only those who may write the
           folder can make that name. */
        if (errno == ENOENT && links > 0) break;
        snprintf(why, sizeof why, "cannot be reached: %s", strerror(errno));
      } else if (S_ISLNK(st.st_mode)) {
        char target[NAME_MAX + 2];
        const ssize_t length = readlinkat(folder, name, target, sizeof target - 1);
        if (length > 0 && (size_t)length < sizeof target - 1) target[length] = '\0';
        if (length <= 0 || (size_t)length >= sizeof target - 1 || strchr(target, '/') || strcmp(target, ".") == 0 ||
            strcmp(target, "..") == 0 || links >= kMostLinks) {
          snprintf(why, sizeof why, "is a symbolic link that leads out of its folder");
        } else {
          memcpy(name, target, (size_t)length + 1);
          continue;
        }
      } else if (!S_ISREG(st.st_mode)) {
        snprintf(why, sizeof why, "is not a regular file");
      } else if (!changeableBy(&st, 0, why, sizeof why)) {
        break;
      }
    }
    if (why[0]) {
      const int linked = strcmp(name, entry->d_name) != 0;
      fprintf(stderr, "trivolan: the program's %s file %s/%s%s%s%s %s: nothing was started\n",
              everyFile ? "plug-in" : "library", shown, entry->d_name, linked ? " (a link to " : "",
              linked ? name : "", linked ? ")" : "", why);
      refused = 1;
    }
  }
  if (!refused && errno != 0) {
    fprintf(stderr, "trivolan: the program's library folder %s cannot be read: %s: nothing was started\n", shown,
            strerror(errno));
    refused = 1;
  }
  closedir(files);
  return refused;
}

/* Follows `steps` ('/' between, `length` bytes) from the folder `from` (shown as `shown`), each
   a folder the program proper searches for names: not a link, and no other account can change it,
   a name added included. 0 with the folder reached in `*reached` (-1 when one is not there: its
   folder above, checked, keeps others from making it), else 1 with the line said, `what` naming
   the folder in it. `from` itself is checked too when `checkFrom`. */
static int folderReached(int from, const char* steps, size_t length, int checkFrom, const char* shown,
                         const char* what, int* reached) {
  char why[PATH_MAX + 1024];
  struct stat st;
  why[0] = '\0';
  *reached = -1;
  if (checkFrom && (fstat(from, &st) != 0 || changeableBy(&st, 1, why, sizeof why))) {
    fprintf(stderr, "trivolan: the program's %s %s %s: nothing was started\n", what, shown, why[0] ? why : strerror(errno));
    return 1;
  }
  int folder = dup(from);
  if (folder < 0) return refuse("the program proper's folders cannot be reached");
  for (const char* step = steps; step < steps + length;) {
    const char* end = memchr(step, '/', (size_t)(steps + length - step));
    if (!end) end = steps + length;
    const size_t size = (size_t)(end - step);
    char name[NAME_MAX + 1];
    if (size > NAME_MAX) {
      close(folder);
      return refuse("the program proper's folders are not ones the program can follow");
    }
    memcpy(name, step, size);
    name[size] = '\0';
    const char* done = end;
    step = end < steps + length ? end + 1 : end;
    if (size == 0 || strcmp(name, ".") == 0) continue;
    const int next = openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    if (next < 0 && errno == ENOENT) return 0;
    if (next < 0 || fstat(next, &st) != 0)
      snprintf(why, sizeof why, "cannot be reached: %s", strerror(errno));
    else if (S_ISLNK(st.st_mode))
      snprintf(why, sizeof why, "is a symbolic link");
    else if (!S_ISDIR(st.st_mode))
      snprintf(why, sizeof why, "is not a folder");
    else
      changeableBy(&st, 1, why, sizeof why);
    folder = next;
    if (why[0]) {
      fprintf(stderr, "trivolan: the program's %s %s/%.*s %s: nothing was started\n", what, shown, (int)(done - steps),
              steps, why);
      if (folder >= 0) close(folder);
      return 1;
    }
  }
  *reached = folder;
  return 0;
}

/* The folders the program proper loads libraries from (`places`, from its own folder
   `programFolder`, ':' between), under the same rule as its way: an account that can put a
   library there runs its code in the user's program, a name added there included; and the
   library files in them. `found` counts those that are there. 0, else 1 with the line said. */
static int librariesRefused(int programFolder, const char* path, const char* places, int* found) {
  for (const char* place = places; *place;) {
    const char* placeEnd = strchr(place, ':');
    if (!placeEnd) placeEnd = place + strlen(place);
    const int own = placeEnd - place == 1 && place[0] == '.';
    char from[PATH_MAX + 8], shown[2 * PATH_MAX + 16];
    snprintf(from, sizeof from, "%s/%.*s", path, programLength(), kPlace);
    snprintf(shown, sizeof shown, "%s%s%.*s", from, own ? "" : "/", own ? 0 : (int)(placeEnd - place), place);
    /* The program proper's own folder, checked on its way, is searched for names as well. */
    int folder = -1;
    if (folderReached(programFolder, place, (size_t)(placeEnd - place), own, from, "library folder", &folder) != 0)
      return 1;
    if (folder >= 0) {
      ++*found;
      const int refused = libraryFilesRefused(folder, shown, 0);
      close(folder);
      if (refused) return 1;
    }
    place = *placeEnd ? placeEnd + 1 : placeEnd;
  }
  return 0;
}

/* The image-processing plug-ins' bundles ("plugins/NAME.plugin") of the resource folder
   `resources` (shown as `shown`): the folders down to each bundle under the library folders' rule,
   and every file of a bundle under the library files' rule (its descriptor names the file
   loaded). 0, else 1 with the line said. */
static int bundlesRefused(int resources, const char* shown) {
  int plugins = -1;
  if (folderReached(resources, "plugins", 7, 1, shown, "plug-in folder", &plugins) != 0) return 1;
  if (plugins < 0) return 0;
  char pluginsShown[PATH_MAX + 16];
  snprintf(pluginsShown, sizeof pluginsShown, "%s/plugins", shown);
  const int fd = openat(plugins, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* bundles = fd >= 0 ? fdopendir(fd) : NULL;
  int refused = 0, count = 0;
  if (!bundles) {
    if (fd >= 0) close(fd);
    fprintf(stderr, "trivolan: the program's plug-in folder %s cannot be read: %s: nothing was started\n",
            pluginsShown, strerror(errno));
    refused = 1;
  }
  errno = 0;
  for (struct dirent* entry; !refused && (entry = readdir(bundles)) != NULL; errno = 0) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    int bundle = -1;
    if (++count > kMostLibraries)
      refused = refuse("the program's plug-in folder holds too many bundles to read");
    else if (folderReached(plugins, entry->d_name, strlen(entry->d_name), 0, pluginsShown, "plug-in folder", &bundle) != 0)
      refused = 1;
    if (bundle >= 0) {
      char bundleShown[2 * PATH_MAX];
      snprintf(bundleShown, sizeof bundleShown, "%s/%s", pluginsShown, entry->d_name);
      refused = libraryFilesRefused(bundle, bundleShown, 1);
      close(bundle);
    }
  }
  if (!refused && errno != 0) {
    fprintf(stderr, "trivolan: the program's plug-in folder %s cannot be read: %s: nothing was started\n",
            pluginsShown, strerror(errno));
    refused = 1;
  }
  if (bundles) closedir(bundles);
  close(plugins);
  return refused;
}

/* The resource folder the program proper finds from its own folder, as it finds it: "resources"
   or "share/trivolan" in its folder or up to three above, the first there, else the system's;
   each folder of that search under the library folders' rule, and its plug-ins (bundlesRefused).
   One the user names in TRIVOLAN_RESOURCE_DIR is the user's own choice. 0, else 1 with the line
   said. */
static int resourcesRefused(int programFolder, const char* path) {
  const char* named = getenv("TRIVOLAN_RESOURCE_DIR");
  if (named && *named) return 0;
  static const char* const kCandidates[] = {"resources", "share/trivolan"};
  char shown[PATH_MAX + 64];
  snprintf(shown, sizeof shown, "%s/%.*s", path, programLength(), kPlace);
  int here = dup(programFolder), refused = 0, found = -1;
  for (int up = 0; here >= 0 && up < 4 && found < 0 && !refused; ++up) {
    for (size_t i = 0; i < 2 && found < 0 && !refused; ++i) {
      refused = folderReached(here, kCandidates[i], strlen(kCandidates[i]), i == 0, shown, "resource folder", &found);
      if (found >= 0 && strlen(shown) + strlen(kCandidates[i]) + 2 < sizeof shown)
        strcat(strcat(shown, "/"), kCandidates[i]);
    }
    const int above = found < 0 && !refused ? openat(here, "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    close(here);
    here = above;
    if (above >= 0 && strlen(shown) + 4 < sizeof shown) strcat(shown, "/..");
  }
  if (here >= 0) close(here);
  if (!refused && found < 0) {
    const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    snprintf(shown, sizeof shown, "%s", "");
    refused = root < 0 || folderReached(root, "usr/share/trivolan", 18, 0, shown, "resource folder", &found);
    if (root >= 0) close(root);
    snprintf(shown, sizeof shown, "/usr/share/trivolan");
  }
  if (!refused && found >= 0) refused = bundlesRefused(found, shown);
  if (found >= 0) close(found);
  return refused;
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

  /* Each step of the place, from the folder held: every folder reached must be a folder and the
     program proper a regular file, neither of them a link, each ours (or root's) alone. */
  const char* step = kPlace;
  for (;;) {
    const char* end = strchr(step, '/');
    const size_t size = end ? (size_t)(end - step) : strlen(step);
    char name[NAME_MAX + 1];
    if (size == 0 || size > NAME_MAX) return refuse("the program proper's place is not one the program can follow");
    memcpy(name, step, size);
    name[size] = '\0';
    /* A link is opened as itself, to be told as one. */
    const int next = openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    char why[PATH_MAX + 1024];
    why[0] = '\0';
    if (next < 0 || fstat(next, &st) != 0) {
      if (errno == ENOENT)
        snprintf(why, sizeof why, "is missing");
      else
        snprintf(why, sizeof why, "cannot be reached: %s", strerror(errno));
    } else if (S_ISLNK(st.st_mode)) {
      snprintf(why, sizeof why, "is a symbolic link");
    } else if (end && !S_ISDIR(st.st_mode)) {
      snprintf(why, sizeof why, "is not a folder");
    } else if (!end && S_ISDIR(st.st_mode)) {
      snprintf(why, sizeof why, "is a folder, not a program file");
    } else if (!end && !S_ISREG(st.st_mode)) {
      snprintf(why, sizeof why, "is not a regular file");
    } else {
      changeableBy(&st, 0, why, sizeof why);
    }
    if (why[0]) {
      fprintf(stderr, "trivolan: %s/%.*s %s: nothing was started\n", path, (int)(step - kPlace + size), kPlace, why);
      return 1;
    }
    if (!end) {
      /* The program proper's folder, held, is where its libraries are found from. None of its
         library folders there: the loader would refuse it in a line of its own. */
      int found = 0;
      int refused = librariesRefused(folder, path, kLibraries, &found);
      if (!refused && found == 0) {
        const char* first = strchr(kLibraries, ':');
        fprintf(stderr, "trivolan: the program's library folder %s/%.*s/%.*s is missing: nothing was started\n", path,
                programLength(), kPlace,
                (int)(first ? first - kLibraries : (long)strlen(kLibraries)), kLibraries);
        refused = 1;
      }
      if (!refused) refused = librariesRefused(folder, path, kModulePlaces, &found);
      if (!refused) refused = resourcesRefused(folder, path);
      close(folder);
      if (refused) return 1;
      folder = next;
      break;
    }
    close(folder);
    folder = next;
    step = end + 1;
  }
  /* The file held, whatever its name leads to by now. */
  syscall(SYS_execveat, folder, "", argv, environ, AT_EMPTY_PATH);
  fprintf(stderr, "trivolan: the program cannot start %s/%s: %s\n", path, kPlace, strerror(errno));
  return 1;
}
