#pragma once

// Step 5 of a scan: the memory of a page handed over whole, kept for the next page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace velmor {

// Memory touched for the first time is dear on some machines (every first touch of a page is a
// fault: about 0.8 s for a 150 MB page on the development machine, against 0.03 s to fill it
// again), so a page handed over in memory is written into the block of the page before it: the
// data source frees a page (PageMemory.h) by giving its block back here. One block is kept, the
// largest given back; the module's delivery closes the keeper when it goes, after which blocks
// given back are freed. Shared by the delivery and every page out, so either may go first; every
// call is safe from any thread. Inline: the data source frees pages from its own library.
class SparePageBlock {
 public:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
  };

  // A block of at least `size` bytes: the spare when it is big enough, else fresh memory (null
  // bytes when there is none).
  Block take(std::size_t size) {
    Block spare;
    {
      std::lock_guard lock(mutex_);
      spare = std::move(spare_);
      spare_ = Block{};
    }
    if (spare.bytes && spare.capacity >= size) return spare;
    spare = Block{};  // too small: freed before the fresh one is asked for
    return Block{std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]), size};
  }

  // Kept when nothing as large is kept and the keeper is open; freed otherwise (outside the lock).
  void giveBack(Block block) {
    if (!block.bytes) return;
    std::lock_guard lock(mutex_);
    if (closed_ || block.capacity <= spare_.capacity) return;
    std::swap(spare_, block);
  }

  // Frees the spare; blocks given back later are freed too.
  void close() {
    Block spare;
    std::lock_guard lock(mutex_);
    closed_ = true;
    std::swap(spare, spare_);
  }

  std::size_t keptBytes() const {
    std::lock_guard lock(mutex_);
    return spare_.capacity;
  }

 private:
  mutable std::mutex mutex_;
  Block spare_;
  bool closed_ = false;
};

}  // namespace velmor
