#pragma once

#include <functional>

namespace fnd {

// Moves the entry `from` (in folder fromDir) onto `to` (in folder toDir), never over a name that
// is taken: in one step where the file system can (a rename that refuses to replace); else
// through a second link; else, on a file system with neither (NFS, SMB, many FUSE file systems),
// by claiming the name first with an empty file of its own and renaming over that claim while it
// is still the one made here. False with errno otherwise: EEXIST when the name is taken; `from`
// then stays where it is and nothing at `to` is touched. Not for folders, which have no second
// link nor claim: their callers check the name under a lock of their own.
bool placeWithoutReplacing(int fromDir, const char* from, int toDir, const char* to);

// For tests: stand-ins for the file system's rename that refuses to replace and for its hard
// link, in the system calls' shape (0, or -1 with errno set), so that a file system that has
// neither (EINVAL, EPERM) can be played. Empty members: the system's own calls.
struct NoReplaceCalls {
  std::function<int(int fromDir, const char* from, int toDir, const char* to, unsigned flags)> renameat2;
  std::function<int(int fromDir, const char* from, int toDir, const char* to, int flags)> linkat;
};
void setNoReplaceCalls(NoReplaceCalls calls);

}  // namespace fnd
