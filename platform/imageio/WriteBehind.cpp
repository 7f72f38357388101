#include "imageio/WriteBehind.h"

#include <fcntl.h>

#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"

namespace imageio {

WriteBehind::WriteBehind(int fd, const std::string& path) : fd_(fd), active_(fd >= 0 && !fnd::RunTempFolder::holds(path)) {}

void WriteBehind::wrote(std::size_t bytes) {
  noteBytesWritten(bytes);
  if (!active_) return;
  pending_ += bytes;
  if (pending_ < kStep) return;
  pending_ = 0;
  // Every dirty page of the file not yet on its way, without waiting for any: the writer goes on
  // while the disk takes them. A file system that refuses leaves it all to the flush.
  if (::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) {
    ++starts_;
  } else {
    active_ = false;
  }
}

}  // namespace imageio
