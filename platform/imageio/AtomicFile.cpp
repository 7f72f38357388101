#include "imageio/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include "foundation/RunTempFolder.h"
#include "imageio/NoReplacePlacing.h"

namespace imageio {

namespace {
constexpr const char* kPartSuffix = ".part";
// Between the target's name and the serial: what makes a temporary sibling this program's.
constexpr const char* kPartMark = ".trivolan-";

std::mutex gWatcherMutex;
SyncWatcher gWatcher;

// The partial files this process writes now, each with the descriptors of its lock and of its
// folder: what an ending removes when it cannot wait for their writers. The registry's lock is
// never held across a call that reaches the file system (a hung network share or user-space file
// system would hold it for ever, and an ending waits for it): the file's identity is kept here.
struct Part {
  int lockFd;
  int folderFd;
  std::string name;
  dev_t device;
  ino_t inode;
  // Every byte is in (its writer flushes it, or is about to): an ending puts it on its name.
  bool written = false;
  // The folder's path as made, for the names asked of a new file's caller.
  std::string folder;
  // A new file (setPartialFileFreeNames): a name taken goes by these, and once whole it is never
  // removed.
  bool newFile = false;
  FreeNames names;
};
std::mutex gPartsMutex;
std::vector<Part> gParts;
bool gPartsClosed = false;
// Counts what the writers say they did (files made, written into, flushes begun, placed,
// removed): read by a watch on any thread without a lock and without asking the file system.
std::atomic<std::uint64_t> gProgress{0};
// Flushes to the disk going on now: a slow disk's flush is work, not a stuck writer.
std::atomic<int> gFlushes{0};

void tell(const char* step, const std::string& path) {
  SyncWatcher watcher;
  {
    std::lock_guard lock(gWatcherMutex);
    watcher = gWatcher;
  }
  if (watcher) watcher(step, path);
}

void syncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // A folder's flush is refused by some file systems (EINVAL): the rename itself stands.
  if (::fsync(fd) == 0) tell("folder", folder);
  ::close(fd);
}

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A hidden "<name>.trivolan-<serial>.part".
bool ourPartName(const std::string& name) {
  const std::size_t suffix = std::strlen(kPartSuffix);
  if (name.size() <= suffix + 1 || name[0] != '.' || name.compare(name.size() - suffix, suffix, kPartSuffix) != 0)
    return false;
  const std::size_t mark = name.rfind(kPartMark);
  return mark != std::string::npos && mark > 1 && mark + std::strlen(kPartMark) < name.size() - suffix;
}

// The name a temporary sibling is written for: "<name>" of ".<name>.trivolan-<serial>.part".
std::string targetOfPart(const std::string& part) {
  if (!ourPartName(part)) return {};
  return part.substr(1, part.rfind(kPartMark) - 1);
}

// The partial file `fd` (or, with fd < 0, the one at `path`) has all its bytes: marked so.
void markWritten(int fd, const std::string& path) {
  struct stat file {};
  if ((fd >= 0 ? ::fstat(fd, &file) : ::lstat(path.c_str(), &file)) != 0) return;
  std::lock_guard registry(gPartsMutex);
  for (Part& part : gParts) {
    if (part.device == file.st_dev && part.inode == file.st_ino) {
      part.written = true;
      gProgress.fetch_add(1);
      return;
    }
  }
}

// Moves the part at `name` onto `target` in the same folder, never over a name that is taken.
bool placeAt(int folderFd, const std::string& name, const std::string& target) {
  return placeWithoutReplacing(folderFd, name.c_str(), folderFd, target.c_str());
}

std::string folderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace

bool renameOntoFreeName(const std::string& from, const std::string& to) {
  return placeWithoutReplacing(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

bool placeNewFile(const std::string& from, const std::string& to, const FreeNames& names, Placing* placing) {
  *placing = Placing{to, std::string(), false};
  const std::string folder = folderOfPath(to);
  // A partial file is always its target's sibling.
  if (folderOfPath(from) != folder) {
    errno = EXDEV;
    return false;
  }
  const std::size_t slash = from.rfind('/');
  const std::string name = slash == std::string::npos ? from : from.substr(slash + 1);
  // A partial file goes through the folder held since its making, wherever that folder was
  // renamed meanwhile; any other file through its folder as named now.
  int folderFd = -1;
  {
    std::lock_guard registry(gPartsMutex);
    for (const Part& part : gParts)
      if (part.folder == folder && part.name == name) {
        folderFd = ::fcntl(part.folderFd, F_DUPFD_CLOEXEC, 0);
        break;
      }
  }
  if (folderFd < 0) folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return false;
  const bool placed = placeNewFileAt(folderFd, name, to, names, placing);
  const int saved = errno;
  ::close(folderFd);
  if (placed) {
    tell("rename", placing->placed);
    gProgress.fetch_add(1);
    if (!fnd::RunTempFolder::holds(placing->placed)) syncFolderOf(placing->placed);
  }
  errno = saved;
  return placed;
}

bool renameInto(const std::string& from, const std::string& to, bool keepExisting) {
  if (!(keepExisting ? renameOntoFreeName(from, to) : ::rename(from.c_str(), to.c_str()) == 0)) return false;
  tell("rename", to);
  const int saved = errno;
  if (!fnd::RunTempFolder::holds(to)) syncFolderOf(to);
  errno = saved;
  return true;
}

bool syncFile(int fd, const std::string& path) {
  // A working file in this program's own folder is gone by its end, whatever happens: no flush.
  if (fnd::RunTempFolder::holds(path)) return true;
  // Flushed before its rename: its writer has written it whole.
  markWritten(fd, path);
  tell("written", path);
  const int own = fd < 0 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
  const int which = fd < 0 ? own : fd;
  bool synced = which >= 0;
  gFlushes.fetch_add(1);
  gProgress.fetch_add(1);
  tell("flushing", path);
  while (synced && ::fsync(which) != 0) {
    if (errno != EINTR) synced = false;
  }
  gFlushes.fetch_sub(1);
  const int saved = errno;
  if (own >= 0) ::close(own);
  errno = saved;
  if (synced) tell("file", path);
  return synced;
}

void setSyncWatcher(SyncWatcher watcher) {
  std::lock_guard lock(gWatcherMutex);
  gWatcher = std::move(watcher);
}

std::string temporarySiblingName(const std::string& target, const std::string& serial) {
  std::string folder;
  std::string name = target;
  if (auto slash = target.rfind('/'); slash != std::string::npos) {
    folder = target.substr(0, slash + 1);
    name = target.substr(slash + 1);
  }
  return folder + "." + name + kPartMark + serial + kPartSuffix;
}

int createPartialFile(const std::string& path, int flags, int* lockFd) {
  *lockFd = -1;
  std::string folder = ".";
  std::string name = path;
  if (auto slash = path.rfind('/'); slash != std::string::npos) {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  std::unique_lock registry(gPartsMutex);
  if (gPartsClosed) {
    errno = ECANCELED;
    return -1;
  }
  registry.unlock();
  // The folder is held from here: the file is made, and removed by an ending, in this folder,
  // whatever is renamed or put under its name meanwhile.
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return -1;
  // A working file of the program's own folder is the user's alone; a file meant to stay gets
  // the ordinary permissions (the umask applies).
  const mode_t mode = fnd::RunTempFolder::holds(path) ? 0600 : 0666;
  const int fd = ::openat(folderFd, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    const int saved = errno;
    ::close(folderFd);
    errno = saved;
    return -1;
  }
  // A lock of its own descriptor: it lasts until the file is placed, whoever closes the writing
  // one first.
  const int lock = ::openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat written {};
  struct stat locked {};
  struct stat named {};
  if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &written) == 0 &&
      ::fstat(lock, &locked) == 0 && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      sameEntry(written, locked) && sameEntry(written, named)) {
    registry.lock();
    if (!gPartsClosed) {
      gParts.push_back(Part{lock, folderFd, name, written.st_dev, written.st_ino, false, folder, false, {}});
      gProgress.fetch_add(1);
      *lockFd = lock;
      return fd;
    }
    // The ending came meanwhile: the file goes again.
    registry.unlock();
    ::unlinkat(folderFd, name.c_str(), 0);
    ::close(lock);
    ::close(fd);
    ::close(folderFd);
    errno = ECANCELED;
    return -1;
  }
  // A sweep took it for an abandoned one in the moment before the lock: another name is tried.
  if (lock >= 0) ::close(lock);
  ::close(fd);
  ::close(folderFd);
  errno = EEXIST;
  return -1;
}

void setPartialFileFreeNames(int lockFd, FreeNames names) {
  std::lock_guard registry(gPartsMutex);
  for (Part& part : gParts)
    if (part.lockFd == lockFd) {
      part.newFile = true;
      part.names = std::move(names);
      return;
    }
}

void releasePartialFile(int lockFd) {
  if (lockFd < 0) return;
  int folderFd = -1;
  {
    std::lock_guard registry(gPartsMutex);
    for (auto it = gParts.begin(); it != gParts.end(); ++it)
      if (it->lockFd == lockFd) {
        folderFd = it->folderFd;
        gParts.erase(it);
        gProgress.fetch_add(1);
        break;
      }
  }
  ::close(lockFd);
  if (folderFd >= 0) ::close(folderFd);
}

void removePartialFile(int lockFd) {
  if (lockFd < 0) return;
  int folderFd = -1;
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  {
    std::lock_guard registry(gPartsMutex);
    for (const Part& part : gParts)
      if (part.lockFd == lockFd) {
        folderFd = part.folderFd;
        name = part.name;
        device = part.device;
        inode = part.inode;
        break;
      }
  }
  // Outside the registry's lock: the descriptors are the writer's until it releases them below.
  struct stat named {};
  if (folderFd >= 0 && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == device && named.st_ino == inode)
    ::unlinkat(folderFd, name.c_str(), 0);
  releasePartialFile(lockFd);
}

int endUnfinishedFiles() {
  // Taken from the registry with descriptors of their own, which a writer that places or removes
  // its file meanwhile does not close: the file system is asked outside the registry's lock.
  std::vector<Part> parts;
  {
    std::lock_guard registry(gPartsMutex);
    gPartsClosed = true;
    for (const Part& part : gParts) {
      Part own = part;
      own.lockFd = ::fcntl(part.lockFd, F_DUPFD_CLOEXEC, 0);
      own.folderFd = ::fcntl(part.folderFd, F_DUPFD_CLOEXEC, 0);
      if (own.lockFd >= 0 && own.folderFd >= 0) {
        parts.push_back(std::move(own));
        continue;
      }
      if (own.lockFd >= 0) ::close(own.lockFd);
      if (own.folderFd >= 0) ::close(own.folderFd);
    }
  }
  int removed = 0;
  for (const Part& part : parts) {
    struct stat held {};
    struct stat named {};
    // Only while the name still holds the file being written: one placed meanwhile is whole.
    if (::fstat(part.lockFd, &held) != 0 ||
        ::fstatat(part.folderFd, part.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameEntry(held, named))
      continue;
    // Whole, only its flush unfinished: its bytes are the system's, which keeps them after the
    // process ends, so it takes its name as its writer would have given it.
    const std::string target = targetOfPart(part.name);
    if (part.written && !target.empty() && part.newFile) {
      // A new picture whose name was taken meanwhile goes to the next one its writer's caller
      // gives, or is kept aside: whole, it is never removed.
      Placing placing;
      const std::string path = (part.folder == "/" ? part.folder : part.folder + "/") + target;
      if (placeNewFileAt(part.folderFd, part.name, path, part.names, &placing) || placing.keptAside) continue;
    } else if (part.written && !target.empty() && placeAt(part.folderFd, part.name, target)) {
      continue;
    }
    if (::unlinkat(part.folderFd, part.name.c_str(), 0) == 0) ++removed;
  }
  for (const Part& part : parts) {
    ::close(part.lockFd);
    ::close(part.folderFd);
  }
  gProgress.fetch_add(1);
  return removed;
}

bool flushUnderWay() { return gFlushes.load() > 0; }

void noteBytesWritten(std::size_t bytes) { gProgress.fetch_add(std::uint64_t(bytes) + 1); }

std::uint64_t unfinishedFilesProgress() { return gProgress.load(); }

std::size_t unfinishedFileCount() {
  std::lock_guard registry(gPartsMutex);
  return gParts.size();
}

int removeAbandonedSiblings(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!ourPartName(it->path().filename().string())) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    // Only a plain file of this user's that no writer holds, removed while still the same file.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(it->path().c_str(), &named) == 0 && sameEntry(held, named) &&
        ::unlink(it->path().c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

void AtomicFile::setFreeNames(FreeNames names) {
  names_ = std::move(names);
  newFile_ = true;
  if (lockFd_ >= 0) setPartialFileFreeNames(lockFd_, names_);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty())
    removePartialFile(lockFd_);
  else
    releasePartialFile(lockFd_);
}

bool AtomicFile::open() {
  static std::atomic<unsigned> counter{0};
  std::string folder = ".";
  if (auto slash = target_.rfind('/'); slash != std::string::npos) folder = slash == 0 ? "/" : target_.substr(0, slash);
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char serial[32];
    std::snprintf(serial, sizeof serial, "%u-%08x", counter++, unsigned(rd()));
    std::string candidate = temporarySiblingName(target_, serial);
    // Created with the ordinary permissions (the umask applies), unlike a mkstemp file.
    int fd = createPartialFile(candidate, O_WRONLY, &lockFd_);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = candidate;
      if (newFile_) setPartialFileFreeNames(lockFd_, names_);
      return true;
    }
    if (errno != EEXIST) {
      error_ = "cannot create a file in " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  error_ = "cannot find a free temporary name in " + folder;
  return false;
}

bool AtomicFile::place(bool keepExisting) {
  if (temp_.empty() || committed_) return false;
  if (!syncFile(fd_, temp_)) {
    error_ = std::string("cannot write the file to the disk: ") + std::strerror(errno);
    return false;
  }
  if (fd_ >= 0) {
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      error_ = std::string("cannot close the file: ") + std::strerror(errno);
      return false;
    }
  }
  if (!keepExisting) {
    if (!renameInto(temp_, target_, false)) {
      error_ = "cannot rename onto " + target_ + ": " + std::strerror(errno);
      return false;
    }
    placed_ = target_;
    committed_ = true;
    return true;
  }
  // A new file: never over what is at its name, and never removed once whole.
  Placing placing;
  if (!placeNewFile(temp_, target_, names_, &placing)) {
    nameTaken_ = placing.keptAside;
    // Still at its temporary name: whole, it stays there.
    committed_ = placing.keptAside;
    if (placing.keptAside) placed_ = placing.placed;
    error_ = placing.keptAside ? "no free name for " + target_ + ": the file stays at " + temp_
                               : "cannot rename onto " + target_ + ": " + std::strerror(errno);
    return false;
  }
  placed_ = placing.placed;
  nameTaken_ = placed_ != target_;
  keptAside_ = placing.keptAside;
  committed_ = true;
  return true;
}

bool AtomicFile::commitNew() { return place(true); }

bool AtomicFile::commit() { return place(false); }

}  // namespace imageio
