#pragma once

// Step 1 of a scan, its way out: the reports the controller and every later step post.

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

namespace velmor {

// The module's way out: every report of a scan, a preview or a request (ScanReports.h) is posted
// on the default notification centre with the controller as sender, by the controller
// (ScanController.h) and by each step it hands work to.
class ScanReporter {
 public:
  explicit ScanReporter(const void* sender) : sender_(sender) {}

  void post(const char* name, fnd::Dictionary info = {}) const;
  // "ERROR_WILL_BE_NORTIFIED", then the error's details for page `page` (from 1), row `line`.
  void postError(int error, int page, int line) const;
  // A file of the scan in `folder` could not be made or written: errors::kTemporaryFolderWrite
  // with the system's error number, naming the folder.
  void postFolderError(const std::string& folder, int systemError, int page, int line) const;
  void postPercent(int percent) const;
  // Writes an answer into the "SMResult" integer of a request, whichever way it was handed.
  static void answerResult(const fnd::Notification& note, int value);

 private:
  const void* sender_;
};

}  // namespace velmor
