#include "foundation/WorkingFileRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/RunTempFolder.h"

namespace fnd {

int removeWorkingFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || slash == path.size() - 1) return EINVAL;
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  int dir = AT_FDCWD;
  if (slash != std::string::npos && RunTempFolder::holds(path)) {
    // Only a file right inside the held folder is reached through it; one deeper goes by path.
    const int held = RunTempFolder::openHeld(path.substr(0, slash == 0 ? 1 : slash));
    if (held >= 0) dir = held;
  }
  const char* at = dir == AT_FDCWD ? path.c_str() : name.c_str();
  struct stat st{};
  int why = 0;
  if (::fstatat(dir, at, &st, AT_SYMLINK_NOFOLLOW) != 0)
    why = errno == ENOENT ? 0 : errno;
  else if (!S_ISDIR(st.st_mode) && ::unlinkat(dir, at, 0) != 0 && errno != ENOENT)
    why = errno;
  if (dir != AT_FDCWD) ::close(dir);
  return why;
}

}  // namespace fnd
