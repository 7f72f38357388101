#include "imageio/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "foundation/RunTempFolder.h"
#include "foundation/FileCalls.h"
#include "foundation/WorkingFileNames.h"
#include "imageio/FailedWorkingFiles.h"
#include "imageio/NoReplacePlacing.h"
#include "imageio/WorkingNames.h"

namespace imageio {

using namespace workingnames;

namespace {
std::mutex gWatcherMutex;
SyncWatcher gWatcher;

// The partial files this process writes now, each with the descriptors of its lock and of its
// folder: what an ending removes when it cannot wait for their writers. The registry's lock is
// never held across a call that reaches the file system (a hung network share or user-space file
// system would hold it for ever, and an ending waits for it): the file's identity is kept here.
// Where a partial file is between its writer and an ending that places it for the writer.
enum class Stage {
  Writing,        // bytes still to come
  Marking,        // every byte flushed: its writer renames it to its whole name
  Written,        // every byte in, under its working name (a new file's whole one once flushed)
  WriterPlacing,  // its writer puts it on its name
  EndingPlacing,  // an ending puts it on its name for its writer, who waits for that
  Placed,         // an ending put it somewhere (placing, placedOk): its writer takes that as its own
};
struct Part {
  std::uint64_t id;
  int lockFd;
  int folderFd;
  // Its name in its folder now; madeName as made, the one its writer knows it by.
  std::string name;
  std::string madeName;
  dev_t device;
  ino_t inode;
  // From Written on, every byte is in (its writer flushes it, or is about to): an ending puts it
  // on its name.
  Stage stage = Stage::Writing;
  // The folder's path as made, for the names asked of a new file's caller.
  std::string folder;
  // A new file (setPartialFileFreeNames): a name taken goes by these, and once whole it is never
  // removed.
  bool newFile = false;
  FreeNames names;
  // What an ending did with it for its writer.
  Placing placing;
  bool placedOk = false;
  // A new file whose bytes are flushed: a picture, never removed (removePartialFile).
  bool whole = false;
  // Where it was kept when it could not be put on a name is told to its caller: once.
  bool keptTold = false;
};
std::mutex gPartsMutex;
// Told whenever a part's stage changes: a writer waits there for an ending placing its file.
std::condition_variable gPartsChanged;
std::vector<Part> gParts;
bool gPartsClosed = false;
std::uint64_t gNextPartId = 1;
// The paths (as named when their working files were made) where this process put new files whole.
std::set<std::string> gPlacedWhole;
// The names (as asked) of new files this process kept whole elsewhere, where no name could be had.
std::set<std::string> gKeptWhole;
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
  if (fnd::FileCalls::sync(fd, {}) == 0) tell("folder", folder);
  ::close(fd);
}

// An ending put it on a visible name for its writer: nothing of it is unfinished.
bool placedForWriter(const Part& part) { return part.stage == Stage::Placed && part.placedOk; }

Part* partWithId(std::uint64_t id) {
  for (Part& part : gParts)
    if (part.id == id) return &part;
  return nullptr;
}

// The partial file `fd` (or, with fd < 0, the one at `path`) has all its bytes: marked so in the
// registry, where an ending finds it to place. The id of a new file, to be marked whole on the
// disk once flushed (markWhole); 0 otherwise.
std::uint64_t noteWritten(int fd, const std::string& path) {
  struct stat file {};
  if ((fd >= 0 ? ::fstat(fd, &file) : ::lstat(path.c_str(), &file)) != 0) return 0;
  std::lock_guard registry(gPartsMutex);
  for (Part& part : gParts) {
    if (part.device != file.st_dev || part.inode != file.st_ino || part.stage != Stage::Writing) continue;
    gProgress.fetch_add(1);
    part.stage = Stage::Written;
    gPartsChanged.notify_all();
    // A file that replaces another (settings) is never left for a later run to find.
    return part.newFile ? part.id : 0;
  }
  return 0;
}

// The new file `id`, its bytes flushed, takes its whole name: the mark, on the disk itself, that
// a later run's sweep may put it on a picture's name. Made only once the bytes are on the disk, so
// that a lost write never leaves a name that calls an empty or cut file whole. Not when an ending
// placed it meanwhile. The folder is not flushed for it: a mark the disk loses leaves an unmarked
// working file, which the sweep never puts on a picture's name (nor did its writer say it was
// saved); the placing flushes the folder.
void markWhole(std::uint64_t id) {
  int folderFd = -1;
  std::string from;
  std::string folder;
  {
    std::lock_guard registry(gPartsMutex);
    Part* part = partWithId(id);
    if (part) part->whole = true;
    if (!part || part->stage != Stage::Written) return;
    part->stage = Stage::Marking;
    folderFd = ::fcntl(part->folderFd, F_DUPFD_CLOEXEC, 0);
    from = part->name;
    folder = part->folder;
  }
  // Outside the registry's lock: the folder may be slow to answer. Refused (an odd file system),
  // the file keeps its working name: this process still places it, only a later run's sweep
  // cannot tell it whole.
  const std::string to = wholeSiblingName(from);
  const bool renamed = folderFd >= 0 && fnd::FileCalls::made(fnd::FileCalls::Kind::Rename, inFolder(folder, to), [&] {
                         return placeWithoutReplacing(folderFd, from.c_str(), folderFd, to.c_str()) ? 0 : -1;
                       }) == 0;
  if (folderFd >= 0) ::close(folderFd);
  {
    std::lock_guard registry(gPartsMutex);
    if (Part* part = partWithId(id)) {
      if (renamed) part->name = to;
      if (part->stage == Stage::Marking) part->stage = Stage::Written;
    }
    gPartsChanged.notify_all();
  }
  if (renamed) tell("whole", inFolder(folder, to));
}

// Moves the part at `name` onto `target` in the same folder, never over a name that is taken.
bool placeAt(int folderFd, const std::string& name, const std::string& target) {
  return placeWithoutReplacing(folderFd, name.c_str(), folderFd, target.c_str());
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
  std::string name = slash == std::string::npos ? from : from.substr(slash + 1);
  // A partial file goes through the folder held since its making, wherever that folder was
  // renamed meanwhile, under its name now (its whole one); any other file through its folder as
  // named now.
  int folderFd = -1;
  std::uint64_t id = 0;
  {
    std::unique_lock registry(gPartsMutex);
    for (const Part& part : gParts)
      if (part.folder == folder && (part.madeName == name || part.name == name)) {
        id = part.id;
        break;
      }
    if (id != 0) {
      // An ending placing it for its writer: the writer takes what the ending did.
      gPartsChanged.wait(registry, [id] {
        const Part* part = partWithId(id);
        return !part || (part->stage != Stage::EndingPlacing && part->stage != Stage::Marking);
      });
      Part* part = partWithId(id);
      if (part && part->stage == Stage::Placed && (part->placedOk || part->placing.keptAside)) {
        *placing = part->placing;
        if (!part->placedOk) errno = EEXIST;
        return part->placedOk;
      }
      if (part) {
        part->stage = Stage::WriterPlacing;
        name = part->name;
        folderFd = ::fcntl(part->folderFd, F_DUPFD_CLOEXEC, 0);
      }
    }
  }
  if (folderFd < 0) folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return false;
  const bool placed = placeNewFileAt(folderFd, name, to, names, placing);
  const int saved = errno;
  ::close(folderFd);
  if (placing->keptAside) {
    std::lock_guard registry(gPartsMutex);
    gKeptWhole.insert(to);
    // Kept where its bytes are, and told so: its writer's giving up tells it no second time.
    if (Part* part = id != 0 ? partWithId(id) : nullptr) part->keptTold = true;
  }
  if (placed) {
    {
      std::lock_guard registry(gPartsMutex);
      gPlacedWhole.insert(placing->placed);
    }
    tell("rename", placing->placed);
    gProgress.fetch_add(1);
    if (!fnd::RunTempFolder::holds(placing->placed)) syncFolderOf(placing->placed);
  }
  errno = saved;
  return placed;
}

bool renameInto(const std::string& from, const std::string& to, bool keepExisting) {
  const bool renamed = fnd::FileCalls::made(fnd::FileCalls::Kind::Rename, to, [&] {
                         if (keepExisting) return renameOntoFreeName(from, to) ? 0 : -1;
                         // A working file in the run's folder goes through the folder held.
                         const int why = fnd::renameWorkingFile(from, to);
                         errno = why;
                         return why == 0 ? 0 : -1;
                       }) == 0;
  if (!renamed) {
    const int saved = errno;
    if (fnd::RunTempFolder::holds(to)) FailedWorkingFiles::noteFailure(to, saved);
    errno = saved;
    return false;
  }
  tell("rename", to);
  const int saved = errno;
  if (!fnd::RunTempFolder::holds(to)) syncFolderOf(to);
  errno = saved;
  return true;
}

bool syncFile(int fd, const std::string& path) {
  // A working file in this program's own folder is gone by its end, whatever happens: no flush.
  if (fnd::RunTempFolder::holds(path)) return true;
  // Opened first: a new file marked written takes its whole name once flushed.
  const int own = fd < 0 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
  const int which = fd < 0 ? own : fd;
  // Every byte in: an ending may place it from here, whatever becomes of its flush.
  const std::uint64_t newFile = noteWritten(which, path);
  tell("written", path);
  bool synced = which >= 0;
  gFlushes.fetch_add(1);
  gProgress.fetch_add(1);
  tell("flushing", path);
  if (synced && fnd::FileCalls::sync(which, path) != 0) synced = false;
  gFlushes.fetch_sub(1);
  const int saved = errno;
  if (own >= 0) ::close(own);
  if (synced) tell("file", path);
  if (synced && newFile != 0) markWhole(newFile);
  errno = saved;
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
  const int fd = fnd::FileCalls::made(fnd::FileCalls::Kind::Open, path, [&] {
    return ::openat(folderFd, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  });
  if (fd < 0) {
    const int saved = errno;
    // Why a working file (or a picture's own) could not be begun, for the one who weighs its folder.
    FailedWorkingFiles::noteFailure(path, saved);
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
      Part part{gNextPartId++, lock, folderFd, name, name, written.st_dev, written.st_ino};
      part.folder = folder;
      gParts.push_back(std::move(part));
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

bool removePartialFile(int lockFd, int why) {
  if (lockFd < 0) return true;
  int folderFd = -1;
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  // Written whole: kept, and where told to its caller unless that was done already.
  bool keep = false;
  Placing kept;
  FreeNames names;
  {
    std::lock_guard registry(gPartsMutex);
    for (Part& part : gParts)
      if (part.lockFd == lockFd) {
        // Put in place by an ending: whole on its name, never removed.
        if (part.stage == Stage::Placed && part.placedOk) break;
        folderFd = part.folderFd;
        name = part.name;
        device = part.device;
        inode = part.inode;
        // A new file flushed whole (or kept aside by an ending) is a picture whatever failed
        // after: it stays where its bytes are, under its working name, which a later save's
        // sweep puts on a name.
        const bool keptByAnEnding = part.stage == Stage::Placed && part.placing.keptAside;
        if (part.newFile && (part.whole || keptByAnEnding)) {
          keep = true;
          if (!part.keptTold && !keptByAnEnding) {
            part.keptTold = true;
            kept = Placing{inFolder(part.folder, targetOfPart(part.madeName)), inFolder(part.folder, part.name), true};
            kept.refused = why != 0 ? why : EIO;
            names = part.names;
          }
        }
        break;
      }
  }
  // Outside the registry's lock: the descriptors are the writer's until it releases them below.
  struct stat named {};
  const bool there = folderFd >= 0 && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                     named.st_dev == device && named.st_ino == inode;
  if (keep && there && !kept.placed.empty()) {
    {
      std::lock_guard registry(gPartsMutex);
      gKeptWhole.insert(kept.wanted);
    }
    if (names.placed) names.placed(kept);
  } else if (!keep && there) {
    ::unlinkat(folderFd, name.c_str(), 0);
  }
  releasePartialFile(lockFd);
  return !keep;
}

namespace {

// Puts every partial file written whole (its flush begun) on its name for its writer, as its
// writer would (a new file by its free names, kept aside when none is left), and, when `closing`,
// removes the rest and refuses new ones: the one mechanism of every ending. A writer that comes
// back from its flush later takes what was done as its own placing. The file system is asked with
// no lock held. How many were placed and removed.
struct Taken {
  int placed = 0;
  int removed = 0;
};
Taken takeOverFiles(bool closing) {
  // Taken from the registry with descriptors of their own, which a writer that places or removes
  // its file meanwhile does not close.
  std::vector<Part> toPlace;
  std::vector<Part> toRemove;
  {
    std::unique_lock registry(gPartsMutex);
    if (closing) gPartsClosed = true;
    // At a closing, a writer renaming its file to its whole name is let finish (the closing runs
    // within its caller's bound): the file is then found by that name. An ordinary end, on the
    // main thread, leaves it to its writer.
    if (closing) gPartsChanged.wait(registry, [] {
      for (const Part& part : gParts)
        if (part.stage == Stage::Marking) return false;
      return true;
    });
    for (Part& part : gParts) {
      const bool place = part.stage == Stage::Written && (closing || part.newFile);
      const bool remove = closing && part.stage == Stage::Writing;
      if (!place && !remove) continue;
      Part own = part;
      own.lockFd = ::fcntl(part.lockFd, F_DUPFD_CLOEXEC, 0);
      own.folderFd = ::fcntl(part.folderFd, F_DUPFD_CLOEXEC, 0);
      if (own.lockFd < 0 || own.folderFd < 0) {
        if (own.lockFd >= 0) ::close(own.lockFd);
        if (own.folderFd >= 0) ::close(own.folderFd);
        continue;
      }
      if (place) part.stage = Stage::EndingPlacing;
      (place ? toPlace : toRemove).push_back(std::move(own));
    }
  }
  Taken taken;
  for (const Part& part : toPlace) {
    struct stat held {};
    struct stat named {};
    Placing placing{std::string(), std::string(), false};
    bool placed = false;
    // Only while the name still holds the file being written.
    if (::fstat(part.lockFd, &held) == 0 &&
        ::fstatat(part.folderFd, part.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(held, named)) {
      // Whole, only its flush unfinished: its bytes are the system's, which keeps them after the
      // process ends, so it takes its name as its writer would have given it.
      const std::string target = targetOfPart(part.name);
      const std::string path = inFolder(part.folder, target);
      if (target.empty()) {
      } else if (part.newFile) {
        // A new picture whose name was taken meanwhile goes to the next one its writer's caller
        // gives, or is kept aside: whole, it is never removed.
        placed = placeNewFileAt(part.folderFd, part.name, path, part.names, &placing);
      } else if (placeAt(part.folderFd, part.name, target)) {
        placing = Placing{path, path, false};
        placed = true;
      }
    }
    if (placed) {
      ++taken.placed;
    } else if (closing && !part.newFile && !placing.keptAside) {
      // A file that replaces another, its name taken meanwhile by someone else's: the end of its
      // writing goes, as a failed one's would.
      if (::fstat(part.lockFd, &held) == 0 &&
          ::fstatat(part.folderFd, part.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(held, named) &&
          ::unlinkat(part.folderFd, part.name.c_str(), 0) == 0)
        ++taken.removed;
    }
    std::lock_guard registry(gPartsMutex);
    if (placed) gPlacedWhole.insert(placing.placed);
    if (placing.keptAside) gKeptWhole.insert(placing.wanted);
    if (Part* own = partWithId(part.id)) {
      // Not put anywhere: its writer goes on as before (or, at a closing, it stays as it is).
      own->stage = placed || placing.keptAside ? Stage::Placed : Stage::Written;
      own->placing = placing;
      own->placedOk = placed;
    }
    gPartsChanged.notify_all();
  }
  for (const Part& part : toRemove) {
    struct stat held {};
    struct stat named {};
    if (::fstat(part.lockFd, &held) == 0 &&
        ::fstatat(part.folderFd, part.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(held, named) &&
        ::unlinkat(part.folderFd, part.name.c_str(), 0) == 0)
      ++taken.removed;
  }
  for (const std::vector<Part>* list : {&toPlace, &toRemove})
    for (const Part& part : *list) {
      ::close(part.lockFd);
      ::close(part.folderFd);
    }
  gProgress.fetch_add(1);
  return taken;
}

}  // namespace

int endUnfinishedFiles() { return takeOverFiles(true).removed; }

int placeWrittenFiles() { return takeOverFiles(false).placed; }

bool placedWhole(const std::string& path) {
  std::lock_guard registry(gPartsMutex);
  return gPlacedWhole.count(path) > 0 || gKeptWhole.count(path) > 0;
}

std::string wholeSiblingName(const std::string& part) {
  if (!endsWith(part, kPartSuffix)) return part;
  return part.substr(0, part.size() - std::strlen(kPartSuffix)) + kWholeSuffix;
}

bool flushUnderWay() { return gFlushes.load() > 0; }

void noteBytesWritten(std::size_t bytes) { gProgress.fetch_add(std::uint64_t(bytes) + 1); }

std::uint64_t unfinishedFilesProgress() { return gProgress.load(); }

std::size_t unfinishedFileCount() {
  std::lock_guard registry(gPartsMutex);
  std::size_t count = 0;
  for (const Part& part : gParts)
    if (!placedForWriter(part)) ++count;
  return count;
}

std::vector<UnfinishedFile> unfinishedFiles() {
  std::lock_guard registry(gPartsMutex);
  std::vector<UnfinishedFile> files;
  for (const Part& part : gParts)
    if (!placedForWriter(part))
      files.push_back(UnfinishedFile{inFolder(part.folder, targetOfPart(part.madeName)), inFolder(part.folder, part.name),
                                     part.stage != Stage::Writing});
  return files;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

void AtomicFile::setFreeNames(FreeNames names) {
  names_ = std::move(names);
  newFile_ = true;
  if (lockFd_ >= 0) setPartialFileFreeNames(lockFd_, names_);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  // One written whole is kept even so (removePartialFile).
  if (!committed_ && !temp_.empty())
    removePartialFile(lockFd_, failedWith_);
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
    failedWith_ = errno;
    error_ = std::string("cannot write the file to the disk: ") + std::strerror(errno);
    return false;
  }
  if (fd_ >= 0) {
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      failedWith_ = errno;
      error_ = std::string("cannot close the file: ") + std::strerror(errno);
      return false;
    }
  }
  if (!keepExisting) {
    if (!renameInto(temp_, target_, false)) {
      failedWith_ = errno;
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
    failedWith_ = errno;
    if (placing.keptAside) {
      // Still at its working name, which its caller was told: whole, it stays there, kept as one
      // kept aside under a visible name is, for a later save's sweep to place.
      placed_ = placing.placed;
      nameTaken_ = placing.refused == 0;
      keptAside_ = true;
      committed_ = true;
      return true;
    }
    error_ = "cannot rename onto " + target_ + ": " + std::strerror(failedWith_);
    return false;
  }
  placed_ = placing.placed;
  nameTaken_ = placed_ != target_ && placing.refused == 0;
  keptAside_ = placing.keptAside;
  committed_ = true;
  return true;
}

bool AtomicFile::commitNew() { return place(true); }

bool AtomicFile::commit() { return place(false); }

}  // namespace imageio
