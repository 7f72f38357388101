#pragma once

#include <string>

namespace fnd {

// A picture the run lost to a working folder that took no more files (the folder as the user or a
// request gave it, and the system's reason), noted by the save pipeline the moment it is lost and
// said by it at the run's end, naming the picture: a scan stopped afterwards for that same folder
// and cause does not say it a second time. Any thread.
class WorkingFolderLoss {
 public:
  static void note(const std::string& folder, int error);
  static bool noted(const std::string& folder, int error);
  // A new scan, or the run is over: nothing is noted.
  static void clear();
};

}  // namespace fnd
