#pragma once

// Step 4 of a scan, inside the image stage: the memory a turn holds a whole image in.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmor {

// One block of memory for a turn's whole image, taken from a pool that keeps the last block for
// the next turn. A block is mapped in 2 MiB pages where the kernel can (madvise MADV_HUGEPAGE):
// the first touch of fresh memory costs a fault a page, and on a virtual machine that backs the
// guest's memory lazily a fault on a small page costs tens of microseconds, more than the turn's
// own work; 2 MiB pages take 512 times fewer. A block given back is kept and marked free to the
// kernel (MADV_FREE): under memory pressure the kernel takes its pages without writing them
// anywhere, otherwise the next turn finds them in place and pays no fault at all.
class TurnMemory {
 public:
  // The largest image a turn holds in memory, in bytes: a quarter of the memory the system has
  // available (MemAvailable of /proc/meminfo), never more than 1 GiB, so that the rest of the
  // machine keeps its memory and a gigapixel scan goes to a file. 0 when not known.
  static std::size_t defaultBudget();

  // A block of at least `bytes` (the pool's kept block when it is large enough), or null when
  // none can be mapped. Its contents are undefined.
  static std::unique_ptr<TurnMemory> take(std::size_t bytes);
  // Unmaps the block the pool keeps (the scan module's session ends); answers its size (0: none
  // was kept).
  static std::size_t dropKept();

  ~TurnMemory();  // back to the pool
  TurnMemory(const TurnMemory&) = delete;
  TurnMemory& operator=(const TurnMemory&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  TurnMemory(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace velmor
