#include "imageio/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <random>

namespace imageio {

namespace {
constexpr const char* kPartSuffix = ".part";
}  // namespace

bool renameOntoFreeName(const std::string& from, const std::string& to) {
  // In one step where the file system can; else through a second link, which never replaces a
  // name either.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool renameInto(const std::string& from, const std::string& to, bool keepExisting) {
  return keepExisting ? renameOntoFreeName(from, to) : ::rename(from.c_str(), to.c_str()) == 0;
}

std::string temporarySiblingName(const std::string& target, const std::string& serial) {
  std::string folder;
  std::string name = target;
  if (auto slash = target.rfind('/'); slash != std::string::npos) {
    folder = target.substr(0, slash + 1);
    name = target.substr(slash + 1);
  }
  return folder + "." + name + "." + std::to_string(::getpid()) + "." + serial + kPartSuffix;
}

int removeAbandonedSiblings(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t suffix = std::strlen(kPartSuffix);
    if (name.size() <= suffix + 1 || name[0] != '.' || name.compare(name.size() - suffix, suffix, kPartSuffix) != 0)
      continue;
    // ".<name>.<pid>.<serial>.part": the process id is the field before the serial.
    const std::string stem = name.substr(0, name.size() - suffix);
    const std::size_t serialDot = stem.rfind('.');
    if (serialDot == std::string::npos || serialDot == 0) continue;
    const std::size_t pidDot = stem.rfind('.', serialDot - 1);
    if (pidDot == std::string::npos || pidDot == 0) continue;
    const std::string digits = stem.substr(pidDot + 1, serialDot - pidDot - 1);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const long pid = std::stol(digits);
    // A process that runs, or one we may not signal, may still be writing it.
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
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
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = candidate;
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
  if (fd_ >= 0) {
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      error_ = std::string("cannot close the file: ") + std::strerror(errno);
      return false;
    }
  }
  if (!renameInto(temp_, target_, keepExisting)) {
    nameTaken_ = keepExisting && errno == EEXIST;
    error_ = nameTaken_ ? "a file is already at " + target_
                        : "cannot rename onto " + target_ + ": " + std::strerror(errno);
    return false;
  }
  committed_ = true;
  return true;
}

bool AtomicFile::commitNew() { return place(true); }

bool AtomicFile::commit() { return place(false); }

}  // namespace imageio
