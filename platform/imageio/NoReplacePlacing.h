#pragma once

#include <functional>
#include <string>

#include "imageio/FreeNames.h"

namespace imageio {

// Moves the entry `from` (in folder fromDir) onto `to` (in folder toDir), never over a name that
// is taken: in one step where the file system can (a rename that refuses to replace); else
// through a second link; else, on a file system with neither (NFS, SMB, many FUSE file systems),
// by claiming the name first with an empty file of its own and renaming over that claim while it
// is still the one made here. False with errno otherwise: EEXIST when the name is taken; `from`
// then stays where it is and nothing at `to` is touched.
bool placeWithoutReplacing(int fromDir, const char* from, int toDir, const char* to);

// Puts the whole new file `fromName` (in the folder held by dirFd, whose path `to` names) on `to`
// by placeWithoutReplacing: a name found taken goes to the next one `names` gives, in the same
// folder; when none is left the file is kept beside under a visible name of its own ("<stem of
// to>.trivolan-<serial><extension of to>", the serial that of its own name when it has one). A
// file put elsewhere than `to` is told to names.placed. Where it went in *placing. False with
// errno when it could not be put anywhere: with placing->keptAside it is still at `fromName`
// (written whole: never to be removed); otherwise the folder refused the rename.
bool placeNewFileAt(int dirFd, const std::string& fromName, const std::string& to, const FreeNames& names,
                    Placing* placing);

// For tests: stand-ins for the file system's rename that refuses to replace and for its hard
// link, in the system calls' shape (0, or -1 with errno set), so that a file system that has
// neither (EINVAL, EPERM) can be played. Empty members: the system's own calls.
struct NoReplaceCalls {
  std::function<int(int fromDir, const char* from, int toDir, const char* to, unsigned flags)> renameat2;
  std::function<int(int fromDir, const char* from, int toDir, const char* to, int flags)> linkat;
};
void setNoReplaceCalls(NoReplaceCalls calls);

}  // namespace imageio
