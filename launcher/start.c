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
   program proper loads its libraries from that another account can change. */
#define _GNU_SOURCE
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

static int refuse(const char* why) {
  fprintf(stderr, "trivolan: %s: nothing was started\n", why);
  return 1;
}

static int ourselves(uid_t uid) { return uid == 0 || uid == geteuid(); }

/* Where the system's own files are read from: its root, but for a test's copy of this program,
   which reads them under the folder its variable names (no build tree's path is compiled in). */
#ifdef TRIVOLAN_SYSTEM_FILES_VARIABLE
static const char* systemRoot(void) {
  const char* named = getenv(TRIVOLAN_SYSTEM_FILES_VARIABLE);
  return named && named[0] == '/' ? named : "/nonexistent";
}
#else
static const char* systemRoot(void) { return ""; }
#endif

/* The system's file `name` opened to be read, its path into `path`; NULL with errno set when it
   cannot be, EFBIG for one that is no regular file or is longer than `most` bytes (0: any
   length). Never waits: a pipe in its place is not opened for a writer to come. */
static FILE* systemFile(const char* name, char* path, size_t size, off_t most) {
  snprintf(path, size, "%s%s", systemRoot(), name);
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat st;
  FILE* file = NULL;
  if (fstat(fd, &st) == 0) {
    if (!S_ISREG(st.st_mode) || (most > 0 && st.st_size > most))
      errno = EFBIG;
    else
      file = fdopen(fd, "r");
  }
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

/* Why a system file could not be opened, in words. */
static const char* systemFault(void) {
  return errno == EFBIG ? "it is not a regular file of a size to read whole" : strerror(errno);
}

/* The most a configuration file or a record is read of: past it, it cannot be told. */
enum { kMostText = 1 << 20, kMostRecords = 1 << 16 };

/* The account and group databases, read from their files: this program is linked whole, and the
   system's name services cannot be loaded into such a program. What they hold is trusted only
   where the system's name-service configuration takes accounts, groups and memberships from those
   files alone, or beside them from the user database ("systemd"), whose records are read here too;
   an account of a directory (LDAP, a domain) may be in any group, so a group that may write is
   then one whose accounts cannot be told. The configuration is read as the C library reads it:
   blanks before a database's name and around its colon, a comment from '#' on, any line length,
   an action list in brackets after a source. 0 when the sources are the files (`userdb` set when
   the user database is among them), else 1 with the reason in `why`. */
static int nameServices(int* userdb, char* why, size_t size) {
  char path[PATH_MAX];
  FILE* conf = systemFile("/etc/nsswitch.conf", path, sizeof path, kMostText);
  if (!conf) {
    if (errno == ENOENT) return 0; /* the C library's default: the files */
    snprintf(why, size, "%.1024s cannot be read: %s", path, systemFault());
    return 1;
  }
  char* line = NULL;
  size_t capacity = 0, total = 0;
  ssize_t got;
  int refused = 0;
  while (!refused && (got = getline(&line, &capacity, conf)) > 0) {
    total += (size_t)got;
    if (total > kMostText) {
      snprintf(why, size, "%.1024s is too long to read whole", path);
      refused = 1;
      break;
    }
    char* hash = memchr(line, '#', (size_t)got);
    if (hash) *hash = '\0';
    char* at = line;
    while (isspace((unsigned char)*at)) ++at;
    char* name = at;
    while (*at && !isspace((unsigned char)*at) && *at != ':') ++at;
    char* nameEnd = at;
    while (isspace((unsigned char)*at)) ++at;
    if (name == nameEnd || *at != ':') continue; /* names no database: passed over */
    *nameEnd = '\0';
    ++at;
    /* Memberships come from the group database unless they have their own line. */
    const char* what = strcasecmp(name, "passwd") == 0       ? "accounts"
                       : strcasecmp(name, "group") == 0      ? "groups"
                       : strcasecmp(name, "initgroups") == 0 ? "group memberships"
                                                             : NULL;
    if (!what) continue;
    int afterSource = 0;
    for (;;) {
      while (isspace((unsigned char)*at)) ++at;
      if (!*at) break;
      if (*at == '[') {
        char* close = strchr(at, ']');
        if (!afterSource || !close) {
          snprintf(why, size, "%.1024s has a %.32s line that cannot be read", path, name);
          refused = 1;
          break;
        }
        at = close + 1;
        afterSource = 0;
        continue;
      }
      char* source = at;
      while (*at && !isspace((unsigned char)*at) && *at != '[') ++at;
      const char end = *at;
      *at = '\0';
      if (strcmp(source, "systemd") == 0) {
        *userdb = 1;
      } else if (strcmp(source, "files") != 0 && strcmp(source, "compat") != 0) {
        snprintf(why, size, "the system takes %s also from \"%.64s\" (%.1024s)", what, source, path);
        refused = 1;
        break;
      }
      *at = end;
      afterSource = 1;
    }
  }
  if (!refused && ferror(conf)) {
    snprintf(why, size, "%.1024s cannot be read: %s", path, strerror(errno));
    refused = 1;
  }
  free(line);
  fclose(conf);
  return refused;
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
  char path[PATH_MAX];
  FILE* accounts = systemFile("/etc/passwd", path, sizeof path, 0);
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
  char path[PATH_MAX];
  FILE* accounts = systemFile("/etc/passwd", path, sizeof path, 0);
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

/* The user database's folders of drop-in records, as its documentation lists them. */
static const char* const kUserRecords[] = {"/etc/userdb", "/run/userdb", "/run/host/userdb", "/usr/local/lib/userdb",
                                           "/usr/lib/userdb"};

/* Whether `name` ends in `end`: the length before it into `stem`. */
static int endsWith(const char* name, const char* end, size_t* stem) {
  const size_t length = strlen(name), tail = strlen(end);
  if (length <= tail || strcmp(name + length - tail, end) != 0) return 0;
  *stem = length - tail;
  return 1;
}

/* Whether a number given to `key` anywhere in the record `text` is `value`, or (`value` < 0) is
   not ours or the superuser's, or there is none. The record is not parsed: any occurrence, nested
   ones too, may be the one that counts. */
static int recordNumber(const char* text, const char* key, long long value) {
  const size_t length = strlen(key);
  int seen = 0;
  for (const char* at = text; (at = strstr(at, key)) != NULL; at += length) {
    const char* p = at + length;
    while (isspace((unsigned char)*p)) ++p;
    if (*p++ != ':') continue;
    while (isspace((unsigned char)*p)) ++p;
    if (!isdigit((unsigned char)*p)) continue;
    const unsigned long number = strtoul(p, NULL, 10);
    seen = 1;
    if (value >= 0 ? number == (unsigned long)value : !ourselves((uid_t)number)) return 1;
  }
  return value < 0 && !seen;
}

/* Whether the account record `name` in the user database's folder `records` (at `folder`) gives
   an account not ours the primary group `gid`; a record that cannot be read whole counts as one,
   its reason in `why`. */
static int accountRecordHolds(int records, const char* folder, const char* name, gid_t gid, char* why, size_t size) {
  static char text[65536];
  const int file = openat(records, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0 && errno == ENOENT) return 0; /* a link to nothing: nothing read there either */
  struct stat st;
  size_t have = 0;
  ssize_t got = -1;
  if (file >= 0 && fstat(file, &st) == 0 && S_ISREG(st.st_mode))
    while (have < sizeof text - 1 && (got = read(file, text + have, sizeof text - 1 - have)) > 0) have += (size_t)got;
  if (file >= 0) close(file);
  if (got != 0) {
    snprintf(why, size, "the user database's record %.1024s/%.255s cannot be read whole", folder, name);
    return 1;
  }
  text[have] = '\0';
  return recordNumber(text, "\"gid\"", (long long)gid) && recordNumber(text, "\"uid\"", -1);
}

/* Whether the user database's drop-in records can put an account other than us in the group
   named `group` (numbered `gid`): a membership record ("account:group.membership"), an account
   record whose primary group it is, or a record of the group itself (whose members are not read
   here). The account goes to `other`; a folder or record that cannot be read counts as holding
   one, its reason in `why`. */
static int userRecordsHoldAnother(const char* group, gid_t gid, char* other, size_t otherSize, char* why,
                                  size_t size) {
  char number[32];
  snprintf(number, sizeof number, "%lu", (unsigned long)gid);
  const size_t groupLength = strlen(group), numberLength = strlen(number);
  for (size_t i = 0; i < sizeof kUserRecords / sizeof *kUserRecords; ++i) {
    char path[PATH_MAX];
    snprintf(path, sizeof path, "%s%s", systemRoot(), kUserRecords[i]);
    DIR* records = opendir(path);
    if (!records) {
      if (errno == ENOENT) continue;
      snprintf(why, size, "%.1024s cannot be read: %s", path, strerror(errno));
      return 1;
    }
    int holds = 0, count = 0;
    errno = 0;
    for (struct dirent* entry; !holds && (entry = readdir(records)) != NULL; errno = 0) {
      const char* name = entry->d_name;
      size_t stem = 0;
      if (++count > kMostRecords) {
        snprintf(why, size, "%.1024s holds too many records to read", path);
        holds = 1;
      } else if (endsWith(name, ".membership", &stem)) {
        const char* colon = memchr(name, ':', stem);
        if (!colon || (size_t)(name + stem - colon - 1) != groupLength || strncmp(colon + 1, group, groupLength) != 0)
          continue;
        snprintf(other, otherSize, "%.*s", (int)(colon - name), name);
        uid_t uid = 0;
        /* A name the account file does not know may be anyone's. */
        if (accountNumbered(other, &uid) != 0 || !ourselves(uid))
          holds = 1;
        else
          other[0] = '\0';
      } else if (endsWith(name, ".group", &stem)) {
        if ((stem == groupLength && strncmp(name, group, stem) == 0) ||
            (stem == numberLength && strncmp(name, number, stem) == 0)) {
          snprintf(why, size, "the user database holds a record of it, %.1024s/%.255s", path, name);
          holds = 1;
        }
      } else if (endsWith(name, ".user", &stem) && accountRecordHolds(dirfd(records), path, name, gid, why, size)) {
        if (!why[0]) snprintf(other, otherSize, "%.*s", (int)stem, name);
        holds = 1;
      }
    }
    if (!holds && errno != 0) {
      snprintf(why, size, "%.1024s cannot be read: %s", path, strerror(errno));
      holds = 1;
    }
    closedir(records);
    if (holds) return 1;
  }
  return 0;
}

/* Whether an account other than us and the superuser writes with the group `gid`: one listed by
   name in any entry with that number (a number given to two groups is one group to the system),
   in the user database's records where the system reads them, or one whose primary group it is.
   Its name goes to `other`; databases that cannot be read whole, or that the files (and the user
   database's records) do not hold, count as holding one: `other` left empty, the reason in
   `unknown`. The group's name goes to `group` (its number when it has none). Looked up only for a
   group that may write on the way, which an install made as usual never has. */
static int groupHoldsAnother(gid_t gid, char* group, size_t groupSize, char* other, size_t size, char* unknown,
                             size_t unknownSize) {
  snprintf(group, groupSize, "%lu", (unsigned long)gid);
  other[0] = '\0';
  unknown[0] = '\0';
  int userdb = 0;
  const int filesAlone = nameServices(&userdb, unknown, unknownSize) == 0;
  static char line[65536];
  char* fields[7];
  int n, holds = 0, known = 0;
  char path[PATH_MAX];
  FILE* groups = systemFile("/etc/group", path, sizeof path, 0);
  if (!groups) {
    snprintf(unknown, unknownSize, "%.1024s cannot be read: %s", path, systemFault());
    return 1;
  }
  while (!holds && (n = nextEntry(groups, line, sizeof line, fields, 4)) != 0) {
    if (n < 0) {
      snprintf(unknown, unknownSize, "%.1024s cannot be read whole", path);
      holds = 1;
      break;
    }
    if (n < 4 || (gid_t)strtoul(fields[2], NULL, 10) != gid) continue;
    if (!known) snprintf(group, groupSize, "%s", fields[0]);
    known = 1;
    if (filesAlone && userdb && userRecordsHoldAnother(fields[0], gid, other, size, unknown, unknownSize)) holds = 1;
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
  if (holds || !filesAlone) return 1;
  if (!known) {
    snprintf(unknown, unknownSize, "it has no entry in %.1024s", path);
    return 1;
  }
  FILE* accounts = systemFile("/etc/passwd", path, sizeof path, 0);
  if (!accounts) {
    snprintf(unknown, unknownSize, "%.1024s cannot be read: %s", path, systemFault());
    return 1;
  }
  while ((n = nextEntry(accounts, line, sizeof line, fields, 7)) != 0) {
    if (n < 0) {
      snprintf(unknown, unknownSize, "%.1024s cannot be read whole", path);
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
   but neither rename nor remove ours), unless `namesCount`: a folder searched for names, as the
   libraries' is, is changed by a name added. A group may write when it holds no account but
   ours, as the private group each account gets under a umask of 002 does. */
static int changeableBy(const struct stat* st, int namesCount, char* why, size_t size) {
  char name[256];
  if (!ourselves(st->st_uid)) {
    accountName(st->st_uid, name, sizeof name);
    snprintf(why, size, "can be changed by the account %s, which owns it", name);
    return 1;
  }
  if (S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX) != 0 && !namesCount) return 0;
  if (st->st_mode & S_IWOTH) {
    snprintf(why, size, "can be changed by every account (others may write to it)");
    return 1;
  }
  if ((st->st_mode & S_IWGRP) == 0) return 0;
  char other[256], unknown[2048];
  if (!groupHoldsAnother(st->st_gid, name, sizeof name, other, sizeof other, unknown, sizeof unknown)) return 0;
  if (other[0])
    snprintf(why, size, "can be changed by the group %s, which holds the account %s", name, other);
  else
    snprintf(why, size, "can be changed by the group %s, whose accounts cannot be told here: %s", name, unknown);
  return 1;
}

/* The folders the program proper loads its libraries from (its search path, from its own folder
   `programFolder`), under the same rule as its way: an account that can put a library there runs
   its code in the user's program, a name added there included. One that is not there gives
   nothing to load: its folder above, checked, keeps others from making it. 0, else 1 with the
   line said. */
static int librariesRefused(int programFolder, const char* path) {
  const int programLength = (int)(strrchr(kPlace, '/') ? strrchr(kPlace, '/') - kPlace : 0);
  for (const char* place = kLibraries; *place;) {
    const char* placeEnd = strchr(place, ':');
    if (!placeEnd) placeEnd = place + strlen(place);
    int folder = dup(programFolder);
    if (folder < 0) return refuse("the program proper's library folder cannot be reached");
    for (const char* step = place; folder >= 0 && step < placeEnd;) {
      const char* end = memchr(step, '/', (size_t)(placeEnd - step));
      if (!end) end = placeEnd;
      const size_t size = (size_t)(end - step);
      char name[NAME_MAX + 1];
      if (size > NAME_MAX) return refuse("the program proper's library folder is not one the program can follow");
      memcpy(name, step, size);
      name[size] = '\0';
      step = end < placeEnd ? end + 1 : end;
      if (size == 0 || strcmp(name, ".") == 0) continue;
      const int next = openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
      struct stat st;
      char why[PATH_MAX + 1024];
      why[0] = '\0';
      if (next < 0 && errno == ENOENT) {
        close(folder);
        folder = -1;
        break;
      }
      if (next < 0 || fstat(next, &st) != 0)
        snprintf(why, sizeof why, "cannot be reached: %s", strerror(errno));
      else if (S_ISLNK(st.st_mode))
        snprintf(why, sizeof why, "is a symbolic link");
      else if (!S_ISDIR(st.st_mode))
        snprintf(why, sizeof why, "is not a folder");
      else
        changeableBy(&st, 1, why, sizeof why);
      close(folder);
      folder = next;
      if (why[0]) {
        fprintf(stderr, "trivolan: the program's library folder %s/%.*s/%.*s %s: nothing was started\n", path,
                programLength, kPlace, (int)(end - place), place, why);
        return 1;
      }
    }
    if (folder >= 0) close(folder);
    place = *placeEnd ? placeEnd + 1 : placeEnd;
  }
  return 0;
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
      /* The program proper's folder, held, is where its libraries are found from. */
      const int refused = librariesRefused(folder, path);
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
