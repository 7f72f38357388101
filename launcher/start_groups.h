/* The start program's rule for who can change a file or folder (start.c): the account that owns
   it, everyone, or the accounts of its group, read from the system's account and group databases
   as the C library reads them. */
#pragma once
#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

/* Whether the account `uid` is the one running or the superuser. */
int ourselves(uid_t uid);

/* Why another account can change the folder or file `st` describes, in words for the line (into
   `why`); false when none can. `namesCount`: a folder searched for names, where a name added is
   a change, so that a sticky folder others may write in is theirs too. */
int changeableBy(const struct stat* st, int namesCount, char* why, size_t size);
