#pragma once

#include <string>

namespace fnd {

// One message for one cause, whichever side meets it first. The save pipeline notes a picture it
// lost to a working folder that took no more files (the folder as the user or a request gave it,
// and the system's reason) the moment it is lost, and says it at the run's end, naming the
// picture; the scan, stopped for that same folder and cause, then says nothing. The other way
// round, a scan that said it first is remembered, and the run's end does not say it again. Any
// thread.
class WorkingFolderLoss {
 public:
  static void note(const std::string& folder, int error);
  static bool noted(const std::string& folder, int error);
  // The scan is about to say that `folder` took no more files for `error`: false when the save
  // pipeline noted that loss and says it itself; else true, and remembered as said.
  static bool tellByTheScan(const std::string& folder, int error);
  // Whether the scan said `folder` with the reason as the user reads it (RunTempFolder::reasonText).
  static bool saidByTheScan(const std::string& folder, const std::string& reason);
  // A new scan, or the run is over: nothing is noted or remembered.
  static void clear();
};

}  // namespace fnd
