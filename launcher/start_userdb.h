/* The user database's records and running services, for the start program's group rule. */
#pragma once
#include <stddef.h>
#include <sys/types.h>

/* Whether the drop-in records can put an account other than us in the group `group` (numbered
   `gid`): the account into `other`, or a record that cannot be read counted as one, its reason in
   `why`. */
int userRecordsHoldAnother(const char* group, gid_t gid, char* other, size_t otherSize, char* why, size_t size);

/* Whether the running services can: asked within a bound, one that does not answer whole in it
   counted as one. A group `known` to none of the files takes its name into `group` from a
   service that has a record of it (`known` set then). */
int servicesHoldAnother(gid_t gid, char* group, size_t groupSize, int* known, char* other, size_t otherSize, char* why,
                        size_t size);
