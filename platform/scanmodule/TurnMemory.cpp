#include "scanmodule/TurnMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>

namespace velmor {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

struct Pool {
  std::mutex mutex;
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  // The library may be unloaded before the process ends.
  ~Pool() {
    if (data) ::munmap(data, size);
  }
};

Pool& pool() {
  static Pool p;
  return p;
}

void unmap(std::uint8_t* data, std::size_t size) {
  if (data) ::munmap(data, size);
}

// A mapping of `size` bytes (a multiple of kHugePage) that starts on a 2 MiB boundary, so that
// the kernel can give it whole 2 MiB pages.
std::uint8_t* mapAligned(std::size_t size) {
  void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<std::uint8_t*>(raw);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t lead = (kHugePage - address % kHugePage) % kHugePage;
  if (lead > 0) ::munmap(start, lead);
  ::munmap(start + lead + size, kHugePage - lead);
  std::uint8_t* block = start + lead;
  ::madvise(block, size, MADV_HUGEPAGE);  // a hint: small pages where the kernel gives no large ones
  return block;
}

}  // namespace

std::size_t TurnMemory::defaultBudget() {
  constexpr std::size_t kMost = std::size_t(1) << 30;
  std::ifstream in("/proc/meminfo");
  std::string key, unit;
  std::size_t kib = 0;
  while (in >> key >> kib >> unit)
    if (key == "MemAvailable:") return std::min(kMost, kib * 1024 / 4);
  return 0;
}

std::unique_ptr<TurnMemory> TurnMemory::take(std::size_t bytes) {
  const std::size_t size = (std::max<std::size_t>(bytes, 1) + kHugePage - 1) / kHugePage * kHugePage;
  std::uint8_t* kept = nullptr;
  std::size_t keptSize = 0;
  {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (p.data && p.size >= size) {
      std::swap(kept, p.data);
      std::swap(keptSize, p.size);
    }
  }
  if (kept) return std::unique_ptr<TurnMemory>(new TurnMemory(kept, keptSize));
  std::uint8_t* fresh = mapAligned(size);
  if (!fresh) return nullptr;
  return std::unique_ptr<TurnMemory>(new TurnMemory(fresh, size));
}

std::size_t TurnMemory::dropKept() {
  Pool& p = pool();
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  {
    std::lock_guard lock(p.mutex);
    std::swap(data, p.data);
    std::swap(size, p.size);
  }
  unmap(data, size);
  return size;
}

TurnMemory::~TurnMemory() {
  // Free to the kernel, yet still mapped: the kernel takes the pages when it needs them.
  ::madvise(data_, size_, MADV_FREE);
  Pool& p = pool();
  std::uint8_t* drop = data_;
  std::size_t dropSize = size_;
  {
    std::lock_guard lock(p.mutex);
    // The pool keeps one block, the larger: two turns at once leave the smaller to go.
    if (size_ > p.size) {
      std::swap(drop, p.data);
      std::swap(dropSize, p.size);
    }
  }
  unmap(drop, dropSize);
}

}  // namespace velmor
