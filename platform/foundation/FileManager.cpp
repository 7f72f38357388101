#include "foundation/FileManager.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "foundation/AccountGroups.h"
#include "foundation/FileCalls.h"
#include "foundation/HeldFolder.h"
#include "foundation/NoReplaceRename.h"
#include "foundation/PrivateFolder.h"

namespace fnd {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& what, int err = 0) {
  if (error) *error = err ? what + ": " + std::strerror(err) : what;
  return false;
}

std::mutex& freeSpaceMutex() {
  static std::mutex m;
  return m;
}
FileManager::FreeSpaceSource& freeSpaceSource() {
  static FileManager::FreeSpaceSource source;
  return source;
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// A sibling name for a file being made; nobody else picks the same one.
// The start of the name of every temporary sibling of `target`; the writer's process number
// follows it.
std::string temporarySiblingPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

std::string temporarySibling(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  fs::path folder = target.parent_path();
  std::string name = temporarySiblingPrefix(target) + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() % 1000000);
  return (folder / name).string();
}

// Temporary siblings of `target` that a writer killed before its rename left behind: their name
// carries the writer's process number, and that process is gone. Removed, so that a settings
// folder does not collect them run after run; a live writer's file is left alone.
void removeAbandonedSiblings(const fs::path& target) {
  const std::string prefix = temporarySiblingPrefix(target);
  std::error_code ec;
  for (auto it = fs::directory_iterator(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
    const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code removeError;
    fs::remove(it->path(), removeError);
  }
}

// renameat() within the folder open as `folderFd` (AT_FDCWD: paths) that refuses to replace an
// existing destination.
int renameNoReplace(int folderFd, const std::string& from, const std::string& to) {
  struct stat st;
  // Anything but a folder by the road the saved pictures take: never over a name taken meanwhile.
  if (::fstatat(folderFd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
    return placeWithoutReplacing(folderFd, from.c_str(), folderFd, to.c_str()) ? 0 : -1;
  if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A folder, on a file system without the flag: check, then rename (its callers hold a lock of
  // their own for the name).
  if (::fstatat(folderFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(folderFd, from.c_str(), folderFd, to.c_str());
}

int renameNoReplace(const std::string& from, const std::string& to) { return renameNoReplace(AT_FDCWD, from, to); }

bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool syncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool FileManager::exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileManager::isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileManager::isReadable(const std::string& path) {
  return !path.empty() && ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

bool FileManager::isWritable(const std::string& path) {
  return !path.empty() && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool FileManager::isPackage(const std::string& path) {
  if (!isFolder(path)) return false;
  static const char* const extensions[] = {".app", ".bundle", ".framework", ".plugin", ".kext", ".pkg", ".mpkg"};
  std::string ext = lowered(fs::path(path).lexically_normal().filename().extension().string());
  if (ext.empty() && !path.empty() && path.back() == '/') {
    ext = lowered(fs::path(path).lexically_normal().parent_path().extension().string());
  }
  for (const char* e : extensions) {
    if (ext == e) return true;
  }
  return false;
}

bool FileManager::isFolderNotPackage(const std::string& path) { return isFolder(path) && !isPackage(path); }

bool FileManager::createFolder(const std::string& path, bool intermediates, bool ownerOnly, std::string* error) {
  if (path.empty()) return fail(error, "empty folder path");
  fs::path target = fs::path(path).lexically_normal();
  if (target.has_filename() == false && target.has_parent_path()) target = target.parent_path();
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return fail(error, target.string(), ENOTDIR);
    return intermediates ? true : fail(error, target.string(), EEXIST);
  }

  // The folders to make, outermost first.
  std::vector<fs::path> missing{target};
  if (intermediates) {
    for (fs::path p = target.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
      if (::stat(p.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return fail(error, p.string(), ENOTDIR);
        break;
      }
      missing.push_back(p);
    }
  }
  const mode_t mode = ownerOnly ? 0700 : 0777;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), mode) != 0) {
      if (errno == EEXIST && ::stat(it->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && *it != target) continue;
      return fail(error, it->string(), errno);
    }
    // A restrictive umask must not take the owner's own rights away from a per-user folder.
    if (ownerOnly && ::chmod(it->c_str(), 0700) != 0) return fail(error, it->string(), errno);
  }
  return true;
}

std::optional<std::uint64_t> FileManager::freeSpace(const std::string& path) {
  FreeSpaceSource source;
  {
    std::lock_guard<std::mutex> lock(freeSpaceMutex());
    source = freeSpaceSource();
  }
  if (source) return source(path);
  struct statvfs vfs;
  if (path.empty() || ::statvfs(path.c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

void FileManager::setFreeSpaceSource(FreeSpaceSource source) {
  std::lock_guard<std::mutex> lock(freeSpaceMutex());
  freeSpaceSource() = std::move(source);
}

bool FileManager::move(const std::string& from, const std::string& to, std::string* error) {
  struct stat st;
  if (from.empty() || ::lstat(from.c_str(), &st) != 0) return fail(error, from, ENOENT);
  if (to.empty()) return fail(error, "empty destination path");
  if (renameNoReplace(from, to) == 0) return true;
  if (errno != EXDEV) return fail(error, from + " -> " + to, errno);
  // Another volume: copy whole, then remove the original.
  if (!copy(from, to, error)) return false;
  return remove(from, error);
}

bool FileManager::copy(const std::string& from, const std::string& to, std::string* error) {
  struct stat st;
  if (from.empty() || ::lstat(from.c_str(), &st) != 0) return fail(error, from, ENOENT);
  if (to.empty()) return fail(error, "empty destination path");
  if (::lstat(to.c_str(), &st) == 0) return fail(error, to, EEXIST);

  // Copied under a hidden name beside the destination, then renamed: never half a copy.
  std::string temp = temporarySibling(fs::path(to).lexically_normal());
  std::error_code ec;
  fs::copy(from, temp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (!ec && fs::is_regular_file(fs::symlink_status(temp, ec)) && !syncFile(temp)) {
    ec = std::error_code(errno, std::generic_category());
  }
  if (ec) {
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    return fail(error, from + " -> " + to + ": " + ec.message());
  }
  if (renameNoReplace(temp, to) != 0) {
    int err = errno;
    fs::remove_all(temp, ec);
    return fail(error, to, err);
  }
  syncFolder(fs::path(to).parent_path());
  return true;
}

namespace {

// The names kept aside for `path` ("<name>.unreadable" is 1, "-N" is N), lowest number first,
// each with whether it is a file set aside: a plain file of this user's, as the program sets a
// settings file aside, and what it is (device and inode) to remove only that. Anything else under
// such a name (a link, a folder, a FIFO) is no one's settings to us: it is neither counted nor
// removed here, only passed over. Looked at in the folder open as `folderFd`, never following a
// link.
struct Aside {
  long number = 0;
  bool setAside = false;
  struct stat id {};
};

std::vector<Aside> unreadableNumbers(int folderFd, const fs::path& path) {
  const std::string stem = path.filename().string() + ".unreadable";
  std::vector<Aside> found;
  for (const std::string& name : HeldFolder::entries(folderFd)) {
    if (name.compare(0, stem.size(), stem) != 0) continue;
    const std::string rest = name.substr(stem.size());
    Aside aside;
    aside.number = 1;
    if (!rest.empty()) {
      if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-' || rest[1] == '0' ||
          rest.find_first_not_of("0123456789", 1) != std::string::npos)
        continue;
      aside.number = std::strtol(rest.c_str() + 1, nullptr, 10);
      if (aside.number < 2) continue;
    }
    aside.setAside = ::fstatat(folderFd, name.c_str(), &aside.id, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISREG(aside.id.st_mode) && aside.id.st_uid == ::geteuid();
    found.push_back(aside);
  }
  std::sort(found.begin(), found.end(), [](const Aside& a, const Aside& b) { return a.number < b.number; });
  return found;
}

}  // namespace

namespace {

// The earlier files each setting aside removed, by the name the file went to, until the one who
// tells the user takes them.
std::mutex& removedAsidesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, std::vector<std::string>>& removedAsides() {
  static std::map<std::string, std::vector<std::string>> removed;
  return removed;
}

}  // namespace

bool FileManager::keepUnreadable(const std::string& path, std::string* error, std::string* aside) {
  // Only a link this program would write through is moved: any other is no one's settings to us.
  if (!mayReplace(path, error)) return false;
  const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return fail(error, "cannot set " + path + " aside", errno);
  const std::vector<Aside> earlier = unreadableNumbers(folderFd, path);
  // A rename, never a copy: however large the file, nothing is written, and a link goes aside
  // as a link with its target untouched. A name already taken (a second writer got there first)
  // is never replaced: the next number is tried.
  long number = earlier.empty() ? 1 : earlier.back().number + 1;
  const std::string name = fs::path(path).filename().string();
  std::string to;
  for (int attempt = 0;; ++attempt, ++number) {
    to = unreadablePath(path, number);
    if (renameNoReplace(folderFd, name, fs::path(to).filename().string()) == 0) break;
    if (errno != EEXIST || attempt >= 100) {
      const int err = errno;
      ::close(folderFd);
      return fail(error, "cannot set " + path + " aside", err);
    }
  }
  if (aside) *aside = to;
  // Beyond the few kept, the oldest go but for the oldest of all, whatever its number (the plain
  // name may be taken by something that is no file set aside, or an earlier version's rule may
  // have left a higher number alone): it may be the user's only copy of settings edited by hand.
  // A settings folder does not fill up with them, and what went is named to the user
  // (removedWhenSetAside) rather than lost without a word. Each goes only while its name still
  // holds the file weighed.
  std::size_t files = 1;
  for (const Aside& e : earlier) files += e.setAside ? 1 : 0;
  const auto oldest = std::find_if(earlier.begin(), earlier.end(), [](const Aside& e) { return e.setAside; });
  std::vector<std::string> removed;
  for (auto it = earlier.begin(); it != earlier.end(); ++it) {
    if (files <= static_cast<std::size_t>(kUnreadableKept)) break;
    if (!it->setAside || it == oldest) continue;
    const std::string gone = unreadablePath(path, it->number);
    const std::string goneName = fs::path(gone).filename().string();
    struct stat now {};
    if (::fstatat(folderFd, goneName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == it->id.st_dev &&
        now.st_ino == it->id.st_ino && ::unlinkat(folderFd, goneName.c_str(), 0) == 0) {
      --files;
      removed.push_back(gone);
    }
  }
  if (!removed.empty()) {
    std::lock_guard guard(removedAsidesMutex());
    removedAsides()[to] = removed;
  }
  ::fsync(folderFd);
  ::close(folderFd);
  return true;
}

std::vector<std::string> FileManager::removedWhenSetAside(const std::string& aside) {
  std::lock_guard guard(removedAsidesMutex());
  const auto found = removedAsides().find(aside);
  if (found == removedAsides().end()) return {};
  std::vector<std::string> removed = std::move(found->second);
  removedAsides().erase(found);
  return removed;
}

namespace {

// What stands in a file's place that is neither a plain file, a folder nor a link, in the user's
// words; nullptr for those.
const char* specialFileWords(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return nullptr;
}

}  // namespace

bool FileManager::mayReplace(const std::string& path, std::string* error) {
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0) return true;
  // A FIFO, a socket or a device is someone's, never a file of ours to put a plain file over.
  if (const char* words = specialFileWords(link.st_mode))
    return fail(error, path + ": " + words + " stands in the file's place and is left as it is");
  if (!S_ISLNK(link.st_mode)) return true;
  // Only a link the user made, in a folder no one else can write to: in a folder others can
  // write to, anyone may place a link under the name the program writes, or swap the user's.
  if (link.st_uid != ::geteuid() || !PrivateFolder::onlyUserWrites(fs::path(path).parent_path().string()))
    return fail(error, path + ": a link that another account made, or could have placed, is never written through");
  // A dotfile manager's link to the user's own file keeps working; a link to anything else (a
  // device, a FIFO, a folder, a file of someone else's, nothing at all) is never written through.
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  struct stat st;
  if (!ec && ::lstat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return true;
  return fail(error, path + ": a link to " + (ec ? std::string("nothing that exists") : resolved.string()) +
                         ", which is not a plain file of this user's, is never written through");
}

bool FileManager::remove(const std::string& path, std::string* error) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return fail(error, path, ENOENT);
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return fail(error, path + ": " + ec.message());
  return true;
}

bool FileManager::writeAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  if (path.empty()) return fail(error, "empty file path");
  fs::path target = fs::path(path);
  std::error_code ec;
  // Never over a FIFO, a socket or a device, nor through a link that is not the user's own.
  if (!mayReplace(path, error)) return false;
  // Writing through a link replaces the file it points at, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return fail(error, path + ": " + ec.message());
  }
  struct stat old;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return fail(error, target.string(), EISDIR);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = temporarySibling(target);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(error, "cannot create a temporary file beside " + target.string(), errno);

  int err = 0;
  if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  if (!err && !writeAll(fd, bytes)) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return fail(error, "cannot write " + target.string(), err);
  }
  syncFolder(target.parent_path());
  removeAbandonedSiblings(target);
  return true;
}

namespace {

// A regular file opened for reading, or -1 with the reason in *error. The open itself never
// waits: a FIFO or a device in a file's place would hold a plain open() until a writer comes.
int openRegularFile(const std::string& path, struct stat& st, std::string* error) {
  // Weighed before it is opened, so that nothing else (a device, whose open may act) is opened at
  // all; the descriptor is weighed again, whatever was put under the name meanwhile.
  struct stat named {};
  if (!path.empty() && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    fail(error, path + " is not a regular file");
    return -1;
  }
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    fail(error, "cannot open " + path, path.empty() ? ENOENT : errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(error, path + " is not a regular file");
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> FileManager::readFile(const std::string& path, std::string* error, std::uint64_t maxBytes) {
  struct stat st;
  const int fd = openRegularFile(path, st, error);
  if (fd < 0) return std::nullopt;
  const auto tooLarge = [&] {
    ::close(fd);
    fail(error, path + " holds more than " + std::to_string(maxBytes) + " bytes");
    return std::nullopt;
  };
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLarge();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      fail(error, "cannot read " + path, err);
      return std::nullopt;
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (bytes.size() + static_cast<std::uint64_t>(n) > maxBytes) return tooLarge();
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> FileManager::readFileRange(const std::string& path, std::uint64_t offset,
                                                      std::uint64_t length, std::uint64_t* fileSize,
                                                      std::string* error) {
  struct stat st;
  const int fd = openRegularFile(path, st, error);
  if (fd < 0) return std::nullopt;
  if (fileSize) *fileSize = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  std::string bytes(offset < size ? static_cast<std::size_t>(std::min(length, size - offset)) : 0, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      fail(error, "cannot read " + path, err);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

namespace {

constexpr int kCausedErrors[] = {ENOENT, EEXIST, ENOTDIR, ENAMETOOLONG, ELOOP,  ENOSPC, EDQUOT, EROFS, EACCES,
                                 EPERM,  EINVAL,  ENOSYS,       EOPNOTSUPP, ENOLCK, EXDEV};

}  // namespace

const char* FileManager::causeOf(int error) {
  switch (error) {
    case ENOENT:
      return "MISSING";
    case EEXIST:
    case ENOTDIR:
      return "TAKEN";
    case ENAMETOOLONG:
    case ELOOP:
      return "NAME_TOO_LONG";
    case ENOSPC:
    case EDQUOT:
      return "FULL";
    case EROFS:
      return "READ_ONLY";
    case EACCES:
    case EPERM:
      return "NOT_WRITABLE";
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
    case ENOLCK:
    case EXDEV:
      return "UNSUPPORTED";
    default:
      return "OTHER";
  }
}

int FileManager::errorOf(const std::string& reason) {
  for (const int error : kCausedErrors)
    if (reason == std::strerror(error)) return error;
  // Any other refusal a call meets (a failing disk, an interruption past bearing) by its own words.
  for (int error = 1; error < 256; ++error)
    if (reason == std::strerror(error)) return error;
  return 0;
}

int FileManager::renameWithoutReplacing(int folderFd, const std::string& from, const std::string& to) {
  return renameNoReplace(folderFd, from, to);
}

namespace {

// Why the folder open as `folderFd` takes no file; its probe's calls are steps on a file
// `probePath` names (none for "") and take the one rule of calls on a picture's files.
int whyHeldTakesNoFiles(int folderFd, const std::string& probePath) {
  struct stat st {};
  if (::fstat(folderFd, &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // A full disk still makes an empty file: the first block says whether there is room.
  const auto firstBlock = [&probePath](int fd) {
    const int error = FileCalls::madeWithError(FileCalls::Kind::Write, probePath,
                                               [fd] { return ::posix_fallocate(fd, 0, 4096); });
    ::close(fd);
    return error == EOPNOTSUPP || error == EINVAL ? 0 : error;
  };
  // In a folder another account owns, or could rename in, no file of ours is made, not even one
  // without a name: the rights and the room say what a file would meet.
  if (AccountGroups::othersMayRenameIn(st)) {
    if (::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) != 0) return errno;
    struct statvfs vfs {};
    if (::fstatvfs(folderFd, &vfs) != 0) return 0;
    if (vfs.f_flag & ST_RDONLY) return EROFS;
    return vfs.f_bavail == 0 ? ENOSPC : 0;
  }
  // A file without a name, made through the folder held: nothing to find, keep or remove.
  const int unnamed = FileCalls::made(FileCalls::Kind::Probe, probePath,
                                     [folderFd] { return ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (unnamed >= 0) return firstBlock(unnamed);
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  // A file system without such files: a named one, in the folder held, that only the user can
  // rename or replace.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = ".trivolan-probe-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + "-" +
                             std::to_string(std::random_device{}() % 1000000);
    const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    ::unlinkat(folderFd, name.c_str(), 0);
    return firstBlock(fd);
  }
  return EEXIST;
}

}  // namespace

int FileManager::whyHeldFolderTakesNoFiles(int folderFd) { return whyHeldTakesNoFiles(folderFd, {}); }

std::optional<std::string> FileManager::whyFolderTakesNoFiles(const std::string& folder) {
  // Held once, and probed through what is held: a name swapped meanwhile leads nowhere else.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  const int error = whyHeldTakesNoFiles(fd, folder + "/" + kProbeName);
  ::close(fd);
  if (error != 0) return std::string(std::strerror(error));
  return std::nullopt;
}

}  // namespace fnd
