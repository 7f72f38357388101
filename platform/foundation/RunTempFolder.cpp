#include "foundation/RunTempFolder.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/AccountGroups.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/HeldFolder.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"

namespace fnd {

namespace fs = std::filesystem;

namespace {

// This program's folder in each base folder it was asked for, held by descriptors from its
// making: the base, the folder itself (with its device and inode) and its locked owner file.
struct Made {
  std::string path;
  std::string name;  // its name in the base
  int baseFd = -1;
  int folderFd = -1;
  int ownerFd = -1;
  struct stat id {};
  int error = 0;  // why no folder was made
};

std::mutex gMutex;
std::map<std::string, Made> gFolders;

// A folder is made as "trivolan-new-XXXXXX", gets its locked owner file, and only then takes its
// final name: a sweep never sees a finished folder in use without its lock.
constexpr const char* kNewPrefix = "trivolan-new-";
constexpr const char* kMark = RunTempFolder::kOwnerMark;
const std::size_t kMarkSize = std::strlen(RunTempFolder::kOwnerMark);

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where a base folder's making lock lies: the folder that holds it, held open from the moment it
// was found, and the lock's name in it. Taken, and removed at the end, through that folder: a base
// renamed away meanwhile loses its lock file all the same, and nothing is removed where its name
// now leads.
struct LockPlace {
  int folderFd = -1;
  std::string name;
};

// The making locks this program used, each with the folder that holds it, keyed by the base and
// the lock's name: the end removes their lock files through them. One base may have had two (its
// lock lies elsewhere while the base is missing or others may write there, in the base once it is
// the user's alone).
std::map<std::pair<std::string, std::string>, LockPlace> gLockedBases;

// While a program makes a folder in a base folder, it holds that base's making lock shared; a
// sweep removes half-made folders only while it holds it alone, so never one that is being made.
// The lock lies where only the user can make names: in the base itself when only the user can
// write there, else in the user's runtime folder or the settings folder, named after the base. In
// a folder others can write to, another user could take its name first and keep every folder
// from being made.
LockPlace makingLockPlace(const std::string& base) {
  struct stat st {};
  const int baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd >= 0 && ::fstat(baseFd, &st) == 0 && st.st_uid == ::geteuid() &&
      !AccountGroups::othersMayWrite(st.st_mode, st.st_gid))
    return LockPlace{baseFd, ".trivolan-making"};
  if (baseFd >= 0) ::close(baseFd);
  // FNV-1a: the same name for the base in every program of the user's.
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : base) hash = (hash ^ c) * 1099511628211ULL;
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    const int fd = ::open(runtime, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
      return LockPlace{fd, std::string("trivolan-making-") + key};
    if (fd >= 0) ::close(fd);
  }
  const std::string settings = Paths::configDir();
  std::error_code ignored;
  fs::create_directories(settings, ignored);
  return LockPlace{::open(settings.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), std::string(".trivolan-making-") + key};
}

void closePlace(LockPlace& place) {
  if (place.folderFd >= 0) ::close(std::exchange(place.folderFd, -1));
}

// The making lock in `place` taken as `how` (LOCK_SH, LOCK_EX | LOCK_NB); -1 when not had. Only
// a plain file of this user's, and still the one of that name once locked (whoever holds it
// alone may remove it: see dropMakingLock).
int takeMakingLock(const LockPlace& place, int how) {
  if (place.folderFd < 0) return -1;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::openat(place.folderFd, place.name.c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid() || ::flock(fd, how) != 0) {
      ::close(fd);
      return -1;
    }
    struct stat named {};
    if (::fstatat(place.folderFd, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(held, named))
      return fd;
    ::close(fd);
  }
  return -1;
}

// Lets go of a making lock held alone, removing its file (at the program's end) through the folder
// held: nothing of it stays behind once no program is at work in the base. A program that opened
// it meanwhile finds it gone once it holds it, and makes it again.
void dropMakingLock(const LockPlace& place, int fd) {
  if (fd < 0) return;
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) == 0 && ::fstatat(place.folderFd, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      sameEntry(held, named))
    ::unlinkat(place.folderFd, place.name.c_str(), 0);
  ::close(fd);
}

// Keeps `place` as where a making lock of `base` lies, for the end; of one name the first one
// found stays. Called with gMutex held.
void rememberLockPlace(const std::string& base, LockPlace& place) {
  if (place.folderFd < 0) return;
  if (gLockedBases.emplace(std::make_pair(base, place.name), place).second) {
    place.folderFd = -1;
    return;
  }
  closePlace(place);
}

std::string runFolderBase(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void closeMade(Made& made) {
  for (int* fd : {&made.ownerFd, &made.folderFd, &made.baseFd})
    if (*fd >= 0) ::close(std::exchange(*fd, -1));
}

// Removes a folder of ours through its descriptors: what it holds, its owner file last (so one
// cut short keeps its mark and a later sweep finishes it), then the folder itself while its name
// in the base still holds it. Whatever took its name, or was mounted there, stays. The owner file
// is closed before it is removed: NFS and FUSE keep a file removed while open under a hidden
// name, and the folder would then stay for good, without the mark a sweep looks for.
bool removeHeld(int baseFd, const std::string& name, int folderFd, const struct stat& id, int* ownerFd) {
  if (folderFd < 0 || !HeldFolder::empty(folderFd, RunTempFolder::kOwnerFile)) return false;
  if (*ownerFd >= 0) ::close(std::exchange(*ownerFd, -1));
  ::unlinkat(folderFd, RunTempFolder::kOwnerFile, 0);
  return baseFd >= 0 && HeldFolder::removeIfSame(baseFd, name, id);
}

void removeMade(Made& made) {
  removeHeld(made.baseFd, made.name, made.folderFd, made.id, &made.ownerFd);
  closeMade(made);
}

}  // namespace

// Why `base` may not hold working folders, 0 when it may: a folder in which another account can
// rename or replace entries (its owner, when that is neither this user nor the superuser; without
// the sticky bit, anyone others' rights let write, or any account in a group that may write other
// than the user's own) could put another folder under our folder's name, or take ours away. A
// folder of the user's that only the user's own group may write to is the user's alone.
int RunTempFolder::whyNotInHeld(int baseFd) {
  struct stat st {};
  if (::fstat(baseFd, &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return AccountGroups::othersMayRenameIn(st) ? RunTempFolder::kOthersCanRename : 0;
}

namespace {

std::string randomSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<unsigned> counter{0};
    const unsigned long long seed = (static_cast<unsigned long long>(::getpid()) << 20) ^ counter++ ^
                                    static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 8));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

Made makeFolderWithoutTheMakingLock(const std::string& base);
Made makeFolderHoldingTheMakingLock(const std::string& base, const char* prefix);

Made makeFolder(const std::string& base) {
  // Shared with other makers; a sweep waits for none of them but leaves half-made folders alone
  // while any is at work.
  LockPlace place = makingLockPlace(base);
  const int making = takeMakingLock(place, LOCK_SH);
  rememberLockPlace(base, place);
  if (making < 0) return makeFolderWithoutTheMakingLock(base);
  Made made = makeFolderHoldingTheMakingLock(base, kNewPrefix);
  ::close(making);
  return made;
}

// No making lock to be had: the folder is made under its final name at once, still private to
// this program; a sweep that meets it before its owner file is marked leaves it alone.
Made makeFolderWithoutTheMakingLock(const std::string& base) { return makeFolderHoldingTheMakingLock(base, RunTempFolder::kPrefix); }

Made makeFolderHoldingTheMakingLock(const std::string& base, const char* prefix) {
  Made made;
  auto fail = [&made](int error) {
    closeMade(made);
    Made failed;
    failed.error = error;
    return failed;
  };
  made.baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (made.baseFd < 0) return fail(errno);
  if (const int refused = RunTempFolder::whyNotInHeld(made.baseFd)) return fail(refused);
  for (int attempt = 0;; ++attempt) {
    made.name = prefix + randomSuffix();
    if (::mkdirat(made.baseFd, made.name.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt >= 100) return fail(errno);
  }
  made.folderFd = ::openat(made.baseFd, made.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // The folder just made, not one put in its place: this user's, private and empty. Anything else
  // under the name is left as it is.
  if (made.folderFd < 0) return fail(errno);
  if (::fstat(made.folderFd, &made.id) != 0 || made.id.st_uid != ::geteuid() || (made.id.st_mode & 077) != 0 ||
      !HeldFolder::isEmpty(made.folderFd))
    return fail(EEXIST);
  made.ownerFd =
      ::openat(made.folderFd, RunTempFolder::kOwnerFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made.ownerFd < 0 || ::flock(made.ownerFd, LOCK_EX | LOCK_NB) != 0 ||
      ::write(made.ownerFd, kMark, kMarkSize) != static_cast<ssize_t>(kMarkSize)) {
    const int error = made.ownerFd < 0 ? errno : errno ? errno : EIO;
    removeMade(made);
    return fail(error);
  }
  if (prefix != std::string(RunTempFolder::kPrefix)) {
    // Never over another entry: a name taken meanwhile gets another suffix. On a file system
    // whose rename takes no flags (NFS, SMB, FUSE), the name is checked under the making lock
    // held: only the user's programs make names with this prefix where the lock lies in the base,
    // and elsewhere a folder of another account's is never replaced (the sticky bit or the
    // base refused as one others can rename in).
    std::string final;
    int renamed = -1;
    for (int attempt = 0; attempt < 100 && renamed != 0; ++attempt) {
      final = std::string(RunTempFolder::kPrefix) + randomSuffix();
      renamed = FileManager::renameWithoutReplacing(made.baseFd, made.name, final);
      if (renamed != 0 && errno != EEXIST) break;
    }
    if (renamed != 0) {
      const int error = errno;
      removeMade(made);
      return fail(error);
    }
    made.name = final;
    if (!HeldFolder::isSame(made.baseFd, made.name, made.id)) {
      removeMade(made);
      return fail(EEXIST);
    }
  }
  made.path = base + "/" + made.name;
  return made;
}

// Why the last path() found no folder to hand out.
RunTempFolder::Refusal gRefusal;

// The folders a request named for its working files (privateFor): never given up.
std::set<std::string> gNamed;

// This program's folder in `base`, or "" when it cannot be made (the reason in *refusal).
std::string folderIn(const std::string& base, RunTempFolder::Refusal* refusal) {
  std::lock_guard guard(gMutex);
  Made& made = gFolders[base];
  if (made.path.empty()) made = makeFolder(base);
  if (made.path.empty() && refusal) *refusal = RunTempFolder::Refusal{base, made.error ? made.error : EIO};
  return made.path;
}

}  // namespace


bool RunTempFolder::holds(const std::string& path) {
  std::lock_guard guard(gMutex);
  for (const auto& [base, made] : gFolders)
    if (!made.path.empty() && path.size() > made.path.size() + 1 && path.compare(0, made.path.size(), made.path) == 0 &&
        path[made.path.size()] == '/')
      return true;
  return false;
}

int RunTempFolder::openHeld(const std::string& folder) {
  const std::string wanted = runFolderBase(folder);
  std::lock_guard guard(gMutex);
  for (const auto& [base, made] : gFolders)
    if (!made.path.empty() && made.path == wanted && made.folderFd >= 0)
      return ::fcntl(made.folderFd, F_DUPFD_CLOEXEC, 0);
  errno = ENOENT;
  return -1;
}

RunTempFolder::Refusal RunTempFolder::refusal() {
  std::lock_guard guard(gMutex);
  return gRefusal;
}

std::string RunTempFolder::reasonText(int error) {
  if (error == kOthersCanRename)
    return Bundle::main().localizedString("IDS_TEMP_OTHERS_CAN_RENAME",
                                          "other accounts can rename or replace what it holds", "UserInterface");
  return std::strerror(error != 0 ? error : EIO);
}

int RunTempFolder::whyNotIn(const std::string& base) {
  const int fd = ::open(runFolderBase(base).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int why = RunTempFolder::whyNotInHeld(fd);
  ::close(fd);
  return why;
}

namespace {

// The causes advice is given for, by the end of the advice's key.
const char* adviceCause(int error) {
  return error == RunTempFolder::kOthersCanRename ? "OTHERS_CAN_RENAME" : FileManager::causeOf(error);
}

// Whether the advice for `cause` sends the user to another folder: the way to name one differs
// between the folder the run reads TMPDIR for and a folder someone chose.
bool namesAnotherFolder(const std::string& cause) {
  return cause == "NAME_TOO_LONG" || cause == "READ_ONLY" || cause == "UNSUPPORTED";
}

bool sameFolder(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() &&
         fs::path(runFolderBase(a)).lexically_normal() == fs::path(runFolderBase(b)).lexically_normal();
}

std::string wantedNow();

// How the user names another folder in place of `folder`: TMPDIR for the folder the run reads it
// for, "TempFilePath" in the preferences for the folder they name (by default "temp" in the
// settings folder), a request's "TemporaryPath" for any other.
const char* namedBy(const std::string& folder) {
  if (sameFolder(folder, Paths::tempDir())) return "_TMPDIR";
  if (sameFolder(folder, Paths::configDir() + "/temp") || sameFolder(folder, wantedNow())) return "_PREFERENCES";
  return "_REQUEST";
}

std::string advice(const char* kind, int error, const std::string& folder) {
  const std::string cause = adviceCause(error);
  const std::string key =
      std::string("IDS_TEMP_") + kind + "_" + cause + (namesAnotherFolder(cause) ? namedBy(folder) : "");
  return Bundle::main().localizedString(key, "", "UserInterface");
}

}  // namespace

std::string RunTempFolder::adviceText(int error, const std::string& folder) { return advice("ADVICE", error, folder); }

std::string RunTempFolder::adviceForReason(const std::string& reason, const std::string& folder) {
  return adviceText(reason == reasonText(kOthersCanRename) ? kOthersCanRename : FileManager::errorOf(reason), folder);
}

std::string RunTempFolder::nextStartAdviceText(int error, const std::string& folder) {
  return advice("NEXT_START", error, folder);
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
      Made& made = found->second;
      // Still under its name and writable: the usual case. A folder removed, moved away or made
      // read-only while the program runs is given up (what it still holds of ours removed through
      // its descriptor) and made again, or replaced below.
      if (HeldFolder::isSame(made.baseFd, made.name, made.id) &&
          ::faccessat(made.folderFd, ".", W_OK | X_OK, AT_EACCESS) == 0)
        return made.path;
      removeMade(made);
      gFolders.erase(found);
    }
  }
  RunTempFolder::sweepAbandonedIn(folder);
  return folderIn(folder, refusal);
}

}  // namespace

namespace {

// The run's one temporary folder, chosen once the preferences are known. Taken before gMutex,
// never inside it.
std::mutex gChoiceMutex;
struct Choice {
  bool made = false;
  std::string wanted;              // the folder asked for
  std::string base;                // the folder used: `wanted` or the fallback; "" when none
  RunTempFolder::Refusal notUsed;  // `wanted`, when given up for the fallback
  bool told = false;               // whether notUsed was handed out to be told
  bool toPost = false;             // notUsed was set since kNotUsedNotification was last posted
} gChoice;

// The folder the preferences chose for the run; "" before a choice.
std::string wantedNow() {
  std::lock_guard choosing(gChoiceMutex);
  return gChoice.made ? gChoice.wanted : std::string();
}

// Posts kNotUsedNotification when the choice's folder was given up since the last post and the
// user has not been told yet. Called with no lock held: an observer may ask at once.
void postNotUsed() {
  bool post = false;
  {
    std::lock_guard choosing(gChoiceMutex);
    post = std::exchange(gChoice.toPost, false) && !gChoice.told;
  }
  if (post) NotificationCenter::defaultCenter().post(RunTempFolder::kNotUsedNotification);
}

// Whether a folder of ours made in `base` is held.
bool holdsFolderIn(const std::string& base) {
  std::lock_guard guard(gMutex);
  const auto found = gFolders.find(base);
  return found != gFolders.end() && !found->second.path.empty();
}

// Why the folder of ours held in `base` takes no file now (its disk filled, it was made
// read-only); 0 when it takes them, or when none is held there. Nothing of it is
// removed: files of the run may still be read from it, and the end removes it.
int whyHeldFolderInTakesNoFiles(const std::string& base) {
  int folderFd = -1;
  {
    std::lock_guard guard(gMutex);
    const auto found = gFolders.find(base);
    if (found == gFolders.end() || found->second.path.empty() || found->second.folderFd < 0) return 0;
    // One gone or replaced is made again there (madeIn), as the base allows.
    if (!HeldFolder::isSame(found->second.baseFd, found->second.name, found->second.id)) return 0;
    folderFd = ::fcntl(found->second.folderFd, F_DUPFD_CLOEXEC, 0);
  }
  if (folderFd < 0) return errno;
  const int why = FileManager::whyHeldFolderTakesNoFiles(folderFd);
  ::close(folderFd);
  return why;
}

// Why `base` cannot hold the run's folder as it stands: refused by the rule every folder meets
// (whyNotInHeld), or, held, it takes no file (read-only, full). 0 when it may.
int whyNotUsable(const std::string& base) {
  const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int why = RunTempFolder::whyNotInHeld(fd);
  if (why == 0) why = FileManager::whyHeldFolderTakesNoFiles(fd);
  ::close(fd);
  return why;
}

void setRefusal(const RunTempFolder::Refusal& refusal) {
  std::lock_guard guard(gMutex);
  gRefusal = refusal;
}

}  // namespace

std::string RunTempFolder::fallbackFor(const std::string& wanted) {
  const std::string settings = runFolderBase(Paths::configDir() + "/temp");
  return runFolderBase(wanted) == settings ? runFolderBase(Paths::tempDir()) : settings;
}

namespace {

// The run's folder in `base`, unless the folder is refused as it stands or (while no folder of
// ours is held there) takes no file: then nothing of ours is made in it, not even a sweep. "" and
// `why` set when none is had.
std::string madeInUsable(const std::string& base, RunTempFolder::Refusal* why) {
  // A folder of ours held there is asked whether it still takes files too: a disk that filled
  // during the run gives it up as one found full at its first use.
  const bool held = holdsFolderIn(base);
  int refused = held ? RunTempFolder::whyNotIn(base) : whyNotUsable(base);
  if (refused == 0 && held) refused = whyHeldFolderInTakesNoFiles(base);
  if (refused != 0) {
    *why = RunTempFolder::Refusal{base, refused};
    return {};
  }
  return madeIn(base, why);
}

// The run's folder in the choice's base, made on first use; when it cannot be made there, the one
// fallback takes its place for the rest of the run. When neither could take it, each use tries
// again, from the folder chosen. Called with gChoiceMutex held.
std::string madeForTheChoice() {
  RunTempFolder::Refusal why;
  if (!gChoice.base.empty() && gChoice.base != gChoice.wanted) {
    if (std::string made = madeInUsable(gChoice.base, &why); !made.empty()) return made;
    // The fallback in use can no longer take the run's folder (removed meanwhile, say): this same
    // use tries again from the folder chosen, rather than failing once where the next use would not.
  }
  gChoice.base = gChoice.wanted;
  why = {};
  if (std::string made = madeInUsable(gChoice.base, &why); !made.empty()) return made;
  // One fallback: the settings folder's "temp", or the temporary folder when that one was chosen;
  // made for the program (0700) when missing.
  const std::string fallback = RunTempFolder::fallbackFor(gChoice.wanted);
  std::error_code ignored;
  fs::create_directories(fs::path(fallback).parent_path(), ignored);
  ::mkdir(fallback.c_str(), 0700);
  if (fallback != gChoice.wanted) {
    if (std::string made = madeIn(fallback, nullptr); !made.empty()) {
      gChoice.base = fallback;
      gChoice.notUsed = RunTempFolder::Refusal{why.folder, why.error, fallback};
      gChoice.toPost = true;
      return made;
    }
  }
  // None to be had: the scan refuses at its start, naming the folder chosen.
  gChoice.base.clear();
  setRefusal(why);
  return {};
}

}  // namespace

std::string RunTempFolder::choose(const std::string& wanted, bool make) {
  std::string made;
  {
    std::lock_guard choosing(gChoiceMutex);
    const std::string first = runFolderBase(wanted.empty() ? Paths::tempDir() : wanted);
    bool now = make;
    if (!gChoice.made || gChoice.wanted != first) {
      Choice fresh;
      fresh.made = true;
      fresh.wanted = first;
      fresh.base = first;
      fresh.told = gChoice.told;
      gChoice = fresh;
      // A folder others can rename in, or one that takes no file as it stands, is given up at
      // once, so that the user hears it at the start; the folder itself is made at its first use.
      now = now || whyNotUsable(first) != 0;
    }
    if (now) made = madeForTheChoice();
  }
  postNotUsed();
  return made;
}

std::string RunTempFolder::path() {
  std::unique_lock choosing(gChoiceMutex);
  if (!gChoice.made) {
    choosing.unlock();
    return folderIn(runFolderBase(Paths::tempDir()), &gRefusal);
  }
  const std::string made = madeForTheChoice();
  choosing.unlock();
  postNotUsed();
  return made;
}

std::string RunTempFolder::chosenBase() {
  std::lock_guard choosing(gChoiceMutex);
  return gChoice.made ? gChoice.base : std::string();
}

RunTempFolder::Refusal RunTempFolder::takeNotUsedToTell() {
  std::lock_guard choosing(gChoiceMutex);
  if (gChoice.notUsed.error == 0 || std::exchange(gChoice.told, true)) return {};
  return gChoice.notUsed;
}

bool RunTempFolder::isFolderCause(int error) {
  // Every refusal a call on a file meets is its folder's (a full disk, a quota, a read-only
  // remount, the folder gone, the disk failing, the rights taken away, calls interrupted past
  // bearing), but the program's own: its ending, a descriptor it lost, memory it ran out of.
  return error > 0 && error != kOthersCanRename && error != ECANCELED && error != EBADF && error != EFAULT &&
         error != ENOMEM;
}

bool RunTempFolder::mayGiveUp(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string base = givenFor(runFolderBase(folder));
  std::lock_guard choosing(gChoiceMutex);
  {
    std::lock_guard guard(gMutex);
    if (gNamed.count(base) != 0) return false;
  }
  return gChoice.made && base == gChoice.wanted && RunTempFolder::fallbackFor(gChoice.wanted) != gChoice.wanted;
}

std::string RunTempFolder::giveUp(const std::string& folder, int error) {
  if (!isFolderCause(error) || !mayGiveUp(folder)) return {};
  std::string made;
  {
    std::lock_guard choosing(gChoiceMutex);
    // Chosen anew meanwhile: nothing of this folder is given up.
    if (!gChoice.made || givenFor(runFolderBase(folder)) != gChoice.wanted) return {};
    if (gChoice.base != gChoice.wanted && !gChoice.base.empty()) {
      // Given up already (by another writer of the run): the fallback's folder.
      RunTempFolder::Refusal why;
      made = madeInUsable(gChoice.base, &why);
    } else {
      const std::string fallback = RunTempFolder::fallbackFor(gChoice.wanted);
      std::error_code ignored;
      fs::create_directories(fs::path(fallback).parent_path(), ignored);
      ::mkdir(fallback.c_str(), 0700);
      RunTempFolder::Refusal why;
      if (fallback != gChoice.wanted) made = madeInUsable(fallback, &why);
      if (!made.empty()) {
        gChoice.base = fallback;
        gChoice.notUsed = RunTempFolder::Refusal{gChoice.wanted, error, fallback};
        gChoice.toPost = true;
      } else {
        // Neither takes the run's folder: the run stops naming the folder chosen and why.
        setRefusal(RunTempFolder::Refusal{gChoice.wanted, error});
      }
    }
  }
  postNotUsed();
  return made;
}

std::string RunTempFolder::tryAgainAfter(const std::string& folder, int error) {
  if (folder.empty() || !isFolderCause(error)) return {};
  std::lock_guard choosing(gChoiceMutex);
  // Only the fallback in use, for the folder chosen from the preferences.
  if (!gChoice.made || gChoice.base.empty() || gChoice.base == gChoice.wanted) return {};
  if (givenFor(runFolderBase(folder)) != gChoice.base) return {};
  // For this use alone: the run stays in the fallback, the folder chosen given up as it was.
  RunTempFolder::Refusal why;
  if (std::string made = madeInUsable(gChoice.wanted, &why); !made.empty()) return made;
  return madeInUsable(gChoice.base, &why);
}

std::string RunTempFolder::movedTo(const std::string& folder) {
  if (folder.empty() || !mayGiveUp(folder)) return {};
  std::lock_guard choosing(gChoiceMutex);
  if (!gChoice.made || givenFor(runFolderBase(folder)) != gChoice.wanted) return {};
  if (gChoice.base == gChoice.wanted || gChoice.base.empty()) return {};
  RunTempFolder::Refusal why;
  return madeInUsable(gChoice.base, &why);
}

std::string RunTempFolder::fallbackPathFor(const std::string& folder) {
  if (folder.empty() || !mayGiveUp(folder)) return {};
  std::lock_guard choosing(gChoiceMutex);
  if (!gChoice.made || givenFor(runFolderBase(folder)) != gChoice.wanted) return {};
  const std::string fallback = RunTempFolder::fallbackFor(gChoice.wanted);
  if (fallback == gChoice.wanted) return {};
  std::error_code ignored;
  fs::create_directories(fs::path(fallback).parent_path(), ignored);
  ::mkdir(fallback.c_str(), 0700);
  RunTempFolder::Refusal why;
  return madeInUsable(fallback, &why);
}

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
    gNamed.insert(folder);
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
  std::lock_guard choosing(gChoiceMutex);
  gChoice = Choice{};
  std::lock_guard guard(gMutex);
  for (auto& [base, made] : gFolders) removeMade(made);
  // The making locks too, through the folders that held them, unless another program is at work
  // in that base now.
  for (auto& [key, place] : gLockedBases) {
    dropMakingLock(place, takeMakingLock(place, LOCK_EX | LOCK_NB));
    closePlace(place);
  }
  gLockedBases.clear();
  gFolders.clear();
  gNamed.clear();
}

int RunTempFolder::sweepAbandoned() { return sweepAbandonedIn(Paths::tempDir(), true); }

namespace {

// Whether the folder open as `folderFd` carries the owner file a program of this user's made,
// with its mark; its descriptor in *ownerFd (-1 when not).
bool carriesOurMark(int folderFd, int* ownerFd) {
  *ownerFd = ::openat(folderFd, RunTempFolder::kOwnerFile, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (*ownerFd < 0) return false;
  struct stat st {};
  char mark[64] = {};
  if (::fstat(*ownerFd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      ::pread(*ownerFd, mark, kMarkSize, 0) == static_cast<ssize_t>(kMarkSize) && std::memcmp(mark, kMark, kMarkSize) == 0)
    return true;
  ::close(std::exchange(*ownerFd, -1));
  return false;
}

}  // namespace

int RunTempFolder::sweepAbandonedIn(const std::string& base, bool withMakingLock) {
  int removed = 0;
  // Alone with the base folder: no program is making a folder in it, so a half-made one is left.
  LockPlace place = makingLockPlace(runFolderBase(base));
  const int making = takeMakingLock(place, LOCK_EX | LOCK_NB);
  const int baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct statx baseId {};
  if (baseFd >= 0 && ::statx(baseFd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &baseId) == 0) {
    for (const std::string& name : HeldFolder::entries(baseFd)) {
      // Finished folders, and folders a program was killed in the middle of making.
      auto named = [&name](const std::string& prefix) {
        return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
      };
      if (!named(kPrefix) && !(named(kNewPrefix) && making >= 0)) continue;
      // Only a real folder of this user's, private, on the base's own mount (never a link, nor
      // what is mounted in its place), carrying the mark of a program of this user's: a folder that
      // merely has the name is not ours.
      const int folderFd = ::openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (folderFd < 0) continue;
      struct statx sx {};
      struct stat id {};
      int ownerFd = -1;
      const bool ours = ::fstat(folderFd, &id) == 0 && id.st_uid == ::geteuid() && (id.st_mode & 077) == 0 &&
                        ::statx(folderFd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &sx) == 0 &&
                        sx.stx_dev_major == baseId.stx_dev_major && sx.stx_dev_minor == baseId.stx_dev_minor &&
                        ((sx.stx_mask & baseId.stx_mask & STATX_MNT_ID) == 0 || sx.stx_mnt_id == baseId.stx_mnt_id) &&
                        HeldFolder::isSame(baseFd, name, id) && carriesOurMark(folderFd, &ownerFd);
      // A folder whose owner file is locked is in use by its program.
      if (ours && ::flock(ownerFd, LOCK_EX | LOCK_NB) == 0 && removeHeld(baseFd, name, folderFd, id, &ownerFd)) ++removed;
      if (ownerFd >= 0) ::close(ownerFd);
      ::close(folderFd);
    }
  }
  if (baseFd >= 0) ::close(baseFd);
  // Held alone, at a start: no program is at work in the base, and its lock file goes too (a
  // program that opened it meanwhile finds it gone once it holds it, and makes it again). Kept
  // by the sweeps before a folder is made, which would only make it again.
  if (making >= 0 && withMakingLock) {
    dropMakingLock(place, making);
  } else if (making >= 0) {
    ::close(making);
  }
  std::lock_guard guard(gMutex);
  rememberLockPlace(runFolderBase(base), place);
  return removed;
}

}  // namespace fnd
