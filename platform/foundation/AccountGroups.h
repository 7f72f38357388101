#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fnd {

// Who is in a group, as the account databases say (through the system's name services, so
// accounts from a directory count as local ones do).
class AccountGroups {
 public:
  // Whether the group `gid` holds this user and no other account but the superuser: no entry
  // with that number in the group database (every one, when the number is given twice) lists
  // another account, and none has it as its primary group in the account database. A folder that only such a group may write to is the user's alone,
  // as the private group each account gets under a umask of 002 is. False for a group that
  // cannot be read, and for one with no member at all (the group of a setgid program, which
  // whoever runs that program writes with).
  static bool onlyUserIn(gid_t gid);
  // Whether a folder with these rights and this group lets an account other than the user (and
  // the superuser) write in it: others may write, or its group may and holds another account.
  // The owner and the sticky bit are the caller's to weigh. The group is looked up only when its
  // right to write matters.
  static bool othersMayWrite(mode_t mode, gid_t gid) { return (mode & 002) != 0 || ((mode & 020) != 0 && !onlyUserIn(gid)); }
  // Whether an account other than the user (and the superuser) can rename or replace entries in
  // the folder `st` describes: its owner is another account, or, without the sticky bit, others
  // may write in it (othersMayWrite).
  static bool othersMayRenameIn(const struct stat& st) {
    return (st.st_uid != ::geteuid() && st.st_uid != 0) || ((st.st_mode & S_ISVTX) == 0 && othersMayWrite(st.st_mode, st.st_gid));
  }
};

}  // namespace fnd
