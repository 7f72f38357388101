#include "foundation/WorkingFileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/RunTempFolder.h"

namespace fnd {
namespace {

// The held run folder `path` lies right inside (a new descriptor), with the path's last part;
// -1 when it lies in no such folder.
int heldFolderOf(const std::string& path, std::string* name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == path.size() - 1 || !RunTempFolder::holds(path)) return -1;
  *name = path.substr(slash + 1);
  return RunTempFolder::openHeld(path.substr(0, slash == 0 ? 1 : slash));
}

bool sameFolder(int a, int b) {
  struct stat sa{}, sb{};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int renameWorkingFile(const std::string& from, const std::string& to) {
  std::string fromName, toName;
  const int fromDir = heldFolderOf(from, &fromName);
  const int toDir = heldFolderOf(to, &toName);
  int why = 0;
  if (fromDir >= 0 && toDir >= 0 && sameFolder(fromDir, toDir))
    why = ::renameat(fromDir, fromName.c_str(), fromDir, toName.c_str()) == 0 ? 0 : errno;
  else
    why = ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (fromDir >= 0) ::close(fromDir);
  if (toDir >= 0) ::close(toDir);
  return why;
}

int removeWorkingFile(const std::string& path) {
  if (path.empty() || path.back() == '/') return EINVAL;
  std::string name;
  const int held = heldFolderOf(path, &name);
  // Only a file right inside the held folder is reached through it; any other goes by path.
  const int dir = held >= 0 ? held : AT_FDCWD;
  const char* at = held >= 0 ? name.c_str() : path.c_str();
  struct stat st{};
  int why = 0;
  if (::fstatat(dir, at, &st, AT_SYMLINK_NOFOLLOW) != 0)
    why = errno == ENOENT ? 0 : errno;
  else if (!S_ISDIR(st.st_mode) && ::unlinkat(dir, at, 0) != 0 && errno != ENOENT)
    why = errno;
  if (held >= 0) ::close(held);
  return why;
}

}  // namespace fnd
