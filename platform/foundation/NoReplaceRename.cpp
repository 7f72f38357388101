#include "foundation/NoReplaceRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace fnd {

namespace {

std::mutex gCallsMutex;
NoReplaceCalls gCalls;

int renameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  std::function<int(int, const char*, int, const char*, unsigned)> standIn;
  {
    std::lock_guard lock(gCallsMutex);
    standIn = gCalls.renameat2;
  }
  return standIn ? standIn(fromDir, from, toDir, to, RENAME_NOREPLACE)
                 : ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}

int hardLink(int fromDir, const char* from, int toDir, const char* to) {
  std::function<int(int, const char*, int, const char*, int)> standIn;
  {
    std::lock_guard lock(gCallsMutex);
    standIn = gCalls.linkat;
  }
  return standIn ? standIn(fromDir, from, toDir, to, 0) : ::linkat(fromDir, from, toDir, to, 0);
}

bool sameEmptyFile(const struct stat& claim, int dir, const char* name) {
  struct stat named {};
  return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == claim.st_dev &&
         named.st_ino == claim.st_ino && named.st_size == 0;
}

// The name is claimed with an empty file made only where nothing is (never through a link), then
// the file renamed over the claim, which is looked at again just before: only the empty file made
// here is ever replaced. A claim left by a rename that failed goes again, as long as it is still
// that empty file.
bool placeOverOwnClaim(int fromDir, const char* from, int toDir, const char* to) {
  const int claim = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (claim < 0) return false;
  struct stat mine {};
  if (::fstat(claim, &mine) != 0) {
    const int saved = errno;
    ::close(claim);
    errno = saved;
    return false;
  }
  if (sameEmptyFile(mine, toDir, to) && ::renameat(fromDir, from, toDir, to) == 0) {
    ::close(claim);
    return true;
  }
  // Someone replaced the claim meanwhile (their file is left alone), or the rename failed.
  const int saved = sameEmptyFile(mine, toDir, to) ? errno : EEXIST;
  if (sameEmptyFile(mine, toDir, to)) ::unlinkat(toDir, to, 0);
  ::close(claim);
  errno = saved;
  return false;
}

}  // namespace

bool placeWithoutReplacing(int fromDir, const char* from, int toDir, const char* to) {
  if (renameNoReplace(fromDir, from, toDir, to) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A second link never replaces a name either; the first goes once the second is there.
  if (hardLink(fromDir, from, toDir, to) == 0) {
    ::unlinkat(fromDir, from, 0);
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EMLINK && errno != EINVAL) return false;
  return placeOverOwnClaim(fromDir, from, toDir, to);
}

void setNoReplaceCalls(NoReplaceCalls calls) {
  std::lock_guard lock(gCallsMutex);
  gCalls = std::move(calls);
}

}  // namespace fnd
