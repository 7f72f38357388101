#include "foundation/RunTempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>
#include <system_error>
#include <vector>

#include "foundation/Paths.h"

namespace fnd {

namespace fs = std::filesystem;

namespace {

// This program's folder in each base folder it was asked for, with its locked owner file.
struct Made {
  std::string path;
  int ownerFd = -1;
  int error = 0;  // why no folder was made
};

std::mutex gMutex;
std::map<std::string, Made> gFolders;
// The base folders whose making lock this program used, whose file its end removes.
std::set<std::string> gLockedBases;

// A folder is made as "trivolan-new-XXXXXX", gets its locked owner file, and only then takes its
// final name: a sweep never sees a finished folder in use without its lock.
constexpr const char* kNewPrefix = "trivolan-new-";

// While a program makes a folder in a base folder, it holds that base's making lock shared; a
// sweep removes half-made folders only while it holds it alone, so never one that is being made.
// The lock lies where only the user can make names: in the base itself when only the user can
// write there, else in the user's runtime folder or the settings folder, named after the base. In
// a folder others can write to, another user could take its name first and keep every folder
// from being made.
std::string makingLockPath(const std::string& base) {
  struct stat st {};
  if (::stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0)
    return base + "/.trivolan-making";
  // FNV-1a: the same name for the base in every program of the user's.
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : base) hash = (hash ^ c) * 1099511628211ULL;
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && ::lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 077) == 0)
    return std::string(runtime) + "/trivolan-making-" + key;
  const std::string settings = Paths::configDir();
  std::error_code ignored;
  fs::create_directories(settings, ignored);
  return settings + "/.trivolan-making-" + key;
}

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The making lock of `base` taken as `how` (LOCK_SH, LOCK_EX | LOCK_NB); -1 when not had. Only
// a plain file of this user's, and still the one of that name once locked (whoever holds it
// alone may remove it: see dropMakingLock).
int takeMakingLock(const std::string& base, int how) {
  const std::string path = makingLockPath(base);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid() || ::flock(fd, how) != 0) {
      ::close(fd);
      return -1;
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && sameEntry(held, named)) return fd;
    ::close(fd);
  }
  return -1;
}

// Lets go of a making lock held alone, removing its file (at the program's end): nothing of it
// stays behind once no program is at work in the base. A program that opened it meanwhile finds
// it gone once it holds it, and makes it again.
void dropMakingLock(const std::string& base, int fd) {
  if (fd < 0) return;
  ::unlink(makingLockPath(base).c_str());
  ::close(fd);
}

std::string runFolderBase(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

Made makeFolderHoldingTheMakingLock(const std::string& base, const char* prefix);
Made makeFolderWithoutTheMakingLock(const std::string& base);

Made makeFolder(const std::string& base) {
  // Shared with other makers; a sweep waits for none of them but leaves half-made folders alone
  // while any is at work.
  const int making = takeMakingLock(base, LOCK_SH);
  if (making < 0) return makeFolderWithoutTheMakingLock(base);
  Made made = makeFolderHoldingTheMakingLock(base, kNewPrefix);
  ::close(making);
  return made;
}

// No making lock to be had: the folder is made under its final name at once, still private to
// this program (mkdtemp); a sweep that meets it before its owner file is locked may take it, and
// then it is made again.
Made makeFolderWithoutTheMakingLock(const std::string& base) {
  Made made;
  for (int attempt = 0; attempt < 4; ++attempt) {
    made = makeFolderHoldingTheMakingLock(base, RunTempFolder::kPrefix);
    if (!made.path.empty() || made.error != ENOENT) return made;
  }
  return made;
}

Made makeFolderHoldingTheMakingLock(const std::string& base, const char* prefix) {
  std::string pattern = base + "/" + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return Made{{}, -1, errno};
  const std::string made(buffer.data());
  const std::string suffix = made.substr(made.size() - 6);
  const int fd = ::open((made + "/" + RunTempFolder::kOwnerFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = fd < 0 ? errno : EWOULDBLOCK;
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    fs::remove_all(made, ignored);
    errno = error;
    return Made{{}, -1, error};
  }
  if (prefix == std::string(RunTempFolder::kPrefix)) return Made{made, fd};
  const std::string final = base + "/" + RunTempFolder::kPrefix + suffix;
  if (::rename(made.c_str(), final.c_str()) != 0) {
    const int error = errno;
    ::close(fd);
    std::error_code ignored;
    fs::remove_all(made, ignored);
    return Made{{}, -1, error};
  }
  return Made{final, fd};
}

// Why the last path() found no folder to hand out.
RunTempFolder::Refusal gRefusal;

// This program's folder in `base`, or "" when it cannot be made (the reason in *refusal).
std::string folderIn(const std::string& base, RunTempFolder::Refusal* refusal) {
  std::lock_guard guard(gMutex);
  Made& made = gFolders[base];
  if (made.path.empty()) made = makeFolder(base);
  if (made.path.empty() && refusal) *refusal = RunTempFolder::Refusal{base, made.error ? made.error : EIO};
  return made.path;
}

}  // namespace

std::string RunTempFolder::path() { return folderIn(runFolderBase(Paths::tempDir()), &gRefusal); }

bool RunTempFolder::holds(const std::string& path) {
  std::lock_guard guard(gMutex);
  for (const auto& [base, made] : gFolders)
    if (!made.path.empty() && path.size() > made.path.size() + 1 && path.compare(0, made.path.size(), made.path) == 0 &&
        path[made.path.size()] == '/')
      return true;
  return false;
}

RunTempFolder::Refusal RunTempFolder::refusal() {
  std::lock_guard guard(gMutex);
  return gRefusal;
}

namespace {

// This program's folder in the folder `base` names (no trailing slash): the one made before while
// it still takes files, else a new one after what programs that are gone left there was swept.
// "" when none can be made (the reason in *refusal).
std::string madeIn(const std::string& folder, RunTempFolder::Refusal* refusal) {
  {
    std::lock_guard guard(gMutex);
    const auto found = gFolders.find(folder);
    if (found != gFolders.end() && !found->second.path.empty()) {
      // Still there and writable: the usual case. A folder removed or made read-only while the
      // program runs is given up and made again, or replaced below.
      if (::access(found->second.path.c_str(), W_OK | X_OK) == 0) return found->second.path;
      if (found->second.ownerFd >= 0) ::close(found->second.ownerFd);
      gFolders.erase(found);
    }
  }
  RunTempFolder::sweepAbandonedIn(folder);
  return folderIn(folder, refusal);
}

}  // namespace

std::string RunTempFolder::pathIn(const std::string& base) {
  const std::string folder = runFolderBase(base);
  if (folder.empty()) return path();
  const std::string made = madeIn(folder, nullptr);
  // A chosen folder that cannot take files (missing, read-only, not allowed) must not stop a
  // scan: its working files go to the program's own temporary folder instead.
  return made.empty() ? path() : made;
}

std::string RunTempFolder::privateFor(const std::string& given) {
  const std::string folder = runFolderBase(given);
  if (folder.empty()) return path();
  {
    std::lock_guard guard(gMutex);
    for (const auto& [base, made] : gFolders)
      if (made.path == folder) return folder;
  }
  return madeIn(folder, &gRefusal);
}

std::string RunTempFolder::givenFor(const std::string& path) {
  const std::string inside = runFolderBase(path);
  std::lock_guard guard(gMutex);
  for (const auto& [base, made] : gFolders)
    if (!made.path.empty() && inside.compare(0, made.path.size(), made.path) == 0 &&
        (inside.size() == made.path.size() || inside[made.path.size()] == '/'))
      return base;
  return path;
}

void RunTempFolder::remove() {
  std::lock_guard guard(gMutex);
  for (auto& [base, made] : gFolders) {
    if (made.path.empty()) continue;
    std::error_code ignored;
    fs::remove_all(made.path, ignored);
    if (made.ownerFd >= 0) ::close(made.ownerFd);
  }
  // The making locks too, unless another program is at work in that base now.
  for (const auto& [base, made] : gFolders) gLockedBases.insert(base);
  for (const std::string& base : gLockedBases) dropMakingLock(base, takeMakingLock(base, LOCK_EX | LOCK_NB));
  gLockedBases.clear();
  gFolders.clear();
}

int RunTempFolder::sweepAbandoned() { return sweepAbandonedIn(Paths::tempDir(), true); }

int RunTempFolder::sweepAbandonedIn(const std::string& base, bool withMakingLock) {
  int removed = 0;
  // Alone with the base folder: no program is making a folder in it, so a half-made one is left.
  const int making = takeMakingLock(runFolderBase(base), LOCK_EX | LOCK_NB);
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Finished folders, and folders a program was killed in the middle of making.
    auto named = [&name](const std::string& prefix) {
      return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
    };
    if (!named(kPrefix) && !(named(kNewPrefix) && making >= 0)) continue;
    const std::string folder = it->path().string();
    // Only a real folder of this user: never follow a link someone else put there.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const int fd = ::open((folder + "/" + kOwnerFile).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    // A folder without its owner file was left half made or half removed: nobody uses it.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    std::error_code ignored;
    if (fs::remove_all(folder, ignored) > 0 && !ignored) ++removed;
    if (fd >= 0) ::close(fd);
  }
  // Held alone, at a start: no program is at work in the base, and its lock file goes too (a
  // program that opened it meanwhile finds it gone once it holds it, and makes it again). Kept
  // by the sweeps before a folder is made, which would only make it again.
  if (making >= 0 && withMakingLock) {
    dropMakingLock(runFolderBase(base), making);
  } else if (making >= 0) {
    ::close(making);
  }
  std::lock_guard guard(gMutex);
  gLockedBases.insert(runFolderBase(base));
  return removed;
}

}  // namespace fnd
