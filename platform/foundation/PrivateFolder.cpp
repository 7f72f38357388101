/*
 * Makes and checks files and folders that belong to the effective user alone. Files are created
 * and removed relative to a folder descriptor, so the folder that was checked is the one acted on
 * even if its name changes hands meanwhile. Kept folders are named after the user id, made on
 * demand, and accepted only if they pass the same ownership and mode test as the folders of new
 * files. createFile and keptIn leave the reason for a failure in errno.
 */
#include "foundation/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/AccountGroups.h"
#include "foundation/Bundle.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"

namespace fnd {

namespace {

// Mode 0700 passes; 0750 fails, as 0750 & 077 leaves 050.
bool ownedWithNoRightsForOthers(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// "a" gives ".", "/a" gives "/" and "/a/b" gives "/a", so the result can always be opened as a
// folder.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PrivateFolder::isPrivate(const std::string& folder) {
  struct stat st {};
  // lstat does not follow a link at the name itself, so a link to a private folder is refused as
  // not being a folder.
  return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && ownedWithNoRightsForOthers(st);
}

int PrivateFolder::createFile(const std::string& path) {
  const std::string name = nameOf(path);
  // A path ending in a slash has an empty name here. These names would mean the folder itself or
  // its parent, not a new file in it.
  if (name.empty() || name == "." || name == "..") {
    errno = EINVAL;
    return -1;
  }
  // The program's own folder through the descriptor held from its making, whatever took its name
  // since; any other opened now, never through a link.
  int folder = RunTempFolder::openHeld(folderOf(path));
  if (folder < 0) folder = ::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat st {};
  if (::fstat(folder, &st) != 0 || !ownedWithNoRightsForOthers(st)) {
    ::close(folder);
    errno = EACCES;
    return -1;
  }
  // O_EXCL makes this fail when the name is taken, even by a dangling link, so a descriptor
  // returned here is always for a new file.
  const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // close() may change errno, and the caller needs the one from openat.
  const int saved = errno;
  ::close(folder);
  errno = saved;
  return fd;
}

bool PrivateFolder::removeMade(const std::string& path, int fd) {
  const std::string name = nameOf(path);
  if (fd < 0 || name.empty() || name == "." || name == "..") return false;
  int folder = RunTempFolder::openHeld(folderOf(path));
  if (folder < 0) folder = ::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  struct stat held {}, named {};
  // Removes the name only while it still leads to the file behind fd. Device and inode identify
  // it, and because fd is open that inode number cannot have been given to another file.
  const bool removed = ::fstat(fd, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       held.st_dev == named.st_dev && held.st_ino == named.st_ino && ::unlinkat(folder, name.c_str(), 0) == 0;
  ::close(folder);
  return removed;
}

std::FILE* PrivateFolder::openFile(const std::string& path) {
  const int fd = createFile(path);
  if (fd < 0) return nullptr;
  // On success the stream owns the descriptor, and fclose() closes it.
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    const int saved = errno;
    // Must come before the close, as removeMade compares the name with the open descriptor.
    removeMade(path, fd);
    ::close(fd);
    errno = saved;
  }
  return file;
}

std::string PrivateFolder::keptName(const std::string& base) {
  std::string folder = base;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // For user 1000, both "/tmp" and "/tmp/" give "/tmp/trivolan-kept-1000".
  return folder.empty() ? std::string() : folder + "/trivolan-kept-" + std::to_string(::geteuid());
}

std::string PrivateFolder::keptIn(const std::string& base) {
  const std::string folder = keptName(base);
  if (folder.empty()) {
    errno = ENOENT;
    return {};
  }
  // An existing entry is no failure yet: it may be the folder from an earlier call, and the check
  // below decides whether it can be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!isPrivate(folder)) {
    errno = EACCES;
    return {};
  }
  return folder;
}

std::string PrivateFolder::whyNotKeptIn(const std::string& base) {
  const std::string folder = keptName(base);
  if (folder.empty()) return {};
  struct stat st {};
  const char* key = nullptr;
  // Nothing under the name: it is made when the folder can take it, and a folder that cannot
  // take files is told as such where the settings are.
  if (::lstat(folder.c_str(), &st) != 0) return {};
  // The order matters: type is settled before owner and owner before mode, so the message names
  // the first obstacle. A folder that passes all four tests leaves key null and gives an empty
  // answer.
  if (S_ISLNK(st.st_mode)) {
    key = "IDS_KEPT_TAKEN_LINK";
  } else if (!S_ISDIR(st.st_mode)) {
    key = "IDS_KEPT_TAKEN_NOT_FOLDER";
  } else if (st.st_uid != ::geteuid()) {
    key = "IDS_KEPT_TAKEN_OTHERS";
  } else if ((st.st_mode & 077) != 0) {
    key = "IDS_KEPT_TAKEN_OPEN";
  }
  return key ? Bundle::main().localizedString(key, "", "UserInterface") : std::string();
}

std::string PrivateFolder::keptInOwnPlace() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored, since it would depend on the current folder.
  const std::string base = cache && *cache == '/' ? std::string(cache) : Paths::homeDir() + "/.cache";
  std::error_code ignored;
  // The error is dropped because the mkdir below fails in turn when base is missing.
  std::filesystem::create_directories(base, ignored);
  const std::string own = base + "/trivolan";
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!isPrivate(own)) {
    errno = EACCES;
    return {};
  }
  // By default this ends in ~/.cache/trivolan/trivolan-kept-1000 for user 1000.
  return keptIn(own);
}

bool PrivateFolder::onlyUserWrites(const std::string& folder) {
  struct stat st {};
  // Unlike isPrivate, this follows links and lets others read: it asks only who may write.
  return ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         !AccountGroups::othersMayWrite(st.st_mode, st.st_gid);
}

bool PrivateFolder::isOwnInOwnFolder(const std::string& path) {
  struct stat file {};
  // The file itself must not be a link, and its folder must pass too, since whoever can write
  // there could swap the entry.
  return ::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid() &&
         onlyUserWrites(folderOf(path));
}

}  // namespace fnd
