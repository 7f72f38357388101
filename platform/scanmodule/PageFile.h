#pragma once

// Step 5 of a scan: a whole page handed over in a file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace velmor {

// A page written to a file: the rows one after another, top first, without a header, each as
// long as the image report's row bytes. Whoever holds it owns the file: it is deleted when the
// holder lets go, unless release() was called.
//
// A page the module wrote holds the descriptors of its folder and of the file itself from their
// making: it is read back through the file's own descriptor and removed through the folder's, so
// that a folder renamed, linked or replaced under the program is never followed to someone
// else's file. (Inline: the data source reads it without linking the module.)
class PageFile {
 public:
  explicit PageFile(std::string path) : path_(std::move(path)) {}
  // `fd` the file written (readable), `name` its name in the folder open as `folderFd`; both
  // descriptors are the page's from here on.
  PageFile(std::string path, int folderFd, std::string name, int fd)
      : path_(std::move(path)), name_(std::move(name)), folderFd_(folderFd), fd_(fd) {}
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile() {
    if (!path_.empty()) {
      if (fd_ >= 0) {
        // Only the file written, while its name in its own folder still holds it.
        struct stat held {}, named {};
        if (folderFd_ >= 0 && ::fstat(fd_, &held) == 0 &&
            ::fstatat(folderFd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
          ::unlinkat(folderFd_, name_.c_str(), 0);
      } else {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
      }
    }
    if (fd_ >= 0) ::close(fd_);
    if (folderFd_ >= 0) ::close(folderFd_);
  }

  const std::string& path() const { return path_; }

  // A stream over the page from its first byte, null with errno when none can be had: through
  // the file's own descriptor when the page has one, else opened by its path, never through a
  // link.
  std::FILE* openForReading() const {
    int fd = -1;
    if (fd_ >= 0) {
      fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
      if (fd >= 0 && ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        fd = -1;
      }
    } else if (!path_.empty()) {
      fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
  }

  // Gives up ownership: the file stays, and the caller is to delete it.
  std::string release() { return std::exchange(path_, std::string()); }

 private:
  std::string path_;
  std::string name_;
  int folderFd_ = -1;
  int fd_ = -1;
};

}  // namespace velmor
