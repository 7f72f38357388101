/* What the start program's group rule reads of the system (start_system.c, start_groups.c,
   start_userdb.c): its files, within a bound, and the accounts they name. */
#pragma once
#include <limits.h>
#include <stdio.h>
#include <sys/types.h>
#include <time.h>

#include "start_groups.h"

/* The most read of one file, record or service's answer, and the most records of a folder: past
   them, what they hold cannot be told. The time the user database's services are given, in all. */
enum { kMostRead = 1 << 24, kMostRecords = 1 << 16, kServiceMilliseconds = 3000 };

/* An error no opening gives, standing for a file that is no regular file. */
#define NOT_REGULAR EMEDIUMTYPE

/* Where the system's own files are read from: its root, or a test's folder. */
const char* systemRoot(void);

/* The system's file `name` opened to be read, its path into `path`; NULL with errno set when it
   cannot be, NOT_REGULAR for one that is no regular file. Never waits for a pipe's writer. */
FILE* systemFile(const char* name, char* path, size_t size);

/* Why a system file could not be opened or read, in words. */
const char* systemFault(int error);

/* Bytes one at a time from a file, or from a service's socket until a deadline, within kMostRead. */
struct Source {
  FILE* file;
  int socket;
  struct timespec deadline;
  unsigned char buffer[4096];
  size_t at, have, total;
  int error; /* 0 while all is read; ETIMEDOUT, EFBIG past the bound, or the read's own */
};

/* The next byte, or EOF at the end or on a fault (then in `error`). */
int nextByte(struct Source* s);

/* Waits until the socket `fd` is ready for `events` or the deadline: 0, else -1 with errno. */
int waitFor(int fd, short events, const struct timespec* deadline);

/* A database file read entry by entry within kMostRead. */
struct Database {
  FILE* file;
  char path[PATH_MAX];
  char* line;
  size_t capacity, total;
  int error;
};

int openDatabase(struct Database* db, const char* name);
void closeDatabase(struct Database* db);
/* The next entry's fields (at most `count`): their number, 0 at the end, -1 when it cannot be
   read whole (the reason from databaseFault). */
int nextEntry(struct Database* db, char** fields, int count);
const char* databaseFault(const struct Database* db);

/* A number field as the C library reads it: 0 with the number in `value`, else -1. */
int numberField(const char* text, unsigned long* value);

/* Whether the account named `name` is known to be us or the superuser. */
int ourName(const char* name);

/* The name of the account numbered `uid`, or its number; into `name`. */
void accountName(uid_t uid, char* name, size_t size);
