/* Who can change a file or folder, for the start program (start.c): the account that owns it,
   everyone, or the accounts of a group that may write it. The account and group databases are
   read from their files, and the user database from its records and its running services: this
   program is linked whole, and the system's name services cannot be loaded into such a program.
   Everything is read as the C library and the user database read it, within a bound; what cannot
   be told within it counts as holding another account, so that a doubt refuses a start and never
   lets another account's code in. */
#define _GNU_SOURCE
#include "start_groups.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "start_system.h"
#include "start_userdb.h"

/* ---- The name-service configuration ---- */

/* Reads the system's name-service configuration as the C library does: blanks before a line's
   database name, which ends at a blank or a colon, then blanks and colons, then its sources, each
   ended by a blank or an action list in brackets. A line names no database when its first word
   is none ("#" starts a comment that way: further on a line it is a source's name like any
   other). 0 when accounts, groups and memberships come from the files alone (`userdb` set when
   the user database is among the sources beside them), else 1 with the reason in `why`. */
static int nameServices(int* userdb, char* why, size_t size) {
  char path[PATH_MAX];
  FILE* conf = systemFile("/etc/nsswitch.conf", path, sizeof path);
  if (!conf) {
    if (errno == ENOENT) return 0; /* the C library's default: the files */
    snprintf(why, size, "%.1024s cannot be read: %s", path, systemFault(errno));
    return 1;
  }
  struct Source source = {.file = conf};
  int refused = 0;
  int c = nextByte(&source);
  while (!refused && c != EOF) {
    while (c != '\n' && isspace(c)) c = nextByte(&source);
    char name[16];
    size_t length = 0;
    for (; c != EOF && !isspace(c) && c != ':'; c = nextByte(&source))
      length = length < sizeof name - 1 ? (name[length] = (char)c, length + 1) : sizeof name; /* past: none */
    const char* what = NULL;
    if (length > 0 && length < sizeof name && c != EOF) {
      name[length] = '\0';
      what = strcmp(name, "passwd") == 0       ? "accounts"
             : strcmp(name, "group") == 0      ? "groups"
             : strcmp(name, "initgroups") == 0 ? "group memberships" /* else from the group database */
                                               : NULL;
    }
    if (!what) {
      while (c != '\n' && c != EOF) c = nextByte(&source);
      c = nextByte(&source);
      continue;
    }
    while (c != '\n' && c != EOF && (isspace(c) || c == ':')) c = nextByte(&source);
    int afterSource = 0;
    while (!refused && c != '\n' && c != EOF) {
      if (isspace(c)) {
        c = nextByte(&source);
      } else if (c == '[') {
        while (c != ']' && c != '\n' && c != EOF) c = nextByte(&source);
        if (!afterSource || c != ']') {
          snprintf(why, size, "%.1024s has a %s line that cannot be read", path, name);
          refused = 1;
        }
        c = nextByte(&source);
        afterSource = 0;
      } else {
        char word[64];
        length = 0;
        for (; c != EOF && !isspace(c) && c != '['; c = nextByte(&source))
          if (length < sizeof word - 1) word[length++] = (char)c;
        word[length] = '\0';
        if (strcmp(word, "systemd") == 0) {
          *userdb = 1;
        } else if (strcmp(word, "files") != 0 && strcmp(word, "compat") != 0) {
          snprintf(why, size, "the system takes %s also from \"%s\" (%.1024s)", what, word, path);
          refused = 1;
        }
        afterSource = 1;
      }
    }
    c = nextByte(&source);
  }
  if (!refused && source.error) {
    snprintf(why, size, "%.1024s cannot be read: %s", path, systemFault(source.error));
    refused = 1;
  }
  fclose(conf);
  return refused;
}


/* ---- The rule ---- */

/* Whether an account other than us and the superuser writes with the group `gid`: one listed by
   name in any entry with that number (a number given to two groups is one group to the system),
   one whose primary group it is, and where the system reads the user database, one its records
   or services put there. Its name goes to `other`; databases that cannot be read whole, or that
   the files and the user database do not hold, count as holding one: `other` left empty, the
   reason in `unknown`. The group's name goes to `group` (its number when it has none). Looked up
   only for a group that may write on the way, which an install made as usual never has. */
static int groupHoldsAnother(gid_t gid, char* group, size_t groupSize, char* other, size_t size, char* unknown,
                             size_t unknownSize) {
  snprintf(group, groupSize, "%lu", (unsigned long)gid);
  other[0] = '\0';
  unknown[0] = '\0';
  int userdb = 0;
  /* The group file is read all the same, for the group's name in the line. */
  const int filesAlone = nameServices(&userdb, unknown, unknownSize) == 0;
  struct Database db;
  char* fields[7];
  unsigned long number;
  int n, holds = 0, known = 0;
  if (openDatabase(&db, "/etc/group") != 0) {
    snprintf(unknown, unknownSize, "%.1024s cannot be read: %s", db.path, systemFault(db.error));
    closeDatabase(&db);
    return 1;
  }
  while (!holds && (n = nextEntry(&db, fields, 4)) != 0) {
    if (n < 0) {
      snprintf(unknown, unknownSize, "%.1024s cannot be read whole: %s", db.path, databaseFault(&db));
      holds = 1;
      break;
    }
    /* A line of three fields is a group with no members listed. */
    if (n < 3 || numberField(fields[2], &number) != 0 || (gid_t)number != gid) continue;
    if (!known) snprintf(group, groupSize, "%s", fields[0]);
    known = 1;
    if (filesAlone && userdb && userRecordsHoldAnother(fields[0], gid, other, size, unknown, unknownSize)) holds = 1;
    for (char* member = n > 3 ? strtok(fields[3], ",") : NULL; member && !holds; member = strtok(NULL, ",")) {
      while (isspace((unsigned char)*member)) ++member;
      if (*member && !ourName(member)) {
        snprintf(other, size, "%s", member);
        holds = 1;
      }
    }
  }
  closeDatabase(&db);
  if (holds || !filesAlone) return 1;
  if (userdb) {
    /* The records of a group the group file does not hold are read by its number alone. */
    if (!known && userRecordsHoldAnother(group, gid, other, size, unknown, unknownSize)) return 1;
    const int knownToFiles = known;
    if (servicesHoldAnother(gid, group, groupSize, &known, other, size, unknown, unknownSize)) return 1;
    /* A group a service named: its drop-in memberships by that name too. */
    if (!knownToFiles && known && userRecordsHoldAnother(group, gid, other, size, unknown, unknownSize)) return 1;
  }
  if (!known) {
    snprintf(unknown, unknownSize, "it has no entry in %s/etc/group%s", systemRoot(),
             userdb ? " nor in the user database" : "");
    return 1;
  }
  if (openDatabase(&db, "/etc/passwd") != 0) {
    snprintf(unknown, unknownSize, "%.1024s cannot be read: %s", db.path, systemFault(db.error));
    closeDatabase(&db);
    return 1;
  }
  while ((n = nextEntry(&db, fields, 7)) != 0) {
    unsigned long uid = 0;
    if (n < 0) {
      snprintf(unknown, unknownSize, "%.1024s cannot be read whole: %s", db.path, databaseFault(&db));
      holds = 1;
      break;
    }
    if (n >= 4 && numberField(fields[2], &uid) == 0 && numberField(fields[3], &number) == 0 &&
        (gid_t)number == gid && !ourselves((uid_t)uid)) {
      snprintf(other, size, "%s", fields[0]);
      holds = 1;
      break;
    }
  }
  closeDatabase(&db);
  return holds;
}

int changeableBy(const struct stat* st, int namesCount, char* why, size_t size) {
  char name[256];
  if (!ourselves(st->st_uid)) {
    accountName(st->st_uid, name, sizeof name);
    snprintf(why, size, "can be changed by the account %s, which owns it", name);
    return 1;
  }
  /* Others can add names to a sticky folder, but neither rename nor remove ours. */
  if (S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX) != 0 && !namesCount) return 0;
  if (st->st_mode & S_IWOTH) {
    snprintf(why, size, "can be changed by every account (others may write to it)");
    return 1;
  }
  /* A group may write when it holds no account but ours, as the private group each account gets
     under a umask of 002 does. */
  if ((st->st_mode & S_IWGRP) == 0) return 0;
  char other[256], unknown[2048];
  if (!groupHoldsAnother(st->st_gid, name, sizeof name, other, sizeof other, unknown, sizeof unknown)) return 0;
  if (other[0])
    snprintf(why, size, "can be changed by the group %s, which holds the account %s (\"chmod g-w\" on it makes it safe)",
             name, other);
  else
    snprintf(why, size,
             "can be changed by the group %s, whose accounts cannot be told here: %s (\"chmod g-w\" on it makes it "
             "safe)",
             name, unknown);
  return 1;
}

