#pragma once

// Step 3 of a scan, a SANE device's side: rows read ahead that wait on disc (SaneRows.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/uio.h>

namespace velmor {

// Rows of one image set aside in an unnamed temporary file in the program's own temporary folder
// (it has no name there, so it is gone when closed, also after a crash or a cancel), so that a stage that must see the whole image before its first output row (a quarter
// turn, a half turn) holds a row or a band in memory, not the image.
class RowSpill {
 public:
  // The file goes into `folder`, made when missing (the program's temporary folder when empty).
  explicit RowSpill(std::size_t rowBytes, const std::string& folder = std::string());
  ~RowSpill();
  RowSpill(const RowSpill&) = delete;
  RowSpill& operator=(const RowSpill&) = delete;

  // False when the file could not be made or written (the disk is full).
  bool ok() const { return file_ && !failed_; }
  // The system's error number of the failure that made ok() false (0 when none is known).
  int systemError() const { return systemError_; }
  // The folder the file lies in.
  const std::string& folder() const { return folder_; }
  bool append(const std::uint8_t* row);
  int rows() const { return rows_; }
  // `length` bytes of row `row` from byte `offset` into out; false when they cannot be read.
  bool read(int row, std::size_t offset, std::size_t length, std::uint8_t* out);
  // The same file as a run of bytes, for a caller that lays it out its own way (no rows).
  bool appendBytes(const std::uint8_t* data, std::size_t length);
  bool readBytes(std::uint64_t offset, std::size_t length, std::uint8_t* out);
  // What the stream still buffers to the file; false when it cannot be written.
  bool flush();
  // The bytes from `offset` on, read straight into `count` pieces in turn. Once flushed and
  // with nothing more appended, safe from several threads at once.
  bool readPieces(std::uint64_t offset, const iovec* pieces, int count) const;

 private:
  std::FILE* file_ = nullptr;
  int fd_ = -1;
  std::size_t rowBytes_;
  int rows_ = 0;
  std::uint64_t size_ = 0;
  bool failed_ = false;
  int systemError_ = 0;
  std::string folder_;
  bool fail();  // records errno; false
};

}  // namespace velmor
