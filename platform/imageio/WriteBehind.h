#pragma once

#include <cstddef>
#include <string>

namespace imageio {

// Starts the disk's writing of a file's bytes while the file is still being written, a few MiB at
// a time, so that the flush before its rename (syncFile) waits only for the last of them rather
// than for the whole file. It neither waits nor flushes: syncFile still does that. Does nothing
// for a file that is never flushed (a working file of the program's own temporary folder).
class WriteBehind {
 public:
  // Bytes written between two starts of the disk's writing.
  static constexpr std::size_t kStep = std::size_t(4) << 20;

  WriteBehind(int fd, const std::string& path);
  // `bytes` more were written to the file.
  void wrote(std::size_t bytes);
  // How many times the disk's writing was started.
  int starts() const { return starts_; }

 private:
  int fd_;
  bool active_;
  std::size_t pending_ = 0;
  int starts_ = 0;
};

}  // namespace imageio
