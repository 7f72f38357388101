#include "foundation/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/RunTempFolder.h"

namespace fnd {

namespace {

bool ownedWithNoRightsForOthers(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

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
  return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && ownedWithNoRightsForOthers(st);
}

int PrivateFolder::createFile(const std::string& path) {
  const std::string name = nameOf(path);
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
  const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const int saved = errno;
  ::close(folder);
  errno = saved;
  return fd;
}

std::FILE* PrivateFolder::openFile(const std::string& path) {
  const int fd = createFile(path);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    const int saved = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = saved;
  }
  return file;
}

std::string PrivateFolder::keptIn(const std::string& base) {
  std::string folder = base;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) {
    errno = ENOENT;
    return {};
  }
  folder += "/trivolan-kept-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!isPrivate(folder)) {
    errno = EACCES;
    return {};
  }
  return folder;
}

bool PrivateFolder::onlyUserWrites(const std::string& folder) {
  struct stat st {};
  return ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 022) == 0;
}

bool PrivateFolder::isOwnInOwnFolder(const std::string& path) {
  struct stat file {};
  return ::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid() &&
         onlyUserWrites(folderOf(path));
}

}  // namespace fnd
