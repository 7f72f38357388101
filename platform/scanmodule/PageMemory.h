#pragma once

// Step 5 of a scan: a whole page handed over in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "scanmodule/SparePageBlock.h"

namespace velmor {

// A page held in memory: the rows one after another, top first, each as long as the image
// report's row bytes. The holder owns the block; it is freed with the holder, or given back to
// the module's spare (SparePageBlock.h) when it came from there.
class PageMemory {
 public:
  PageMemory(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {}
  // `block` holds at least `size` bytes and goes back to `spare` with this page.
  PageMemory(SparePageBlock::Block block, std::size_t size, std::shared_ptr<SparePageBlock> spare)
      : bytes_(std::move(block.bytes)), size_(size), capacity_(block.capacity), spare_(std::move(spare)) {}
  ~PageMemory() {
    if (spare_) spare_->giveBack(SparePageBlock::Block{std::move(bytes_), capacity_});
  }
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;

  const std::uint8_t* data() const { return bytes_.get(); }
  std::uint8_t* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_;
  std::size_t capacity_ = 0;
  std::shared_ptr<SparePageBlock> spare_;
};

}  // namespace velmor
