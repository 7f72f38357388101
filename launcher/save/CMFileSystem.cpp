#include "launcher/save/CMFileSystem.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileCalls.h"
#include "foundation/WorkingFileNames.h"
#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/save/CMText.h"

namespace fs = std::filesystem;

namespace {

CMResult copyErrorCode(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return CM_ERR_EMPTY_OR_ABSENT;
    case EACCES:
    case EPERM:
    case EROFS:
      return CM_ERR_NO_PERMISSION;
    case ENOSPC:
    case EDQUOT:
      return CM_ERR_DISK_FULL;
    default:
      return CM_ERR_SYSTEM;
  }
}

// A fresh name beside target for the bytes on their way in.
std::string siblingTempName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  fs::path p(target);
  return (p.parent_path() / ("." + p.filename().string() + ".tmp" + std::to_string(getpid()) + "-" +
                             std::to_string(counter.fetch_add(1))))
      .string();
}

bool writeAll(int fd, const char* data, std::size_t length) {
  std::uint64_t written = 0;
  const int refused = fnd::FileCalls::write(fd, data, length, fnd::FileCalls::pathOf(fd), &written);
  imageio::noteBytesWritten(std::size_t(written));
  return refused == 0;
}

// Copies what is left of `in` to `out`; answers an errno.
int copyBytes(int in, int out) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (!writeAll(out, buf.data(), static_cast<std::size_t>(n))) return errno;
  }
}

// Copies source to target's temporary sibling and renames it into place; answers an errno.
int copyThroughTemp(const std::string& source, const std::string& target) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(in);
    return EISDIR;
  }
  std::string temp = siblingTempName(target);
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  int err = copyBytes(in, out);
  ::close(in);
  if (err == 0 && !imageio::syncFile(out, temp)) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  if (err == 0 && !imageio::renameInto(temp, target, false)) err = errno;
  if (err != 0) ::unlink(temp.c_str());
  return err;
}

}  // namespace

CMResult CM_FileExists(const std::string* path, bool* exists) {
  if (!path || !exists) return CM_ERR_BAD_ARGUMENT;
  std::error_code ec;
  *exists = !path->empty() && fs::exists(*path, ec);
  return CM_OK;
}

CMResult CM_IsWritable(const std::string* path, bool* writable) {
  if (!path || !writable) return CM_ERR_BAD_ARGUMENT;
  *writable = !path->empty() && ::access(path->c_str(), W_OK) == 0;
  return CM_OK;
}

int CM_WhyFolderRefusesOutput(const std::string& outputPath) {
  if (outputPath.empty()) return ENOENT;
  std::string folder = fs::path(outputPath).parent_path().string();
  if (folder.empty()) folder = ".";
  int why = 0;
  if (fnd::FileCalls::made(fnd::FileCalls::Kind::Probe, outputPath, [&] { return ::access(folder.c_str(), W_OK); }) != 0)
    why = errno != 0 ? errno : EACCES;
  if (why != 0) imageio::FailedWorkingFiles::noteFailure(outputPath, why);
  return why;
}

CMResult CM_MakeFolder(const std::string* path) {
  if (!path) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&] {
    std::error_code ec;
    if (path->empty()) return CM_ERR_SYSTEM;
    if (fs::exists(*path, ec)) return CM_OK;
    fs::create_directories(*path, ec);
    return ec ? CM_ERR_SYSTEM : CM_OK;
  });
}

CMResult CM_RemovePath(const std::string* path) {
  if (!path) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&] {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*path, ec))) return CM_OK;
    fs::remove_all(*path, ec);
    return ec ? CM_ERR_NO_PERMISSION : CM_OK;
  });
}

CMResult CM_RemoveFile(const std::string* path) {
  if (!path) return CM_ERR_BAD_ARGUMENT;
  // A working file in the run's folder is removed through the folder held since its making.
  return CM_Guard([&] { return fnd::removeWorkingFile(*path) == 0 ? CM_OK : CM_ERR_SYSTEM; });
}

CMResult CM_RemoveMatchingFiles(const std::string* folder, const std::string* pattern) {
  if (!folder || !pattern) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&] {
    std::error_code ec;
    // Collect first: removing while the listing walks would pull folders from under it.
    std::vector<fs::path> matches;
    fs::recursive_directory_iterator it(*folder, ec), end;
    if (ec) return CM_ERR_SYSTEM;
    for (; it != end; it.increment(ec)) {
      if (ec) return CM_ERR_SYSTEM;
      if (CM_WildcardMatch(it->path().filename().string(), *pattern)) {
        matches.push_back(it->path());
        if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
      }
    }
    if (ec) return CM_ERR_SYSTEM;
    for (const fs::path& p : matches) {
      fs::remove_all(p, ec);
      if (ec) return CM_ERR_SYSTEM;
    }
    return CM_OK;
  });
}

CMResult CM_CopyFile(const std::string* source, const std::string* target, std::uint32_t mode) {
  if (!source || !target || mode >= 2) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&] {
    std::error_code ec;
    if (!fs::exists(*source, ec)) return CM_ERR_EMPTY_OR_ABSENT;
    if (mode == 0 && fs::exists(fs::symlink_status(*target, ec))) return CM_OK;
    // Mode 1 replaces the target by the rename, so a failed copy leaves the old target whole.
    int err = copyThroughTemp(*source, *target);
    return err == 0 ? CM_OK : copyErrorCode(err);
  });
}

CMResult CM_CopyFileToFreeName(const std::string* source, const std::string* target, const imageio::FreeNames& names,
                               std::string* placed) {
  if (!source || !target) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&] {
    const int in = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return copyErrorCode(errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
      const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
      ::close(in);
      return copyErrorCode(err);
    }
    // Written as every new picture is: a partial file beside the target, put in place whole by
    // the free names' rule, and an ending's too.
    imageio::AtomicFile out(*target);
    out.setFreeNames(names);
    if (!out.open()) {
      const int err = errno;
      ::close(in);
      return copyErrorCode(err);
    }
    const int err = copyBytes(in, out.fd());
    ::close(in);
    // Why the picture was lost, for its message: its folder may take files again when asked.
    if (err != 0) {
      imageio::FailedWorkingFiles::noteFailure(out.tempPath(), err);
      return copyErrorCode(err);
    }
    if (!out.commitNew()) {
      imageio::FailedWorkingFiles::noteFailure(out.tempPath(), errno);
      return CM_ERR_SYSTEM;
    }
    if (placed) *placed = out.placedPath();
    return CM_OK;
  });
}

CMResult CM_MoveFile(const std::string* source, const std::string* target, std::uint32_t mode) {
  if (!source || !target || mode >= 2) return CM_ERR_BAD_ARGUMENT;
  return CM_Guard([&] {
    std::int32_t same = 1;
    CM_ThrowIfError(CM_CompareString(source, target, &same));
    if (same == 0) return CM_ERR_BAD_ARGUMENT;
    std::error_code ec;
    // Two spellings of one file: copying onto itself and removing the source would lose it.
    if (fs::equivalent(*source, *target, ec) && !ec) return CM_ERR_BAD_ARGUMENT;
    if (mode == 0 && fs::exists(fs::symlink_status(*target, ec))) return CM_OK;
    if (!fs::exists(*source, ec)) return CM_ERR_EMPTY_OR_ABSENT;
    // Within one file system a rename moves in one step; across file systems copy and remove.
    // Either way the file is on the disk before it takes its name, and the name after.
    if (!fs::is_directory(*source, ec) && !fs::is_directory(*target, ec) && imageio::syncFile(-1, *source) &&
        imageio::renameInto(*source, *target, false))
      return CM_OK;
    CM_ThrowIfError(CM_CopyFile(source, target, mode));
    CM_ThrowIfError(CM_RemoveFile(source));
    return CM_OK;
  });
}
