/* The user database as the start program's group rule reads it (start_userdb.h): its records,
   JSON read whole as it reads them (escapes too), from its drop-in folders and its running
   services, asked over their sockets within a bound. */
#define _GNU_SOURCE
#include "start_userdb.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "start_system.h"

/* ---- Records of the user database (JSON) ---- */

enum { kJsonString, kJsonNumber, kJsonLiteral, kMostDepth = 64 };

/* Told each value of a record: the key it is given to (an array's values to the array's key;
   empty for a key too long to be one read here), its depth (the top object's keys are at 1), its
   kind and its text (decoded; `cut` when it did not fit or held a zero). */
typedef void (*JsonValue)(void* context, const char* key, int depth, int kind, const char* text, int cut);

struct Json {
  struct Source* source;
  int c;
  JsonValue value;
  void* context;
};

static int jsonBlank(struct Json* j) {
  while (j->c == ' ' || j->c == '\t' || j->c == '\n' || j->c == '\r') j->c = nextByte(j->source);
  return j->c;
}

static int hexDigits(struct Json* j, unsigned long* code) {
  *code = 0;
  for (int i = 0; i < 4; ++i) {
    j->c = nextByte(j->source);
    if (!isxdigit(j->c)) return -1;
    *code = *code * 16 + (unsigned long)(isdigit(j->c) ? j->c - '0' : tolower(j->c) - 'a' + 10);
  }
  return 0;
}

/* A string, its opening quote current, decoded (escapes too, "\u0067" as "g") into `text`: 0, or
   -1 for one that is no JSON string. */
static int jsonString(struct Json* j, char* text, size_t size, int* cut) {
  size_t n = 0;
  *cut = 0;
  for (;;) {
    j->c = nextByte(j->source);
    if (j->c == EOF || j->c < 0x20) return -1;
    if (j->c == '"') break;
    unsigned char bytes[4];
    size_t length = 1;
    bytes[0] = (unsigned char)j->c;
    if (j->c == '\\') {
      j->c = nextByte(j->source);
      const char* plain = strchr("\"\\/bfnrt", j->c);
      unsigned long code = 0;
      if (j->c != EOF && j->c != '\0' && plain) {
        bytes[0] = (unsigned char)"\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
      } else if (j->c == 'u' && hexDigits(j, &code) == 0) {
        if (code >= 0xDC00 && code < 0xE000) return -1;
        if (code >= 0xD800 && code < 0xDC00) {
          unsigned long low = 0;
          if ((j->c = nextByte(j->source)) != '\\' || (j->c = nextByte(j->source)) != 'u' || hexDigits(j, &low) != 0 ||
              low < 0xDC00 || low >= 0xE000)
            return -1;
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code == 0) *cut = 1;
        if (code < 0x80) {
          bytes[0] = (unsigned char)code;
        } else if (code < 0x800) {
          bytes[0] = (unsigned char)(0xC0 | (code >> 6));
          bytes[1] = (unsigned char)(0x80 | (code & 0x3F));
          length = 2;
        } else if (code < 0x10000) {
          bytes[0] = (unsigned char)(0xE0 | (code >> 12));
          bytes[1] = (unsigned char)(0x80 | ((code >> 6) & 0x3F));
          bytes[2] = (unsigned char)(0x80 | (code & 0x3F));
          length = 3;
        } else {
          bytes[0] = (unsigned char)(0xF0 | (code >> 18));
          bytes[1] = (unsigned char)(0x80 | ((code >> 12) & 0x3F));
          bytes[2] = (unsigned char)(0x80 | ((code >> 6) & 0x3F));
          bytes[3] = (unsigned char)(0x80 | (code & 0x3F));
          length = 4;
        }
      } else {
        return -1;
      }
    }
    if (n + length < size) {
      memcpy(text + n, bytes, length);
      n += length;
    } else {
      *cut = 1;
    }
  }
  j->c = nextByte(j->source);
  text[n] = '\0';
  return 0;
}

/* One value, whole (objects and arrays through their members), its first byte current: 0, or -1
   for one that is no JSON value. */
static int jsonValue(struct Json* j, const char* key, int depth) {
  if (depth > kMostDepth) return -1;
  int c = jsonBlank(j);
  if (c == '{' || c == '[') {
    const int object = c == '{';
    j->c = nextByte(j->source);
    if (jsonBlank(j) == (object ? '}' : ']')) {
      j->c = nextByte(j->source);
      return 0;
    }
    for (;;) {
      if (object) {
        char name[64];
        int cut = 0;
        if (jsonBlank(j) != '"' || jsonString(j, name, sizeof name, &cut) != 0 || jsonBlank(j) != ':') return -1;
        if (cut) name[0] = '\0';
        j->c = nextByte(j->source);
        if (jsonValue(j, name, depth + 1) != 0) return -1;
      } else if (jsonValue(j, key, depth + 1) != 0) {
        return -1;
      }
      c = jsonBlank(j);
      j->c = nextByte(j->source);
      if (c == (object ? '}' : ']')) return 0;
      if (c != ',') return -1;
    }
  }
  char text[256];
  int cut = 0, kind;
  size_t n = 0;
  if (c == '"') {
    kind = kJsonString;
    if (jsonString(j, text, sizeof text, &cut) != 0) return -1;
  } else if (c == '-' || isdigit(c)) {
    kind = kJsonNumber;
    for (; c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || isdigit(c); c = j->c = nextByte(j->source))
      n < sizeof text - 1 ? (void)(text[n++] = (char)c) : (void)(cut = 1);
    text[n] = '\0';
  } else {
    kind = kJsonLiteral;
    for (; c != EOF && isalpha(c) && n < 8; c = j->c = nextByte(j->source)) text[n++] = (char)c;
    text[n] = '\0';
    if (strcmp(text, "true") != 0 && strcmp(text, "false") != 0 && strcmp(text, "null") != 0) return -1;
  }
  j->value(j->context, key, depth, kind, text, cut);
  return 0;
}

/* A whole number, as an account's or a group's number is written. */
static int integerValue(int kind, const char* text, int cut, unsigned long* value) {
  if (kind != kJsonNumber || cut || !isdigit((unsigned char)text[0]) || strlen(text) > 10) return 0;
  return numberField(text, value) == 0;
}

/* What an account record tells of the group numbered `gid`, named `group`: whether the account
   is someone else and writes with the group, as its primary group (its "gid", or its "uid" when
   it gives none) or one it is a member of ("memberOf"). Any value, nested ones too, may be the
   one that counts; one of another kind than the system takes counts as holding. */
struct AccountRecord {
  gid_t gid;
  const char* group;
  int depth; /* of the record's own keys */
  int uidSeen, uidOther, uidIsGid, ownGid, gidMatches, memberOf;
  char name[256];
};

static void accountValue(void* context, const char* key, int depth, int kind, const char* text, int cut) {
  struct AccountRecord* a = context;
  unsigned long number = 0;
  const int integer = integerValue(kind, text, cut, &number);
  if (strcmp(key, "uid") == 0) {
    a->uidSeen = 1;
    if (!integer || !ourselves((uid_t)number)) a->uidOther = 1;
    if (integer && number == a->gid) a->uidIsGid = 1;
  } else if (strcmp(key, "gid") == 0 && !(kind == kJsonLiteral && strcmp(text, "null") == 0)) {
    if (integer && depth == a->depth) a->ownGid = 1;
    if (!integer || number == a->gid) a->gidMatches = 1;
  } else if (strcmp(key, "memberOf") == 0) {
    if (kind != kJsonString || cut || strcmp(text, a->group) == 0) a->memberOf = 1;
  } else if (strcmp(key, "userName") == 0 && depth == a->depth && kind == kJsonString && !cut) {
    snprintf(a->name, sizeof a->name, "%s", text);
  }
}

static int accountHolds(const struct AccountRecord* a) {
  return (a->uidOther || !a->uidSeen) && (a->gidMatches || (a->uidIsGid && !a->ownGid) || a->memberOf);
}

/* What a group record tells of the group numbered `gid`, named `group`: whether it is that group
   (its name) or gives that number to another ("gid"), and the first member not ours. */
struct GroupRecord {
  gid_t gid;
  const char* group;
  int depth;
  int named, numbered;
  char name[256], other[256];
};

static void groupValue(void* context, const char* key, int depth, int kind, const char* text, int cut) {
  struct GroupRecord* g = context;
  unsigned long number = 0;
  if (strcmp(key, "groupName") == 0 && depth == g->depth) {
    if (kind != kJsonString || cut || strcmp(text, g->group) == 0) g->named = 1;
    if (kind == kJsonString && !cut) snprintf(g->name, sizeof g->name, "%s", text);
  } else if (strcmp(key, "gid") == 0) {
    if (!integerValue(kind, text, cut, &number) || number == g->gid) g->numbered = 1;
  } else if (strcmp(key, "members") == 0 && !g->other[0]) {
    if (kind != kJsonString || cut || !ourName(text)) snprintf(g->other, sizeof g->other, "%s", cut ? "?" : text);
  }
}

/* Reads the record in `fd` (a drop-in file, closed here) whole: 0, or -1 for one that is no
   record the user database takes or that cannot be read whole, its reason in `fault`. */
static int readRecord(int fd, JsonValue value, void* context, const char** fault) {
  FILE* file = fdopen(fd, "r");
  if (!file) {
    close(fd);
    *fault = strerror(errno);
    return -1;
  }
  struct Source source = {.file = file};
  struct Json j = {&source, nextByte(&source), value, context};
  int read = jsonValue(&j, "", 0) == 0 && jsonBlank(&j) == EOF && !source.error ? 0 : -1;
  if (read != 0) *fault = source.error ? systemFault(source.error) : "it is not a record the user database reads";
  fclose(file);
  return read;
}

/* ---- The user database's drop-in records ---- */

/* Its folders of drop-in records, as its documentation lists them. */
static const char* const kUserRecords[] = {"/etc/userdb", "/run/userdb", "/run/host/userdb", "/usr/local/lib/userdb",
                                           "/usr/lib/userdb"};

/* Whether `name` ends in `end`: the length before it into `stem`. */
static int endsWith(const char* name, const char* end, size_t* stem) {
  const size_t length = strlen(name), tail = strlen(end);
  if (length <= tail || strcmp(name + length - tail, end) != 0) return 0;
  *stem = length - tail;
  return 1;
}

/* The record `name` of the folder `records` opened to be read: its descriptor; -1 when there is
   none to read, as the user database takes them (a name leading nowhere; one masked, a link to
   /dev/null or an empty file; one that is no regular file, which it does not list); -2 when it
   cannot be opened, the reason in `fault`. */
static int openRecord(int records, const char* name, const char** fault) {
  const int fd = openat(records, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *fault = strerror(errno);
    return errno == ENOENT ? -1 : -2;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    close(fd);
    return -1;
  }
  return fd;
}

/* Whether the drop-in records can put an account other than us in the group `group` (numbered
   `gid`): a membership record ("account:group.membership"), an account record whose primary
   group it is or that names it among its groups, a record of the group that lists such an
   account, or one of another group given its number. The account goes to `other`; a folder or
   record that cannot be read counts as holding one, its reason in `why`. */
int userRecordsHoldAnother(const char* group, gid_t gid, char* other, size_t otherSize, char* why,
                                  size_t size) {
  const size_t groupLength = strlen(group);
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
      const char* fault = NULL;
      size_t stem = 0;
      if (++count > kMostRecords) {
        snprintf(why, size, "%.1024s holds too many records to read", path);
        holds = 1;
      } else if (endsWith(name, ".membership", &stem)) {
        const char* colon = memchr(name, ':', stem);
        if (!colon || (size_t)(name + stem - colon - 1) != groupLength || strncmp(colon + 1, group, groupLength) != 0)
          continue;
        snprintf(other, otherSize, "%.*s", (int)(colon - name), name);
        if (ourName(other))
          other[0] = '\0';
        else
          holds = 1;
      } else if (endsWith(name, ".user", &stem) || endsWith(name, ".group", &stem)) {
        const int user = endsWith(name, ".user", &stem);
        const int fd = openRecord(dirfd(records), name, &fault);
        if (fd == -1) continue;
        struct AccountRecord account = {.gid = gid, .group = group, .depth = 1};
        struct GroupRecord record = {.gid = gid, .group = group, .depth = 1};
        if (fd < 0 || readRecord(fd, user ? accountValue : groupValue, user ? (void*)&account : (void*)&record,
                                 &fault) != 0) {
          snprintf(why, size, "the user database's record %.1024s/%.255s cannot be read: %s", path, name, fault);
          holds = 1;
        } else if (user && accountHolds(&account)) {
          snprintf(other, otherSize, "%.*s", (int)stem, name);
          holds = 1;
        } else if (!user && record.numbered && !record.named) {
          snprintf(why, size, "the user database gives its number to another group, %.1024s/%.255s", path, name);
          holds = 1;
        } else if (!user && (record.named || record.numbered) && record.other[0]) {
          snprintf(other, otherSize, "%s", record.other);
          holds = 1;
        }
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

/* ---- The user database's running services ---- */

/* `text` written as a JSON string into `out`. */
static void jsonQuoted(const char* text, char* out, size_t size) {
  size_t n = 0;
  out[n++] = '"';
  for (const unsigned char* at = (const unsigned char*)text; *at && n + 8 < size; ++at)
    n += (size_t)(*at == '"' || *at == '\\' ? snprintf(out + n, size - n, "\\%c", *at)
                  : *at < 0x20          ? snprintf(out + n, size - n, "\\u%04x", *at)
                                        : snprintf(out + n, size - n, "%c", *at));
  snprintf(out + n, size - n, "\"");
}

/* An answer of a service: its error, whether more come, the rest for the record's reader. */
struct Reply {
  JsonValue inner;
  void* context;
  int continues;
  char error[128];
};

static void replyValue(void* context, const char* key, int depth, int kind, const char* text, int cut) {
  struct Reply* r = context;
  if (depth == 1 && strcmp(key, "error") == 0)
    snprintf(r->error, sizeof r->error, "%s", kind == kJsonString ? text : "?");
  else if (depth == 1 && strcmp(key, "continues") == 0)
    r->continues = kind == kJsonLiteral && strcmp(text, "true") == 0;
  else
    r->inner(r->context, key, depth, kind, text, cut);
}

/* What is asked of every service, and what its answers tell. */
enum Question { kGroupByNumber, kMembers, kAccounts };

struct Asking {
  gid_t gid;
  char* group; /* its name: taken from a service's record of it when the group file has none */
  size_t groupSize;
  int known;
  char* other;
  size_t otherSize;
  struct AccountRecord account;
  struct GroupRecord record;
  char member[256];
};

static void askingValue(void* context, const char* key, int depth, int kind, const char* text, int cut) {
  struct Asking* a = context;
  accountValue(&a->account, key, depth, kind, text, cut);
  groupValue(&a->record, key, depth, kind, text, cut);
  if (strcmp(key, "userName") == 0 && depth == 2 && !a->member[0])
    snprintf(a->member, sizeof a->member, "%s", kind == kJsonString && !cut ? text : "?");
}

/* Asks the service at `path` (named `service`) the question, within `deadline`: 0 when its answers
   put no account but ours in the group, else 1 with the account in `other` or the reason in `why`. */
static int askService(const char* path, const char* service, enum Question question, struct Asking* a,
                      const struct timespec* deadline, char* why, size_t size) {
  char quotedService[NAME_MAX * 6 + 8], quotedGroup[1024], request[2048];
  jsonQuoted(service, quotedService, sizeof quotedService);
  jsonQuoted(a->group, quotedGroup, sizeof quotedGroup);
  const int length =
      question == kGroupByNumber
          ? snprintf(request, sizeof request,
                     "{\"method\":\"io.systemd.UserDatabase.GetGroupRecord\",\"parameters\":{\"gid\":%lu,\"service\":%s}}",
                     (unsigned long)a->gid, quotedService)
      : question == kMembers
          ? snprintf(request, sizeof request,
                     "{\"method\":\"io.systemd.UserDatabase.GetMemberships\",\"parameters\":{\"groupName\":%s,"
                     "\"service\":%s},\"more\":true}",
                     quotedGroup, quotedService)
          : snprintf(request, sizeof request,
                     "{\"method\":\"io.systemd.UserDatabase.GetUserRecord\",\"parameters\":{\"service\":%s},\"more\":true}",
                     quotedService);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  struct sockaddr_un address = {.sun_family = AF_UNIX};
  if (fd < 0 || strlen(path) >= sizeof address.sun_path || length < 0 || (size_t)length + 1 >= sizeof request) {
    snprintf(why, size, "the user database's service %.1024s cannot be asked", path);
    if (fd >= 0) close(fd);
    return 1;
  }
  memcpy(address.sun_path, path, strlen(path) + 1);
  int holds = 0;
  if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
    /* A socket nothing listens on any more serves nothing. */
    if (errno == ECONNREFUSED || errno == ENOENT) {
      close(fd);
      return 0;
    }
    if ((errno != EAGAIN && errno != EINPROGRESS) || waitFor(fd, POLLOUT, deadline) != 0) holds = 1;
  }
  for (size_t sent = 0; !holds && sent < (size_t)length + 1;) {
    const ssize_t put = send(fd, request + sent, (size_t)length + 1 - sent, MSG_NOSIGNAL);
    if (put > 0)
      sent += (size_t)put;
    else if (put < 0 && errno != EINTR && (errno != EAGAIN || waitFor(fd, POLLOUT, deadline) != 0))
      holds = 1;
  }
  if (holds) {
    snprintf(why, size, "the user database's service %.1024s cannot be asked: %s", path, strerror(errno));
    close(fd);
    return 1;
  }
  struct Source source = {.socket = fd, .deadline = *deadline};
  for (int more = 1; more && !holds;) {
    memset(&a->account, 0, sizeof a->account);
    memset(&a->record, 0, sizeof a->record);
    a->account = (struct AccountRecord){.gid = a->gid, .group = a->group, .depth = 3};
    a->record = (struct GroupRecord){.gid = a->gid, .group = a->group, .depth = 3};
    a->member[0] = '\0';
    struct Reply reply = {.inner = askingValue, .context = a};
    struct Json j = {&source, nextByte(&source), replyValue, &reply};
    if (jsonValue(&j, "", 0) != 0 || jsonBlank(&j) != '\0') {
      snprintf(why, size, "the user database's service %.1024s did not answer in time or as it should%s%s", path,
               source.error ? ": " : "", source.error ? systemFault(source.error) : "");
      holds = 1;
      break;
    }
    more = reply.continues;
    if (strcmp(reply.error, "io.systemd.UserDatabase.NoRecordFound") == 0) break;
    if (reply.error[0]) {
      snprintf(why, size, "the user database's service %.1024s answered %.128s", path, reply.error);
      holds = 1;
    } else if (question == kGroupByNumber) {
      if (!a->known && a->record.name[0]) {
        snprintf(a->group, a->groupSize, "%s", a->record.name);
        a->known = 1;
      } else if (!a->record.named) {
        snprintf(why, size, "the user database's service %.1024s gives its number to another group", path);
        holds = 1;
      }
      if (!holds && a->record.other[0]) {
        snprintf(a->other, a->otherSize, "%s", a->record.other);
        holds = 1;
      }
    } else if (question == kMembers) {
      if (!ourName(a->member)) {
        snprintf(a->other, a->otherSize, "%s", a->member);
        holds = 1;
      }
    } else if (accountHolds(&a->account)) {
      snprintf(a->other, a->otherSize, "%s", a->account.name[0] ? a->account.name : "?");
      holds = 1;
    }
  }
  close(fd);
  return holds;
}

/* Whether the user database's running services (the sockets of its folder, but the one that
   joins the others) can put an account other than us in the group, asked within a bound. */
static int servicesAsked(struct Asking* a, char* why, size_t size) {
  char folder[PATH_MAX];
  snprintf(folder, sizeof folder, "%s/run/systemd/userdb", systemRoot());
  DIR* services = opendir(folder);
  if (!services) {
    if (errno == ENOENT) return 0;
    snprintf(why, size, "%.1024s cannot be read: %s", folder, strerror(errno));
    return 1;
  }
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += kServiceMilliseconds / 1000;
  int holds = 0, count = 0;
  errno = 0;
  for (struct dirent* entry; !holds && (entry = readdir(services)) != NULL; errno = 0) {
    struct stat st;
    if (entry->d_name[0] == '.' || strcmp(entry->d_name, "io.systemd.Multiplexer") == 0 ||
        fstatat(dirfd(services), entry->d_name, &st, 0) != 0 || !S_ISSOCK(st.st_mode))
      continue;
    if (++count > kMostRecords) {
      snprintf(why, size, "%.1024s holds too many services to ask", folder);
      holds = 1;
      break;
    }
    char path[PATH_MAX];
    snprintf(path, sizeof path, "%.3000s/%.255s", folder, entry->d_name);
    for (int question = kGroupByNumber; !holds && question <= kAccounts; ++question)
      holds = askService(path, entry->d_name, (enum Question)question, a, &deadline, why, size);
  }
  if (!holds && errno != 0) {
    snprintf(why, size, "%.1024s cannot be read: %s", folder, strerror(errno));
    holds = 1;
  }
  closedir(services);
  return holds;
}

int servicesHoldAnother(gid_t gid, char* group, size_t groupSize, int* known, char* other, size_t otherSize, char* why,
                        size_t size) {
  struct Asking asking = {.gid = gid, .group = group, .groupSize = groupSize, .known = *known, .other = other,
                          .otherSize = otherSize};
  const int holds = servicesAsked(&asking, why, size);
  *known = asking.known;
  return holds;
}

