#pragma once

// Step 5 of a scan: a whole page written into a working file of the run's temporary folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scanmodule/PageFile.h"
#include "scanmodule/TempFileCreate.h"

namespace velmor {

// Writes one page, row after row, into a working file made in `folder`, then renames it onto its
// name and hands it over as a PageFile. When the folder stops taking files on the way (a full
// disk, a quota, a read-only remount, the folder removed), the run's temporary folder is given up
// for its fallback and the page goes on there: the bytes written so far are read back through
// the file's own descriptor (readable whatever became of its folder) and written again in a new
// working file, so the page costs nothing. Only when the fallback refuses it too does the page
// fail, with the folder where that happened and the system's reason.
class PageFileWriter {
 public:
  explicit PageFileWriter(std::string folder);
  ~PageFileWriter();
  PageFileWriter(const PageFileWriter&) = delete;
  PageFileWriter& operator=(const PageFileWriter&) = delete;

  // Makes the working file; false with failedFolder() and error() set.
  bool open();
  bool append(const std::uint8_t* bytes, std::size_t length);
  // Writes what waits, renames the file onto its name and hands it over; null with failedFolder()
  // and error() set.
  std::unique_ptr<PageFile> finish();

  // Where the page failed (the folder the page was being written in then) and why.
  const std::string& failedFolder() const { return failedFolder_; }
  int error() const { return error_; }

  // Bytes gathered before each write: a few writes a page rather than one a row.
  static constexpr std::size_t kBufferBytes = 256 * 1024;

 private:
  bool writeOut(const std::uint8_t* bytes, std::size_t length);
  // After a step failed with `why`: true when the page goes on in the fallback, else false with
  // the failure recorded.
  bool goOnElsewhere(int why);
  bool fail(int why);

  std::string folder_;
  TempFileCreate::WorkingFile file_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;  // bytes in the file so far
  bool moved_ = false;         // the page went on in the fallback once already
  std::string failedFolder_;
  int error_ = 0;
};

}  // namespace velmor
