#include "imageio/FailedWorkingFiles.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

namespace imageio {

namespace {

std::mutex gFailedMutex;
std::map<std::string, FailedWorkingFiles::Taken> gFailedKept;
std::string gLastFailedPath;
int gLastFailedError = 0;
std::uint64_t gFailuresNoted = 0;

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
  std::lock_guard lock(gFailedMutex);
  gLastFailedPath = path;
  gLastFailedError = error;
  ++gFailuresNoted;
}

int FailedWorkingFiles::lastErrorIn(const std::string& folder) {
  std::lock_guard lock(gFailedMutex);
  if (folder.empty() || gLastFailedPath.compare(0, folder.size(), folder) != 0) return 0;
  return gLastFailedError;
}

std::uint64_t FailedWorkingFiles::failuresNoted() {
  std::lock_guard lock(gFailedMutex);
  return gFailuresNoted;
}

int FailedWorkingFiles::lastErrorIn(const std::string& folder, std::uint64_t since) {
  std::lock_guard lock(gFailedMutex);
  if (gFailuresNoted <= since || folder.empty() || gLastFailedPath.compare(0, folder.size(), folder) != 0) return 0;
  return gLastFailedError;
}

void FailedWorkingFiles::dropAll() {
  std::map<std::string, Taken> kept;
  {
    std::lock_guard lock(gFailedMutex);
    kept.swap(gFailedKept);
    gLastFailedPath.clear();
    gLastFailedError = 0;
  }
  for (const auto& [path, taken] : kept) ::close(taken.fd);
}

}  // namespace imageio
