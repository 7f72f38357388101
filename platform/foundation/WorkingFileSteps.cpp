#include "foundation/WorkingFileSteps.h"

#include "foundation/RunTempFolder.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>

namespace fnd {

namespace {

std::atomic<bool> gStepWatching{false};
std::mutex gStepMutex;
std::shared_ptr<WorkingFileSteps::Watcher> gStepWatcher;
std::uint64_t gStepCount = 0;

}  // namespace

void WorkingFileSteps::setWatcher(Watcher watcher) {
  std::lock_guard lock(gStepMutex);
  gStepWatcher = watcher ? std::make_shared<Watcher>(std::move(watcher)) : nullptr;
  gStepCount = 0;
  gStepWatching.store(gStepWatcher != nullptr);
}

int WorkingFileSteps::before(Kind kind, const std::string& path) {
  if (!gStepWatching.load(std::memory_order_relaxed)) return 0;
  // Only the run's working files are counted, never a saved picture's.
  if (!RunTempFolder::holds(path)) return 0;
  std::shared_ptr<Watcher> watcher;
  std::uint64_t index = 0;
  {
    std::lock_guard lock(gStepMutex);
    watcher = gStepWatcher;
    index = ++gStepCount;
  }
  if (!watcher) return 0;
  const int error = (*watcher)(index, kind, path);
  if (error != 0) errno = error;
  return error;
}

int WorkingFileSteps::beforeFd(Kind kind, int fd) {
  if (!gStepWatching.load(std::memory_order_relaxed) || fd < 0) return 0;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0) return 0;
  return before(kind, std::string(path, std::size_t(n)));
}

const char* WorkingFileSteps::name(Kind kind) {
  switch (kind) {
    case Kind::Open: return "open";
    case Kind::Write: return "write";
    case Kind::Rename: return "rename";
    case Kind::Flush: return "flush";
    case Kind::Probe: return "probe";
  }
  return "?";
}

}  // namespace fnd
