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
   change is refused, never followed, in one line that says which and why. */
#define _GNU_SOURCE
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

#ifndef TRIVOLAN_PROGRAM_PLACE
#error "TRIVOLAN_PROGRAM_PLACE: the program proper's place from this program's folder"
#endif
static const char kPlace[] = TRIVOLAN_PROGRAM_PLACE;

extern char** environ;

static int refuse(const char* why) {
  fprintf(stderr, "trivolan: %s: nothing was started\n", why);
  return 1;
}

static int ourselves(uid_t uid) { return uid == 0 || uid == geteuid(); }

/* The account and group databases, read from their files: this program is linked whole, and the
   system's name services cannot be loaded into such a program. What they hold is trusted only
   where the system's name-service configuration takes accounts and groups from those files alone
   (or from the service that adds only the superuser, nobody and the system's own dynamic
   accounts); an account of a directory (LDAP, a domain) may be in any group, so a group that may
   write is then one whose accounts cannot be told. */
static int databasesAreTheFiles(void) {
  FILE* conf = fopen("/etc/nsswitch.conf", "re");
  if (!conf) return 1; /* the C library's default: the files */
  char line[1024];
  int filesAlone = 1;
  while (filesAlone && fgets(line, sizeof line, conf)) {
    if (strncmp(line, "passwd:", 7) != 0 && strncmp(line, "group:", 6) != 0) continue;
    char* rest = strchr(line, ':') + 1;
    for (char* word = strtok(rest, " \t\n"); word; word = strtok(NULL, " \t\n")) {
      if (word[0] == '#') break;
      if (word[0] == '[') continue; /* an action on a result, not a source */
      if (strcmp(word, "files") != 0 && strcmp(word, "compat") != 0 && strcmp(word, "systemd") != 0) filesAlone = 0;
    }
  }
  fclose(conf);
  return filesAlone;
}

/* The next entry of a database file, its fields split at ':' into `fields` (at most `count`);
   the number of fields, 0 at the end, -1 for a line that cannot be read whole or that brings
   entries from elsewhere (the old "+" and "-" lines). */
static int nextEntry(FILE* file, char* line, size_t size, char** fields, int count) {
  for (;;) {
    if (!fgets(line, (int)size, file)) return 0;
    const size_t length = strlen(line);
    if (length + 1 >= size && line[length - 1] != '\n') return -1;
    if (line[0] == '+' || line[0] == '-') return -1;
    if (line[0] == '#' || line[0] == '\n') continue;
    line[strcspn(line, "\n")] = '\0';
    int n = 0;
    for (char* at = line; n < count;) {
      fields[n++] = at;
      char* colon = strchr(at, ':');
      if (!colon) break;
      *colon = '\0';
      at = colon + 1;
    }
    return n;
  }
}

/* The number of the account named `name` in the account file: 0 with the number in `uid`, else
   -1 (no such account, or the file cannot be read whole). */
static int accountNumbered(const char* name, uid_t* uid) {
  FILE* accounts = fopen("/etc/passwd", "re");
  if (!accounts) return -1;
  static char line[65536];
  char* fields[7];
  int n, found = -1;
  while ((n = nextEntry(accounts, line, sizeof line, fields, 7)) != 0) {
    if (n < 0) break;
    if (n >= 4 && strcmp(fields[0], name) == 0) {
      *uid = (uid_t)strtoul(fields[2], NULL, 10);
      found = 0;
      break;
    }
  }
  fclose(accounts);
  return found;
}

/* The name of the account numbered `uid` from the account file, or its number; into `name`. */
static void accountName(uid_t uid, char* name, size_t size) {
  snprintf(name, size, "%lu", (unsigned long)uid);
  FILE* accounts = fopen("/etc/passwd", "re");
  if (!accounts) return;
  static char line[65536];
  char* fields[7];
  int n;
  while ((n = nextEntry(accounts, line, sizeof line, fields, 7)) > 0) {
    if (n >= 4 && (uid_t)strtoul(fields[2], NULL, 10) == uid) {
      snprintf(name, size, "%s", fields[0]);
      break;
    }
  }
  fclose(accounts);
}

/* Whether an account other than us and the superuser writes with the group `gid`: one listed by
   name in any entry with that number (a number given to two groups is one group to the system),
   or one whose primary group it is. Its name goes to `other`; databases that cannot be read
   whole, or that the files alone do not hold, count as holding one (`other` left empty). The
   group's name goes to `group` (its number when it has none). Looked up only for a group that
   may write on the way, which an install made as usual never has. */
static int groupHoldsAnother(gid_t gid, char* group, size_t groupSize, char* other, size_t size) {
  snprintf(group, groupSize, "%lu", (unsigned long)gid);
  other[0] = '\0';
  static char line[65536];
  char* fields[7];
  int n, holds = 0, known = 0;
  FILE* groups = fopen("/etc/group", "re");
  if (!groups) return 1;
  while (!holds && (n = nextEntry(groups, line, sizeof line, fields, 4)) != 0) {
    if (n < 0) {
      holds = 1;
      break;
    }
    if (n < 4 || (gid_t)strtoul(fields[2], NULL, 10) != gid) continue;
    if (!known) snprintf(group, groupSize, "%s", fields[0]);
    known = 1;
    for (char* member = strtok(fields[3], ","); member && !holds; member = strtok(NULL, ",")) {
      uid_t uid = 0;
      /* A name the account file does not know may be anyone's. */
      if (accountNumbered(member, &uid) != 0 || !ourselves(uid)) {
        snprintf(other, size, "%s", member);
        holds = 1;
      }
    }
  }
  fclose(groups);
  if (holds || !known || !databasesAreTheFiles()) return 1;
  FILE* accounts = fopen("/etc/passwd", "re");
  if (!accounts) return 1;
  while ((n = nextEntry(accounts, line, sizeof line, fields, 7)) != 0) {
    if (n < 0) {
      holds = 1;
      break;
    }
    if (n >= 4 && (gid_t)strtoul(fields[3], NULL, 10) == gid && !ourselves((uid_t)strtoul(fields[2], NULL, 10))) {
      snprintf(other, size, "%s", fields[0]);
      holds = 1;
      break;
    }
  }
  fclose(accounts);
  return holds;
}

/* Why another account can change the folder or file `st` describes, in words for the line (into
   `why`); false when none can: it is ours or the superuser's, and writable by nobody else. A
   folder others may write in is ours all the same when it is sticky (they can add names there,
   but neither rename nor remove ours); a group may write when it holds no account but ours, as
   the private group each account gets under a umask of 002 does. */
static int changeableBy(const struct stat* st, char* why, size_t size) {
  char name[256];
  if (!ourselves(st->st_uid)) {
    accountName(st->st_uid, name, sizeof name);
    snprintf(why, size, "can be changed by the account %s, which owns it", name);
    return 1;
  }
  if (S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX) != 0) return 0;
  if (st->st_mode & S_IWOTH) {
    snprintf(why, size, "can be changed by every account (others may write to it)");
    return 1;
  }
  if ((st->st_mode & S_IWGRP) == 0) return 0;
  char other[256];
  if (!groupHoldsAnother(st->st_gid, name, sizeof name, other, sizeof other)) return 0;
  if (other[0])
    snprintf(why, size, "can be changed by the group %s, which holds the account %s", name, other);
  else
    snprintf(why, size, "can be changed by the group %s, whose accounts cannot be told here", name);
  return 1;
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
    char why[600];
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
      changeableBy(&st, why, sizeof why);
    }
    if (why[0]) {
      fprintf(stderr, "trivolan: %s/%.*s %s: nothing was started\n", path, (int)(step - kPlace + size), kPlace, why);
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
