#include "foundation/WorkingFileSteps.h"

#include "foundation/RunTempFolder.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>

namespace fnd {

namespace {

std::atomic<bool> gStepWatching{false};
std::mutex gStepMutex;
std::shared_ptr<WorkingFileSteps::Watcher> gStepWatcher;
std::uint64_t gStepCount = 0;
std::filesystem::path gAlsoIn;

// "/a/b/" and "/a/b" name one folder.
std::filesystem::path folderNamed(const std::string& folder) {
  const std::filesystem::path normal = std::filesystem::path(folder).lexically_normal();
  return normal.has_filename() ? normal : normal.parent_path();
}

bool directlyIn(const std::string& path, const std::filesystem::path& folder) {
  return !folder.empty() && std::filesystem::path(path).lexically_normal().parent_path() == folder;
}

}  // namespace

void WorkingFileSteps::setWatcher(Watcher watcher, std::string alsoIn) {
  std::lock_guard lock(gStepMutex);
  gStepWatcher = watcher ? std::make_shared<Watcher>(std::move(watcher)) : nullptr;
  gAlsoIn = alsoIn.empty() || !gStepWatcher ? std::filesystem::path() : folderNamed(alsoIn);
  gStepCount = 0;
  gStepWatching.store(gStepWatcher != nullptr);
}

int WorkingFileSteps::before(Kind kind, const std::string& path) {
  if (!gStepWatching.load(std::memory_order_relaxed)) return 0;
  // Only the run's working files are counted, and those of the one folder named.
  const bool working = RunTempFolder::holds(path);
  std::shared_ptr<Watcher> watcher;
  std::uint64_t index = 0;
  {
    std::lock_guard lock(gStepMutex);
    if (!working && !directlyIn(path, gAlsoIn)) return 0;
    watcher = gStepWatcher;
    index = ++gStepCount;
  }
  if (!watcher) return 0;
  const int error = (*watcher)(index, kind, path);
  if (error > 0) errno = error;
  return error;
}

bool WorkingFileSteps::watching() { return gStepWatching.load(std::memory_order_relaxed); }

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
    case Kind::Read: return "read";
  }
  return "?";
}

}  // namespace fnd
