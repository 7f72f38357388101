#include "imageio/NoReplacePlacing.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <utility>

namespace imageio {

namespace {

// Between a name and the serial, in a temporary sibling's name and in a kept-aside one.
constexpr const char* kSerialMark = ".trivolan-";
constexpr const char* kSiblingSuffix = ".part";
// Names asked of the caller before the file is kept aside: a rule that never ends stops here.
constexpr int kMostNames = 100000;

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

std::string folderOfName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string lastNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The serial of a temporary sibling's name (".<name>.trivolan-<serial>.part"), or a fresh one.
std::string serialFor(const std::string& name, int attempt) {
  const std::size_t mark = name.rfind(kSerialMark);
  const std::size_t suffix = std::char_traits<char>::length(kSiblingSuffix);
  if (attempt == 0 && mark != std::string::npos && name.size() > suffix &&
      name.compare(name.size() - suffix, suffix, kSiblingSuffix) == 0) {
    const std::size_t from = mark + std::char_traits<char>::length(kSerialMark);
    if (from < name.size() - suffix) return name.substr(from, name.size() - suffix - from);
  }
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  char serial[32];
  std::snprintf(serial, sizeof serial, "k%u-%08x", counter.fetch_add(1), unsigned(random()));
  return serial;
}

// "<folder>/<stem>.trivolan-<serial><extension>" of `to`: visible, and no temporary sibling's.
std::string keptAsideName(const std::string& to, const std::string& serial) {
  const std::string name = lastNameOf(to);
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  const std::size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : to.substr(0, slash + 1);
  return folder + stem + kSerialMark + serial + extension;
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

bool placeNewFileAt(int dirFd, const std::string& fromName, const std::string& to, const FreeNames& names,
                    Placing* placing) {
  *placing = Placing{to, std::string(), false};
  const std::string folder = folderOfName(to);
  std::string candidate = to;
  for (int asked = 0; asked < kMostNames && !candidate.empty(); ++asked) {
    if (placeWithoutReplacing(dirFd, fromName.c_str(), dirFd, lastNameOf(candidate).c_str())) {
      placing->placed = candidate;
      break;
    }
    if (errno != EEXIST) return false;
    candidate = names.next ? names.next(candidate) : std::string();
    // The caller's names are in the file's own folder, the one held.
    if (!candidate.empty() && folderOfName(candidate) != folder) candidate.clear();
  }
  if (placing->placed.empty()) {
    // No free name: beside, under a visible name of its own, never removed.
    placing->keptAside = true;
    for (int attempt = 0; attempt < 16 && placing->placed.empty(); ++attempt) {
      const std::string aside = keptAsideName(to, serialFor(fromName, attempt));
      if (placeWithoutReplacing(dirFd, fromName.c_str(), dirFd, lastNameOf(aside).c_str()))
        placing->placed = aside;
      else if (errno != EEXIST)
        break;
    }
    if (placing->placed.empty()) {
      const int saved = errno;
      placing->placed = (folder == "/" ? folder : folder + "/") + fromName;
      if (names.placed) names.placed(*placing);
      errno = saved;
      return false;
    }
  }
  if (placing->placed != to && names.placed) names.placed(*placing);
  return true;
}

void setNoReplaceCalls(NoReplaceCalls calls) {
  std::lock_guard lock(gCallsMutex);
  gCalls = std::move(calls);
}

}  // namespace imageio
