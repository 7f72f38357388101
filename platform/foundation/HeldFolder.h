#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace fnd {

// A folder reached through the descriptor opened when it was made or found, never again through
// its name: whatever is renamed, replaced, linked or mounted in its place under that name later
// is not the folder, and is never emptied or removed for it.
class HeldFolder {
 public:
  // Empties the folder open as `folderFd` (every entry but those named in `keep`, which are left),
  // walking its tree by descriptors: a link is removed as a link, never followed, and a folder on
  // another file system or mount (a mount point inside) is left whole. False when something could
  // not be removed.
  static bool empty(int folderFd, const char* keep = nullptr);
  // Removes the entry `name` of the folder open as `parentFd` when it is still the folder `held`
  // (same device and inode) and it is empty; anything else under that name stays.
  static bool removeIfSame(int parentFd, const std::string& name, const struct stat& held);
  // Whether `name` in the folder open as `parentFd` is the same file as `held`, not following a
  // link in its place.
  static bool isSame(int parentFd, const std::string& name, const struct stat& held);
  // Whether the folder open as `fd` holds no entry at all.
  static bool isEmpty(int fd);
  // The names the folder open as `fd` holds, without "." and "..".
  static std::vector<std::string> entries(int fd);
};

}  // namespace fnd
