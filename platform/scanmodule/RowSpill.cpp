#include "scanmodule/RowSpill.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/RunTempFolder.h"

namespace velmor {

RowSpill::RowSpill(std::size_t rowBytes, const std::string& folder) : rowBytes_(rowBytes) {
  const std::string where = folder.empty() ? fnd::RunTempFolder::path() : folder;
  folder_ = where;
  if (where.empty()) {
    // No private folder to be had: the rows have nowhere to go, and the scan says where and why.
    const fnd::RunTempFolder::Refusal refusal = fnd::RunTempFolder::refusal();
    folder_ = refusal.folder;
    systemError_ = refusal.error ? refusal.error : ENOENT;
    return;
  }
  if (!folder.empty()) {
    std::error_code ignored;  // a folder that cannot be made fails the open below
    std::filesystem::create_directories(folder, ignored);
  }
  int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = where + "/rows-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(buffer.data());
  }
  if (fd < 0) {
    systemError_ = errno;
    return;
  }
  file_ = ::fdopen(fd, "w+b");
  if (!file_) {
    systemError_ = errno;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

RowSpill::~RowSpill() {
  if (file_) std::fclose(file_);
}

bool RowSpill::fail() {
  failed_ = true;
  systemError_ = errno;
  return false;
}

bool RowSpill::append(const std::uint8_t* row) {
  if (!ok()) return false;
  if (std::fwrite(row, 1, rowBytes_, file_) != rowBytes_) return fail();
  ++rows_;
  size_ += rowBytes_;
  return true;
}

bool RowSpill::appendBytes(const std::uint8_t* data, std::size_t length) {
  if (!ok()) return false;
  if (std::fwrite(data, 1, length, file_) != length) return fail();
  size_ += length;
  return true;
}

bool RowSpill::readBytes(std::uint64_t offset, std::size_t length, std::uint8_t* out) {
  if (!ok() || offset + length > size_) return false;
  if (std::fflush(file_) != 0) return fail();
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RowSpill::read(int row, std::size_t offset, std::size_t length, std::uint8_t* out) {
  if (!ok() || row < 0 || row >= rows_ || offset + length > rowBytes_) return false;
  // Whatever the stream still buffers goes to the file before the first read.
  if (std::fflush(file_) != 0) return fail();
  const auto at = static_cast<off_t>(static_cast<std::size_t>(row) * rowBytes_ + offset);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, out + done, length - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RowSpill::flush() {
  if (!ok()) return false;
  if (std::fflush(file_) != 0) fail();
  return ok();
}

bool RowSpill::readPieces(std::uint64_t offset, const iovec* pieces, int count) const {
  if (!ok()) return false;
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) total += pieces[i].iov_len;
  if (offset + total > size_) return false;
  // The kernel takes at most IOV_MAX pieces a call and may read fewer bytes than asked: what a
  // call left goes piece by piece.
  constexpr int kPiecesACall = 1024;
  std::uint64_t at = offset;
  for (int first = 0; first < count;) {
    const int n = std::min(kPiecesACall, count - first);
    const ssize_t got = ::preadv(fd_, pieces + first, n, static_cast<off_t>(at));
    if (got < 0) return false;
    std::size_t read = static_cast<std::size_t>(got);
    for (int i = first; i < first + n; ++i) {
      auto* base = static_cast<std::uint8_t*>(pieces[i].iov_base);
      const std::size_t length = pieces[i].iov_len;
      std::size_t done = std::min(read, length);
      read -= done;
      while (done < length) {
        const ssize_t more = ::pread(fd_, base + done, length - done, static_cast<off_t>(at + done));
        if (more <= 0) return false;
        done += static_cast<std::size_t>(more);
      }
      at += length;
    }
    first += n;
  }
  return true;
}

}  // namespace velmor
