#pragma once

#include <cstdint>
#include <string>

#include "imageio/WholeRows.h"

namespace imageio {

// Working files of the run's temporary folder (fnd::RunTempFolder) whose writing failed (the disk
// filled, went read-only, the folder went): each one's descriptor is kept, readable whatever has
// become of its name, so that whoever began the file can read back the rows it took whole (as its
// writer kept them, never guessed from the file's size) and write them again elsewhere. One per
// path, handed out once; what nobody takes goes with dropAll().
class FailedWorkingFiles {
 public:
  struct Taken {
    int fd = -1;    // the caller's to close; -1 when no failed file of that path is kept
    int error = 0;  // the errno its writing failed with, 0 when none was seen
    WholeRows rows;  // the image's rows that went whole into it, and where; none when not kept
  };
  // Keeps `fd` (taken over) for `path`, why its writing failed and the rows it took whole; one
  // kept before goes.
  static void keep(const std::string& path, int fd, int error, const WholeRows& rows = {});
  static Taken take(const std::string& path);
  // A working file at `path` failed with `error` (kept or not): why the last one failed in a folder
  // is what a pass that failed there weighs, since its own file is gone. A picture's own file in
  // its save folder is noted too (apart: neither hides the other), for the message that names it
  // lost: asked afterwards, a folder that refused for a moment takes files again.
  static void noteFailure(const std::string& path, int error);
  // The errno of the last file that failed in `folder` (0: none since dropAll).
  static int lastErrorIn(const std::string& folder);
  // How many failures were noted so far: a mark taken as a piece of work begins, so that what it
  // met is told apart from what an earlier one met in the same folder.
  static std::uint64_t failuresNoted();
  // The same as lastErrorIn, 0 unless that failure was noted after the mark `since`.
  static int lastErrorIn(const std::string& folder, std::uint64_t since);
  static void dropAll();
};

}  // namespace imageio
