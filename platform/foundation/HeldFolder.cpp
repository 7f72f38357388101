#include "foundation/HeldFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace fnd {

namespace {

// The mount a descriptor's file lies on: a bind mount of the same file system has the same
// device but its own mount.
bool mountOf(int dirFd, const char* name, int flags, unsigned long long* mount, struct stat* st) {
  struct statx sx {};
  if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0) return false;
  *mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
  if (st) {
    *st = {};
    st->st_dev = ::makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st->st_ino = sx.stx_ino;
    st->st_mode = sx.stx_mode;
    st->st_uid = sx.stx_uid;
  }
  return true;
}

std::vector<std::string> entriesOf(int folderFd) {
  std::vector<std::string> names;
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return names;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return names;
  }
  while (const struct dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

bool emptyOn(int folderFd, const struct stat& top, unsigned long long mount, const char* keep, int depth) {
  if (depth > 256) return false;
  bool whole = true;
  for (const std::string& name : entriesOf(folderFd)) {
    if (keep && name == keep) continue;
    struct stat st {};
    unsigned long long entryMount = 0;
    if (!mountOf(folderFd, name.c_str(), 0, &entryMount, &st)) {
      whole = whole && errno == ENOENT;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) whole = false;
      continue;
    }
    // Never into another file system or mount: what is mounted there is not ours.
    if (st.st_dev != top.st_dev || entryMount != mount) {
      whole = false;
      continue;
    }
    const int sub = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      whole = false;
      continue;
    }
    struct stat opened {};
    unsigned long long openedMount = 0;
    // Still the folder that was looked at, not one put in its place meanwhile.
    const bool same = ::fstat(sub, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
                      mountOf(sub, "", AT_EMPTY_PATH, &openedMount, nullptr) && openedMount == mount;
    if (same && emptyOn(sub, top, mount, nullptr, depth + 1)) {
      if (!HeldFolder::removeIfSame(folderFd, name, opened)) whole = false;
    } else {
      whole = false;
    }
    ::close(sub);
  }
  return whole;
}

}  // namespace

bool HeldFolder::empty(int folderFd, const char* keep) {
  struct stat top {};
  unsigned long long mount = 0;
  if (folderFd < 0 || ::fstat(folderFd, &top) != 0 || !S_ISDIR(top.st_mode) ||
      !mountOf(folderFd, "", AT_EMPTY_PATH, &mount, nullptr))
    return false;
  return emptyOn(folderFd, top, mount, keep, 0);
}

bool HeldFolder::isSame(int parentFd, const std::string& name, const struct stat& held) {
  struct stat named {};
  return ::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

bool HeldFolder::removeIfSame(int parentFd, const std::string& name, const struct stat& held) {
  // Only an empty folder goes with AT_REMOVEDIR: should another take its name between the look
  // and the removal, nothing it holds is lost.
  return isSame(parentFd, name, held) && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

bool HeldFolder::isEmpty(int fd) { return entriesOf(fd).empty(); }

std::vector<std::string> HeldFolder::entries(int fd) { return entriesOf(fd); }

}  // namespace fnd
