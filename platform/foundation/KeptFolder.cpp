#include "foundation/KeptFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "foundation/AccountGroups.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"

namespace fnd {

namespace {

std::mutex gLastMutex;
KeptFolder::Kept gLast;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

std::string trimmedFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ownKeptName() { return "trivolan-kept-" + std::to_string(::geteuid()); }

std::string words(const char* key) { return Bundle::main().localizedString(key, "", "UserInterface"); }

// The kept folder inside the base open as `baseFd`, made (0700) when `make` and missing; only the
// user's own private folder, never what a link under its name leads to. Else why, in *why.
Fd openKept(int baseFd, bool make, std::string* why, bool* madeNow = nullptr) {
  const std::string name = ownKeptName();
  const bool made = make && ::mkdirat(baseFd, name.c_str(), 0700) == 0;
  const int makeError = make && !made && errno != EEXIST ? errno : 0;
  if (madeNow) *madeNow = made;
  Fd kept(::openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!kept) {
    const int error = makeError ? makeError : errno;
    // Something under the name; else the folder could not be made (a full disk, no right to write).
    if (::fstatat(baseFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      *why = words(S_ISLNK(st.st_mode) ? "IDS_KEPT_TAKEN_LINK" : "IDS_KEPT_TAKEN_NOT_FOLDER");
    errno = error;
    return Fd();
  }
  if (::fstat(kept.get(), &st) != 0 || st.st_uid != ::geteuid()) {
    *why = words("IDS_KEPT_TAKEN_OTHERS");
    return Fd();
  }
  if ((st.st_mode & 077) != 0) {
    *why = words("IDS_KEPT_TAKEN_OPEN");
    return Fd();
  }
  return kept;
}

// The base folder, held, when it may hold the user's kept folder; else, for one in which another
// account can rename entries, why in *why (a base that takes no files is no reason to go
// elsewhere).
Fd openBase(const std::string& base, bool make, std::string* why) {
  if (make) {
    std::error_code ignored;  // a base that cannot be made fails the open below
    std::filesystem::create_directories(base, ignored);
  }
  Fd held(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int refused = held ? RunTempFolder::whyNotInHeld(held.get()) : errno;
  if (refused == RunTempFolder::kOthersCanRename) *why = RunTempFolder::reasonText(refused);
  if (refused != 0) return Fd();
  return held;
}

bool writeWholeTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `name` in the folder open as `folderFd`: a new file of its own (0600), renamed over the
// name once whole. 0, else the errno of what failed.
int writeIn(int folderFd, const std::string& name, std::string_view bytes) {
  std::string temp;
  Fd file;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    temp = "." + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    file = Fd(::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file && errno != EEXIST) return errno;
  }
  if (!file) return EEXIST;
  errno = 0;
  const bool whole = ::fchmod(file.get(), 0600) == 0 && writeWholeTo(file.get(), bytes) && ::fsync(file.get()) == 0;
  int error = whole ? 0 : (errno ? errno : EIO);
  file.reset();
  if (whole && ::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(folderFd, temp.c_str(), 0);
    return error;
  }
  ::fsync(folderFd);
  return 0;
}

// Writes `name` in the kept folder of the base open as `baseFd`; 0, else the errno of what failed,
// or -1 with *why set when the kept folder's name is taken. A kept folder made for this write is
// removed again when the write fails: nothing empty stays behind.
int writeKept(int baseFd, const std::string& name, std::string_view bytes, std::string* why) {
  bool madeNow = false;
  Fd own = openKept(baseFd, true, why, &madeNow);
  if (!own) return why->empty() ? (errno ? errno : EIO) : -1;
  const int error = writeIn(own.get(), name, bytes);
  own.reset();
  if (error != 0 && madeNow) ::unlinkat(baseFd, ownKeptName().c_str(), AT_REMOVEDIR);
  return error;
}

// The file `name` in the folder open as `folderFd` when it is a regular file of the user's: its
// descriptor and its state.
Fd openOwnFile(int folderFd, const std::string& name, struct stat& st) {
  Fd file(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file && (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) file.reset();
  return file;
}

std::optional<std::string> readWhole(int fd, std::uint64_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

bool newer(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

}  // namespace

std::string KeptFolder::cacheBase() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  return (cache && *cache == '/' ? trimmedFolder(cache) : Paths::homeDir() + "/.cache") + "/trivolan";
}

KeptFolder::Kept KeptFolder::write(const std::string& base, const std::string& name, std::string_view bytes) {
  Kept kept;
  const std::string folder = trimmedFolder(base);
  if (!folder.empty()) {
    std::string why;
    Fd held = openBase(folder, true, &why);
    const int error = held ? writeKept(held.get(), name, bytes, &why) : why.empty() ? (errno ? errno : EIO) : -1;
    if (error == 0) {
      kept.written = true;
      kept.folder = folder + "/" + ownKeptName();
    } else {
      // Not kept there, for whatever reason: the user's cache folder instead, and the user told
      // where and why.
      kept.notThere = folder + "/" + ownKeptName();
      kept.why = error > 0 ? std::string(std::strerror(error)) : why;
      kept.advice = words(error > 0 ? (std::string("IDS_KEPT_ADVICE_") + FileManager::causeOf(error)).c_str()
                                    : "IDS_KEPT_ADVICE_NAME_TAKEN");
    }
  }
  if (!kept.written && !kept.notThere.empty()) {
    const std::string cache = cacheBase();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path(), ignored);
    ::mkdir(cache.c_str(), 0700);
    std::string why;
    Fd held = openBase(cache, false, &why);
    if (held && writeKept(held.get(), name, bytes, &why) == 0) {
      kept.written = true;
      kept.folder = cache + "/" + ownKeptName();
    }
  }
  std::lock_guard guard(gLastMutex);
  gLast = kept;
  return kept;
}

KeptFolder::Kept KeptFolder::takeLastWritten() {
  std::lock_guard guard(gLastMutex);
  return std::exchange(gLast, Kept{});
}

std::optional<std::string> KeptFolder::read(const std::string& base, const std::string& name, std::uint64_t maxBytes) {
  return read(std::vector<std::string>{base}, name, maxBytes);
}

std::optional<std::string> KeptFolder::read(const std::vector<std::string>& bases, const std::string& name,
                                            std::uint64_t maxBytes) {
  Fd best;
  struct stat bestState {};
  auto consider = [&](Fd file, const struct stat& st) {
    if (!file || static_cast<std::uint64_t>(st.st_size) > maxBytes) return;
    if (!best || newer(st, bestState)) {
      best = std::move(file);
      bestState = st;
    }
  };
  std::string why;
  std::vector<std::string> places;
  for (const std::string& base : bases) places.push_back(trimmedFolder(base));
  const std::size_t given = places.size();
  places.push_back(cacheBase());
  for (std::size_t i = 0; i < places.size(); ++i) {
    const std::string& place = places[i];
    if (place.empty() || std::find(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(i), place) !=
                             places.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    Fd held = openBase(place, false, &why);
    if (!held) continue;
    struct stat st {};
    if (Fd own = openKept(held.get(), false, &why)) {
      Fd file = openOwnFile(own.get(), name, st);
      consider(std::move(file), st);
    }
    // An earlier version kept it in the base itself: only where no one else could have placed it.
    struct stat baseState {};
    if (i < given && ::fstat(held.get(), &baseState) == 0 && baseState.st_uid == ::geteuid() &&
        !AccountGroups::othersMayWrite(baseState.st_mode, baseState.st_gid)) {
      Fd file = openOwnFile(held.get(), name, st);
      consider(std::move(file), st);
    }
  }
  if (!best) return std::nullopt;
  return readWhole(best.get(), static_cast<std::uint64_t>(bestState.st_size));
}

}  // namespace fnd
