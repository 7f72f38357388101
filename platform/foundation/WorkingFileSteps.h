#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fnd {

// Every step of the I/O on the run's working files (the look whether their folder takes one, their
// opening, each write, their flush, their renames) passes here first, so that a test can count the
// steps of a clean run and then act at any one of them: fill the disk, make the step fail. The
// files of one more folder the watcher names (a save folder's pictures) take the same road.
// Without a watcher a step costs one atomic load. Any thread.
class WorkingFileSteps {
 public:
  enum class Kind { Open, Write, Rename, Flush, Probe, Read };
  // Told the step's number in the run (from 1), its kind and the file's path; answers 0 to let
  // the step go on, the errno it fails with, or for a write kShortWrite: the disk takes only part
  // of it (a write that goes on where it stopped loses nothing).
  using Watcher = std::function<int(std::uint64_t index, Kind kind, const std::string& path)>;
  // An empty watcher stops the watching; the count starts again from 1. The files directly in
  // `alsoIn` (an absolute path) are watched too, beside the run's working files.
  static void setWatcher(Watcher watcher, std::string alsoIn = {});
  static constexpr int kShortWrite = -1;
  // Whether a watcher is set: a step's path need be found only then.
  static bool watching();
  // Before a step on `path`: 0, the errno the step is to fail with (errno is set to it too), or
  // kShortWrite.
  static int before(Kind kind, const std::string& path);
  // The same for the file open as `fd`.
  static int beforeFd(Kind kind, int fd);
  static const char* name(Kind kind);
};

}  // namespace fnd
