#include "ui/model/SettingsSession.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace {

std::string ssFolder(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// This process's held marks, by folder.
std::mutex gMarksMutex;
std::map<std::string, int> gMarks;

bool ssSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the plain file `path` without following a link. -1 when it is anything else.
int ssOpenPlain(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What another entry of the mark's name says: 0 none of ours, 1 a run's mark (held, or left and
// now removed).
bool ssOtherRunsMark(const std::string& path) {
  const int fd = ssOpenPlain(path, O_RDONLY);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return true;
  }
  // Unlocked: the run that made it is gone, or is only now making it (it then sees its file
  // gone once it holds the lock, and makes it again). Removed only while still this file.
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && ssSameFile(held, named)) ::unlink(path.c_str());
  ::close(fd);
  return true;
}

// Makes and locks this process's mark; -1 when the folder takes none.
int ssHoldMark(const std::string& path) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ssOpenPlain(path, O_RDWR | O_CREAT);
    if (fd < 0) return -1;
    // Another start may hold it for the moment it takes to look at it.
    if (::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      return -1;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && ssSameFile(held, named)) return fd;
    // Removed by a start that took it for a left one before the lock was on: made again.
    ::close(fd);
  }
  return -1;
}

}  // namespace

std::string Quirel_SettingsSession::markPath(const std::string& folder) {
  return ssFolder(folder) + kMarkPrefix + std::to_string(::getpid());
}

bool Quirel_SettingsSession::begin(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string prefix = kMarkPrefix;
  const std::string own = std::filesystem::path(markPath(folder)).filename().string();
  std::lock_guard guard(gMarksMutex);
  const bool holding = gMarks.count(ssFolder(folder)) > 0;
  bool found = false;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ssFolder(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // This process's own mark, held since an earlier start that never closed.
    if (name == own && holding) {
      found = true;
      continue;
    }
    if (ssOtherRunsMark(it->path().string())) found = true;
  }
  if (!holding) {
    const int fd = ssHoldMark(markPath(folder));
    if (fd >= 0) gMarks[ssFolder(folder)] = fd;
  }
  return found;
}

void Quirel_SettingsSession::end(const std::string& folder) {
  if (folder.empty()) return;
  std::lock_guard guard(gMarksMutex);
  const auto held = gMarks.find(ssFolder(folder));
  if (held == gMarks.end()) return;
  // Removed while still locked: no start takes it for a left one in between.
  ::unlink(markPath(folder).c_str());
  ::close(held->second);
  gMarks.erase(held);
}
