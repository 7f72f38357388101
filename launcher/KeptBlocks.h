#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The blocks of the image being written, copied as the data source gave them until the image is
// closed: when its working file cannot be written where it was begun (the temporary folder
// filled, went read-only or went), the image is written again from them in the fallback, the
// data source never asked twice. Bounded: an image larger than the bound (kBound) is no longer kept, and only
// it is lost should its working folder fail. One image at a time; the transfer loop's own.
class Zorvik_KeptBlocks {
 public:
  static constexpr std::uint64_t kBound = std::uint64_t(512) << 20;
  explicit Zorvik_KeptBlocks(std::uint64_t bound = kBound) : mBound(bound) {}

  // A new image: what was kept of the last one goes. Nothing of it is kept unless `keeping`
  // (its working file lies where no fallback is left to take it, or there is none).
  void begin(bool keeping = true);
  // A copy of the `rows` rows at `yOffset` in `block` (of `blockSize` bytes), unless the image
  // went past kBound.
  void keep(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow, const std::uint8_t* block,
            std::uint64_t blockSize);
  // Whether every block since begin() is kept.
  bool whole() const { return mWhole; }
  // Hands every kept block, in order, to `write` (which may keep the buffer it is given and give
  // back another, as the save driver does); stops at the first answer other than 0, and answers
  // it. What was kept is handed out once: a second replay has nothing.
  using Write = std::function<long(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow,
                                   std::uint64_t blockSize, std::unique_ptr<std::uint8_t[]>& block)>;
  long replay(const Write& write);

 private:
  struct Block {
    std::uint32_t yOffset = 0;
    std::uint32_t rows = 0;
    std::uint32_t bytesPerRow = 0;
    std::uint64_t size = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
  };
  const std::uint64_t mBound;
  std::vector<Block> mBlocks;
  std::uint64_t mBytes = 0;
  bool mWhole = true;
};
