#include "imageio/FailedWorkingFiles.h"

#include "foundation/RunTempFolder.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

namespace imageio {

namespace {

std::mutex gFailedMutex;
std::map<std::string, FailedWorkingFiles::Taken> gFailedKept;
// The last failure of a working file of the run's temporary folders, and apart from it the last
// of any other file (a picture's own in its save folder): one never hides the other.
struct LastFailure {
  std::string path;
  int error = 0;
  std::uint64_t number = 0;  // its place in gFailuresNoted's count
};
LastFailure gLastWorking;
LastFailure gLastElsewhere;
std::uint64_t gFailuresNoted = 0;

bool under(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// The later of the two failures noted in `folder` after the mark `since`; 0 when none was.
int lastIn(const std::string& folder, std::uint64_t since) {
  const LastFailure* found = nullptr;
  for (const LastFailure* last : {&gLastWorking, &gLastElsewhere})
    if (last->number > since && under(last->path, folder) && (!found || last->number > found->number)) found = last;
  return found ? found->error : 0;
}

}  // namespace

void FailedWorkingFiles::keep(const std::string& path, int fd, int error, const WholeRows& rows) {
  if (fd < 0) return;
  int old = -1;
  {
    std::lock_guard lock(gFailedMutex);
    auto [it, added] = gFailedKept.try_emplace(path, Taken{fd, error, rows});
    if (!added) old = std::exchange(it->second, Taken{fd, error, rows}).fd;
  }
  if (old >= 0) ::close(old);
}

FailedWorkingFiles::Taken FailedWorkingFiles::take(const std::string& path) {
  std::lock_guard lock(gFailedMutex);
  const auto it = gFailedKept.find(path);
  if (it == gFailedKept.end()) return {};
  const Taken taken = it->second;
  gFailedKept.erase(it);
  return taken;
}

void FailedWorkingFiles::noteFailure(const std::string& path, int error) {
  const bool working = fnd::RunTempFolder::holds(path);
  // Elsewhere only a reason counts: a failure that has none never hides one that had.
  if (!working && error == 0) return;
  std::lock_guard lock(gFailedMutex);
  (working ? gLastWorking : gLastElsewhere) = LastFailure{path, error, ++gFailuresNoted};
}

int FailedWorkingFiles::lastErrorIn(const std::string& folder) {
  std::lock_guard lock(gFailedMutex);
  return lastIn(folder, 0);
}

std::uint64_t FailedWorkingFiles::failuresNoted() {
  std::lock_guard lock(gFailedMutex);
  return gFailuresNoted;
}

int FailedWorkingFiles::lastErrorIn(const std::string& folder, std::uint64_t since) {
  std::lock_guard lock(gFailedMutex);
  return lastIn(folder, since);
}

void FailedWorkingFiles::dropAll() {
  std::map<std::string, Taken> kept;
  {
    std::lock_guard lock(gFailedMutex);
    kept.swap(gFailedKept);
    gLastWorking = {};
    gLastElsewhere = {};
  }
  for (const auto& [path, taken] : kept) ::close(taken.fd);
}

}  // namespace imageio
