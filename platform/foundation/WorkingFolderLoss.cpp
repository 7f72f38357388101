#include "foundation/WorkingFolderLoss.h"

#include <mutex>

namespace fnd {

namespace {

std::mutex gLossMutex;
std::string gLossFolder;
int gLossError = 0;

}  // namespace

void WorkingFolderLoss::note(const std::string& folder, int error) {
  std::lock_guard lock(gLossMutex);
  gLossFolder = folder;
  gLossError = error;
}

bool WorkingFolderLoss::noted(const std::string& folder, int error) {
  std::lock_guard lock(gLossMutex);
  return gLossError != 0 && gLossError == error && gLossFolder == folder;
}

void WorkingFolderLoss::clear() {
  std::lock_guard lock(gLossMutex);
  gLossFolder.clear();
  gLossError = 0;
}

}  // namespace fnd
