#pragma once

#include <string>

namespace fnd {

// Removes the working file `path`. Inside a run folder this program made and still holds, the
// name is taken from the folder held since its making (whatever was renamed or mounted over the
// folder's path since), never from a folder reached again by its path. A folder is never removed.
// 0 when the file is gone (or was never there), else the errno of the refusal.
int removeWorkingFile(const std::string& path);

// Renames the working file `from` onto `to` (the rename's own rule: a name taken is replaced).
// When both lie right inside the same run folder this program made and still holds, through that
// folder's descriptor; else by path. 0 when renamed, else the errno of the refusal.
int renameWorkingFile(const std::string& from, const std::string& to);

}  // namespace fnd
