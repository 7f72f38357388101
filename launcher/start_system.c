/* The system's files as the start program's group rule reads them (start_system.h). */
#define _GNU_SOURCE
#include "start_system.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int ourselves(uid_t uid) { return uid == 0 || uid == geteuid(); }

/* Where the system's own files are read from: its root, but for a test's copy of this program,
   which reads them under the folder its variable names (no build tree's path is compiled in). */
#ifdef TRIVOLAN_SYSTEM_FILES_VARIABLE
const char* systemRoot(void) {
  const char* named = getenv(TRIVOLAN_SYSTEM_FILES_VARIABLE);
  return named && named[0] == '/' ? named : "/nonexistent";
}
#else
const char* systemRoot(void) { return ""; }
#endif


/* The system's file `name` opened to be read, its path into `path`; NULL with errno set when it
   cannot be, NOT_REGULAR for one that is no regular file. Never waits: a pipe in its place is
   not opened for a writer to come. */
FILE* systemFile(const char* name, char* path, size_t size) {
  snprintf(path, size, "%s%s", systemRoot(), name);
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat st;
  FILE* file = NULL;
  if (fstat(fd, &st) == 0) {
    if (!S_ISREG(st.st_mode))
      errno = NOT_REGULAR;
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

/* Why a system file could not be opened or read, in words. */
const char* systemFault(int error) {
  return error == NOT_REGULAR ? "it is not a regular file" : error == EFBIG ? "it is too long to read whole"
                                                                              : strerror(error);
}


static int remainingMilliseconds(const struct timespec* deadline) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left = (deadline->tv_sec - now.tv_sec) * 1000LL + (deadline->tv_nsec - now.tv_nsec) / 1000000;
  return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : (int)left;
}

/* Waits until the socket `fd` is ready for `events` or the deadline: 0, else -1 with errno. */
int waitFor(int fd, short events, const struct timespec* deadline) {
  for (;;) {
    struct pollfd p = {fd, events, 0};
    const int left = remainingMilliseconds(deadline);
    const int ready = left > 0 ? poll(&p, 1, left) : 0;
    if (ready > 0) return 0;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    if (errno != EINTR) return -1;
  }
}

int nextByte(struct Source* s) {
  if (s->error) return EOF;
  if (s->total >= kMostRead) {
    s->error = EFBIG;
    return EOF;
  }
  int c;
  if (s->file) {
    c = getc(s->file);
    if (c == EOF && ferror(s->file)) s->error = errno ? errno : EIO;
  } else {
    if (s->at == s->have) {
      ssize_t got;
      while ((got = read(s->socket, s->buffer, sizeof s->buffer)) < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN || waitFor(s->socket, POLLIN, &s->deadline) != 0) {
          s->error = errno;
          return EOF;
        }
      }
      if (got == 0) return EOF;
      s->at = 0;
      s->have = (size_t)got;
    }
    c = s->buffer[s->at++];
  }
  if (c != EOF) ++s->total;
  return c;
}

/* ---- The account and group files ---- */


int openDatabase(struct Database* db, const char* name) {
  memset(db, 0, sizeof *db);
  db->file = systemFile(name, db->path, sizeof db->path);
  if (!db->file) db->error = errno;
  return db->file ? 0 : -1;
}

void closeDatabase(struct Database* db) {
  if (db->file) fclose(db->file);
  free(db->line);
}

/* The next entry as the C library's files source reads it: blanks before it passed over, and
   lines that are empty or a comment; its fields split at ':' into `fields` (at most `count`, the
   last keeping the rest). The number of fields, 0 at the end, -1 when the file cannot be read
   whole (the reason in `error`) or brings entries from elsewhere (the old "+" and "-" lines). */
int nextEntry(struct Database* db, char** fields, int count) {
  for (;;) {
    const ssize_t got = getline(&db->line, &db->capacity, db->file);
    if (got < 0) {
      if (ferror(db->file)) db->error = errno ? errno : EIO;
      return db->error ? -1 : 0;
    }
    db->total += (size_t)got;
    if (db->total > kMostRead) {
      db->error = EFBIG;
      return -1;
    }
    char* line = db->line;
    while (isspace((unsigned char)*line)) ++line;
    if (*line == '+' || *line == '-') {
      db->error = EINVAL;
      return -1;
    }
    if (*line == '\0' || *line == '#') continue;
    line[strcspn(line, "\n")] = '\0';
    int n = 0;
    for (char* at = line; n < count;) {
      fields[n++] = at;
      char* colon = n < count ? strchr(at, ':') : NULL;
      if (!colon) break;
      *colon = '\0';
      at = colon + 1;
    }
    return n;
  }
}

const char* databaseFault(const struct Database* db) {
  return db->error == EINVAL ? "it brings entries from elsewhere (\"+\" or \"-\")" : systemFault(db->error);
}

/* A number field as the C library reads it (a line whose field is none is passed over): 0 with
   the number in `value`, else -1. */
int numberField(const char* text, unsigned long* value) {
  char* end = NULL;
  *value = strtoul(text, &end, 10);
  return end == text || *end != '\0' ? -1 : 0;
}

/* The number of the account named `name` in the account file: 0 with it in `uid`, else -1 (no
   such account, or the file cannot be read whole). */
int accountNumbered(const char* name, uid_t* uid) {
  struct Database db;
  int found = -1, n;
  char* fields[7];
  unsigned long number;
  if (openDatabase(&db, "/etc/passwd") == 0)
    while (found != 0 && (n = nextEntry(&db, fields, 7)) > 0)
      if (n >= 4 && strcmp(fields[0], name) == 0 && numberField(fields[2], &number) == 0) {
        *uid = (uid_t)number;
        found = 0;
      }
  closeDatabase(&db);
  return found;
}

/* Whether the account named `name` is known to be us or the superuser: a name the account file
   does not know may be anyone's. */
int ourName(const char* name) {
  uid_t uid = 0;
  return accountNumbered(name, &uid) == 0 && ourselves(uid);
}

/* The name of the account numbered `uid` from the account file, or its number; into `name`. */
void accountName(uid_t uid, char* name, size_t size) {
  snprintf(name, size, "%lu", (unsigned long)uid);
  struct Database db;
  char* fields[7];
  unsigned long number;
  int n;
  if (openDatabase(&db, "/etc/passwd") == 0)
    while ((n = nextEntry(&db, fields, 7)) > 0)
      if (n >= 4 && numberField(fields[2], &number) == 0 && (uid_t)number == uid) {
        snprintf(name, size, "%s", fields[0]);
        break;
      }
  closeDatabase(&db);
}

