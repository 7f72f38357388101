#include "launcher/save/CMFILE_CLASS.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/RunTempFolder.h"
#include "foundation/FileCalls.h"
#include "imageio/AtomicFile.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/save/CMText.h"

namespace {

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Named as every temporary sibling is, so that one left by a killed run is found and removed.
std::string tempNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return imageio::temporarySiblingName(path, "w" + std::to_string(counter.fetch_add(1)));
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool can(const std::string& path, int how) { return ::access(path.c_str(), how) == 0; }

}  // namespace

CMFILE_CLASS::CMFILE_CLASS() = default;

CMFILE_CLASS::~CMFILE_CLASS() {
  // Releasing an open file keeps what was written, as closing it would.
  if (m_fd >= 0) Close();
}

namespace {

constexpr int kNotRegular = -2;

// Only a regular file is opened for reading or updating, and the open never waits: a FIFO in its
// place would hold a plain open() until a writer came.
int openRegular(const std::string& path, int access) {
  const int fd = fnd::FileCalls::made(fnd::FileCalls::Kind::Open, {},
                                      [&] { return ::open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNotRegular;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

CMResult CMFILE_CLASS::Open(const std::string* path, std::int32_t mode) { return open(path, mode, false, {}); }

CMResult CMFILE_CLASS::OpenNew(const std::string* path, imageio::FreeNames names) {
  return open(path, kWrite, true, std::move(names));
}

CMResult CMFILE_CLASS::open(const std::string* path, std::int32_t mode, bool keepExisting, imageio::FreeNames names) {
  if (!path || path->empty()) return CM_ERR_BAD_ARGUMENT;
  if (mode != kWrite && mode != kRead && mode != kUpdate) return CM_ERR_BAD_ARGUMENT;
  if (m_fd >= 0) Close();
  return CM_Guard([&] {
    const std::string folder = folderOf(*path);
    int fd = -1;
    std::string temp;
    if (mode == kWrite) {
      if (!can(folder, W_OK)) return CM_ERR_NO_PERMISSION;
      struct stat existing {};
      // A new file's name is taken by anything there, a dangling link too.
      const bool present =
          (keepExisting ? ::lstat(path->c_str(), &existing) : ::stat(path->c_str(), &existing)) == 0;
      // A new file with a next name to go to takes that one when its own is still taken at the end.
      const bool refused =
          present && (keepExisting ? !names.next : !can(*path, W_OK) || S_ISDIR(existing.st_mode));
      if (refused) return CM_ERR_NO_PERMISSION;
      // The new contents go to a sibling and replace the file on Close: nothing of an earlier,
      // longer file survives, and no one sees the file half written.
      temp = tempNameFor(*path);
      int lock = -1;
      for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        if (attempt > 0) temp = tempNameFor(*path);
        fd = imageio::createPartialFile(temp, O_RDWR, &lock);
        if (fd < 0 && errno != EEXIST) break;
      }
      if (fd < 0) return CM_ERR_SYSTEM;
      m_lockFd = lock;
      // An ending that puts the file in place for its writer follows the same names.
      if (keepExisting) imageio::setPartialFileFreeNames(lock, names);
      if (present && !keepExisting) ::fchmod(fd, existing.st_mode & 07777);
    } else if (mode == kRead) {
      if (!can(folder, R_OK)) return CM_ERR_NO_PERMISSION;
      if (!exists(*path)) return CM_ERR_FILE_MISSING;
      if (!can(*path, R_OK)) return CM_ERR_NO_PERMISSION;
      fd = openRegular(*path, O_RDONLY);
      if (fd == kNotRegular) return CM_ERR_NO_PERMISSION;
      if (fd < 0) return CM_ERR_NO_MEMORY;
    } else {
      if (!can(folder, W_OK)) return CM_ERR_NO_PERMISSION;
      if (!exists(*path)) return CM_ERR_FILE_MISSING;
      if (!can(*path, R_OK | W_OK)) return CM_ERR_NO_PERMISSION;
      fd = openRegular(*path, O_RDWR);
      if (fd == kNotRegular) return CM_ERR_NO_PERMISSION;
      if (fd < 0) return CM_ERR_NO_MEMORY;
    }
    m_fd = fd;
    m_path = *path;
    m_tempPath = std::move(temp);
    m_keepExisting = keepExisting;
    m_names = std::move(names);
    return CM_OK;
  });
}

CMResult CMFILE_CLASS::Close() {
  if (m_fd < 0) return CM_ERR_NOT_READY;
  CMResult rc = CM_OK;
  int why = 0;  // the errno of the first step that failed
  // A file about to take its name is on the disk first.
  if (!m_tempPath.empty() && !m_writeFailed && !imageio::syncFile(m_fd, m_tempPath)) {
    rc = CM_ERR_SYSTEM;
    why = errno;
  }
  if (::close(m_fd) != 0) {
    if (why == 0) why = errno;
    rc = CM_ERR_SYSTEM;
  }
  m_fd = -1;
  m_placedPath.clear();
  if (!m_tempPath.empty()) {
    // A file whose writing failed never replaces the one it was meant to replace.
    if (rc == CM_OK && m_writeFailed) rc = CM_ERR_SYSTEM;
    bool kept = false;
    if (rc == CM_OK && m_keepExisting) {
      // Never over a name taken meanwhile, and never removed once whole: see OpenNew.
      imageio::Placing placing;
      const bool placed = imageio::placeNewFile(m_tempPath, m_path, m_names, &placing);
      kept = placing.keptAside;
      // Kept under its working name where no visible name was had: told to the caller as a
      // placing elsewhere, as one kept aside under a visible name is.
      if (placed || kept) {
        m_placedPath = placing.placed;
      } else {
        why = errno;
        rc = CM_ERR_SYSTEM;
      }
    } else if (rc == CM_OK && !imageio::renameInto(m_tempPath, m_path, false)) {
      why = errno;
      rc = CM_ERR_SYSTEM;
    }
    // Why a new file was not placed, for the message naming it lost (see writeAll).
    if (rc != CM_OK && why != 0) noteFailed(why);
    if (rc != CM_OK && !kept) {
      // Only a file not written whole goes: one flushed whole stays where its bytes are, said.
      imageio::removePartialFile(m_lockFd, why);
      m_lockFd = -1;
    }
  }
  imageio::releasePartialFile(m_lockFd);
  m_lockFd = -1;
  m_writeFailed = false;
  m_writeErrno = 0;
  m_keepExisting = false;
  m_names = {};
  m_path.clear();
  m_tempPath.clear();
  return rc;
}

CMResult CMFILE_CLASS::Discard() {
  if (m_fd < 0) return CM_ERR_NOT_READY;
  if (m_tempPath.empty()) return Close();
  // The new contents go as a failed write's do; whatever is at the path stays as it was.
  m_writeFailed = true;
  Close();
  return CM_OK;
}

CMResult CMFILE_CLASS::WriteFormat(std::size_t bufferSize, const char* format, ...) {
  if (m_fd < 0) return CM_ERR_NOT_READY;
  if (!format) return CM_ERR_BAD_ARGUMENT;
  if (bufferSize == 0) return CM_ERR_SYSTEM;
  va_list args;
  va_start(args, format);
  CMResult rc = CM_Guard([&] {
    std::vector<char> buffer(bufferSize, '\0');
    CM_ThrowIfError(CM_FormatCStringV(buffer.data(), buffer.size(), format, args));
    return writeAll(buffer.data(), std::strlen(buffer.data()));
  });
  va_end(args);
  return rc;
}

CMResult CMFILE_CLASS::Tell(std::uint64_t* offset) {
  if (!offset) return CM_ERR_BAD_ARGUMENT;
  *offset = 0;
  if (m_fd < 0) return CM_ERR_NOT_READY;
  off_t at = ::lseek(m_fd, 0, SEEK_CUR);
  if (at < 0) return CM_ERR_SYSTEM;
  *offset = static_cast<std::uint64_t>(at);
  return CM_OK;
}

CMResult CMFILE_CLASS::Seek(std::int64_t offset, std::int32_t origin) {
  if (m_fd < 0) return CM_ERR_NOT_READY;
  off_t target = 0;
  switch (origin) {
    case kFromStart:
      if (offset < 0) return CM_ERR_BAD_ARGUMENT;
      target = static_cast<off_t>(offset);
      break;
    case kFromCurrent: {
      off_t at = ::lseek(m_fd, 0, SEEK_CUR);
      if (at < 0) return CM_ERR_SYSTEM;
      if (offset < 0 && -offset > at) return CM_ERR_BAD_ARGUMENT;
      target = at + static_cast<off_t>(offset);
      break;
    }
    case kToEnd:
      if (offset != 0) return CM_ERR_BAD_ARGUMENT;
      return ::lseek(m_fd, 0, SEEK_END) < 0 ? CM_ERR_SYSTEM : CM_OK;
    default:
      return CM_ERR_BAD_ARGUMENT;
  }
  return ::lseek(m_fd, target, SEEK_SET) < 0 ? CM_ERR_SYSTEM : CM_OK;
}

CMResult CMFILE_CLASS::writeAll(const void* bytes, std::size_t length) {
  const char* p = static_cast<const char*>(bytes);
  // Nothing more goes into a file once one of its writes failed: what it holds stops where its
  // bytes went whole, never followed by later ones that would read as the missing ones.
  if (m_writeFailed) {
    errno = m_writeErrno;
    return CM_WriteErrnoToResult(m_writeErrno);
  }
  std::uint64_t written = 0;
  const int refused = fnd::FileCalls::write(m_fd, p, length, fnd::FileCalls::pathOf(m_fd), &written);
  imageio::noteBytesWritten(std::size_t(written));
  if (refused != 0) {
    m_writeFailed = true;
    m_writeErrno = refused;
    noteFailed(refused);
    errno = refused;
    return CM_WriteErrnoToResult(refused);
  }
  return CM_OK;
}

void CMFILE_CLASS::noteFailed(int why) const {
  // A file written under a temporary name (a new picture, a replaced file) outside the run's
  // working folders: its failure is kept with its reason, for the message that names it lost.
  // (The working files' own failures are weighed where they are written.)
  if (m_tempPath.empty() || fnd::RunTempFolder::holds(m_tempPath)) return;
  imageio::FailedWorkingFiles::noteFailure(m_tempPath, why);
}

CMResult CMFILE_CLASS::Write(const void* bytes, std::size_t length) {
  if (m_fd < 0) return CM_ERR_NOT_READY;
  if (!bytes) return CM_ERR_BAD_ARGUMENT;
  return writeAll(bytes, length);
}

CMResult CMFILE_CLASS::Read(void* buffer, std::size_t length, std::size_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (m_fd < 0) return CM_ERR_NOT_READY;
  if (!buffer) return CM_ERR_BAD_ARGUMENT;
  if (length == 0) return CM_OK;
  char* p = static_cast<char*>(buffer);
  std::size_t total = 0;
  while (total < length) {
    ssize_t n = ::read(m_fd, p + total, length - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return CM_ERR_SYSTEM;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  if (bytesRead) *bytesRead = total;
  return total == 0 ? CM_ERR_END_OF_FILE : CM_OK;
}

CMResult CMFILE_CLASS::GetSize(std::uint64_t* size) {
  if (!size) return CM_ERR_BAD_ARGUMENT;
  *size = 0;
  if (m_fd < 0) return CM_ERR_NOT_READY;
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) return CM_ERR_SYSTEM;
  *size = static_cast<std::uint64_t>(st.st_size);
  return CM_OK;
}

CMResult CM_CreateFile(std::unique_ptr<ICMFILE_CLASS>* slot) {
  if (!slot || *slot) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&] {
    *slot = std::make_unique<CMFILE_CLASS>();
    return CM_OK;
  });
}

CMResult CM_ReleaseFile(std::unique_ptr<ICMFILE_CLASS>* slot) {
  if (!slot || !*slot) return CM_ERR_BAD_ARGUMENT;
  slot->reset();
  return CM_OK;
}
