#include "foundation/WorkingFolderLoss.h"

#include <mutex>

#include "foundation/RunTempFolder.h"

namespace fnd {

namespace {

struct Said {
  std::string folder;
  int error = 0;
  bool is(const std::string& f, int e) const { return error != 0 && error == e && folder == f; }
};

std::mutex gLossMutex;
Said gLost;       // noted by the save pipeline
Said gScanSaid;   // said by the scan

}  // namespace

void WorkingFolderLoss::note(const std::string& folder, int error) {
  std::lock_guard lock(gLossMutex);
  gLost = Said{folder, error};
}

bool WorkingFolderLoss::noted(const std::string& folder, int error) {
  std::lock_guard lock(gLossMutex);
  return gLost.is(folder, error);
}

bool WorkingFolderLoss::tellByTheScan(const std::string& folder, int error) {
  // One lock for the look and the mark: a loss noted in between is never said by both or neither.
  std::lock_guard lock(gLossMutex);
  if (gLost.is(folder, error)) return false;
  gScanSaid = Said{folder, error};
  return true;
}

bool WorkingFolderLoss::saidByTheScan(const std::string& folder, const std::string& reason) {
  std::lock_guard lock(gLossMutex);
  return gScanSaid.error != 0 && gScanSaid.folder == folder && RunTempFolder::reasonText(gScanSaid.error) == reason;
}

void WorkingFolderLoss::clear() {
  std::lock_guard lock(gLossMutex);
  gLost = {};
  gScanSaid = {};
}

}  // namespace fnd
