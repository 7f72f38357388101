#include "foundation/WorkingFolderLoss.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>

#include "foundation/RunTempFolder.h"

namespace fnd {

namespace {

struct Said {
  std::string folder;
  int error = 0;
  bool is(const std::string& f, int e) const { return error != 0 && error == e && folder == f; }
};

struct Naming {
  bool on = false;
  int named = 0;
  std::string last;
  std::function<std::string(const std::string&)> next;
};

std::mutex gLossMutex;
Said gLost;       // noted by the save pipeline
Said gScanSaid;   // said by the scan
std::string gScanNamed;  // the picture the scan named as it said it
std::vector<std::string> gScanLost;  // pictures of pages the scan lost, said by the save pipeline
Naming gNaming;

std::string pictureOfPageLocked(int page) {
  if (!gNaming.on || page < 1 || page < gNaming.named) return {};
  // Before the first picture is named, `last` is the name it is to take.
  const int after = gNaming.named == 0 ? page - 1 : page - gNaming.named;
  std::string path = gNaming.last;
  for (int i = 0; i < after && !path.empty(); ++i) path = gNaming.next ? gNaming.next(path) : std::string();
  return std::filesystem::path(path).filename().string();
}

}  // namespace

void WorkingFolderLoss::note(const std::string& folder, int error) {
  std::lock_guard lock(gLossMutex);
  gLost = Said{folder, error};
}

bool WorkingFolderLoss::noted(const std::string& folder, int error) {
  std::lock_guard lock(gLossMutex);
  return gLost.is(folder, error);
}

bool WorkingFolderLoss::tellByTheScan(const std::string& folder, int error, int page, std::string* picture) {
  // One lock for the look and the mark: a loss noted in between is never said by both or neither.
  std::lock_guard lock(gLossMutex);
  const std::string name = page > 0 ? pictureOfPageLocked(page) : std::string();
  if (gLost.is(folder, error)) {
    if (!name.empty() && std::find(gScanLost.begin(), gScanLost.end(), name) == gScanLost.end()) gScanLost.push_back(name);
    return false;
  }
  gScanSaid = Said{folder, error};
  gScanNamed = name;
  if (picture) *picture = name;
  return true;
}

bool WorkingFolderLoss::saidByTheScan(const std::string& folder, const std::string& reason) {
  std::lock_guard lock(gLossMutex);
  return gScanSaid.error != 0 && gScanSaid.folder == folder && RunTempFolder::reasonText(gScanSaid.error) == reason;
}

std::string WorkingFolderLoss::pictureSaidByTheScan() {
  std::lock_guard lock(gLossMutex);
  return gScanSaid.error != 0 ? gScanNamed : std::string();
}

std::vector<std::string> WorkingFolderLoss::picturesLostByTheScan() {
  std::lock_guard lock(gLossMutex);
  return gScanLost;
}

void WorkingFolderLoss::clear() {
  std::lock_guard lock(gLossMutex);
  gLost = {};
  gScanSaid = {};
  gScanNamed.clear();
  gScanLost.clear();
}

void WorkingFolderLoss::namePictures(int named, const std::string& last,
                                     std::function<std::string(const std::string&)> next) {
  std::lock_guard lock(gLossMutex);
  gNaming = Naming{true, named, last, std::move(next)};
}

void WorkingFolderLoss::stopNaming() {
  std::lock_guard lock(gLossMutex);
  gNaming = {};
}

std::string WorkingFolderLoss::pictureOfPage(int page) {
  std::lock_guard lock(gLossMutex);
  return pictureOfPageLocked(page);
}

}  // namespace fnd
