#include "scanmodule/PageFileWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "foundation/RunTempFolder.h"
#include "foundation/FileCalls.h"

namespace velmor {

namespace {

// Writes all of `bytes` at `at`; false with errno.

// The path a step on the working file's part names.
std::string partPath(const std::string& folder, const TempFileCreate::WorkingFile& file) {
  return folder + "/" + file.part();
}

}  // namespace

PageFileWriter::PageFileWriter(std::string folder) : folder_(std::move(folder)) { buffer_.reserve(kBufferBytes); }

PageFileWriter::~PageFileWriter() {
  if (file_.fd >= 0 || file_.folderFd >= 0) TempFileCreate::abandon(file_);
}

bool PageFileWriter::fail(int why) {
  failedFolder_ = folder_;
  error_ = why != 0 ? why : EIO;
  return false;
}

bool PageFileWriter::open() {
  // A folder another writer of the run gave up already is not tried again.
  if (const std::string moved = fnd::RunTempFolder::movedTo(folder_); !moved.empty()) folder_ = moved;
  errno = 0;
  TempFileCreate names;
  names.SetTemporaryPath(folder_);
  if (names.makeWorkingFile(".tmp", &file_)) return true;
  return goOnElsewhere(errno);
}

bool PageFileWriter::goOnElsewhere(int why) {
  if (why == 0) why = EIO;
  if (moved_ || !fnd::RunTempFolder::isFolderCause(why)) return fail(why);
  const std::string instead = fnd::RunTempFolder::giveUp(folder_, why);
  if (instead.empty()) return fail(why);
  moved_ = true;
  TempFileCreate::WorkingFile old = std::exchange(file_, TempFileCreate::WorkingFile{});
  const std::string oldFolder = std::exchange(folder_, instead);
  TempFileCreate names;
  names.SetTemporaryPath(folder_);
  errno = 0;
  if (!names.makeWorkingFile(".tmp", &file_)) {
    const int there = errno;
    TempFileCreate::abandon(old);
    return fail(there);
  }
  // The rows written so far, read back through the old file's own descriptor.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, written_)));
  for (std::uint64_t at = 0; at < written_;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), written_ - at));
    int lost = 0;
    const fnd::FileCalls::Read read = fnd::FileCalls::readAt(old.fd, chunk.data(), want, at, &lost);
    if (read != fnd::FileCalls::Read::Whole) {
      TempFileCreate::abandon(old);
      failedFolder_ = oldFolder;
      error_ = read == fnd::FileCalls::Read::Failed ? lost : EIO;
      return false;
    }
    if (const int there = fnd::FileCalls::writeAt(file_.fd, chunk.data(), want, at, partPath(folder_, file_))) {
      TempFileCreate::abandon(old);
      return fail(there);
    }
    at += want;
  }
  // What is left of the old file goes with its folder when it cannot be removed now.
  TempFileCreate::abandon(old);
  return true;
}

bool PageFileWriter::writeOut(const std::uint8_t* bytes, std::size_t length) {
  for (;;) {
    const int why = fnd::FileCalls::writeAt(file_.fd, bytes, length, written_, partPath(folder_, file_));
    if (why == 0) {
      written_ += length;
      return true;
    }
    if (!goOnElsewhere(why)) return false;
  }
}

bool PageFileWriter::append(const std::uint8_t* bytes, std::size_t length) {
  if (error_ != 0) return false;
  while (length > 0) {
    const std::size_t take = std::min(length, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), bytes, bytes + take);
    bytes += take;
    length -= take;
    if (buffer_.size() == kBufferBytes) {
      if (!writeOut(buffer_.data(), buffer_.size())) return false;
      buffer_.clear();
    }
  }
  return true;
}

std::unique_ptr<PageFile> PageFileWriter::finish() {
  if (error_ != 0) return nullptr;
  if (!buffer_.empty()) {
    if (!writeOut(buffer_.data(), buffer_.size())) return nullptr;
    buffer_.clear();
  }
  // Not synced to the disk: the file lives only until the data source has read the page back
  // (from the page cache) and is deleted then; no crash leaves it worth keeping.
  while (!TempFileCreate::finish(file_)) {
    if (!goOnElsewhere(errno)) return nullptr;
  }
  // The page and its folder go with the file: read back through its own descriptor and removed
  // through the folder's.
  return std::make_unique<PageFile>(file_.path, std::exchange(file_.folderFd, -1), file_.name,
                                    std::exchange(file_.fd, -1));
}

}  // namespace velmor
