#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// The last few blocks of the image being written, as the data source gave them: the rows still on
// their way to the working file (held by its writer, not yet on the disk) when its folder stopped
// taking files. What the file took is read back from it; only these rows come from here. A fixed
// window (kBlocks blocks of at most kBlockBytes), whatever the picture's size; one image at a time,
// the transfer loop's own.
class Zorvik_RecentBlocks {
 public:
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::uint64_t kBlockBytes = 0x100000;

  // A new image: nothing of the last one is kept. Nothing of this one is kept unless `keeping`
  // (a fallback could take its working file's place).
  void begin(bool keeping);
  // A copy of the `rows` rows at `yOffset` in `block`, each `bytesPerRow` apart; the oldest block
  // goes when the window is full.
  void keep(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow, const std::uint8_t* block);
  // The first row the window holds (every row after it up to the last block kept is held too);
  // none (false) when nothing is kept.
  bool firstRow(std::uint32_t* row) const;
  // Hands the rows from `from` on, in order, to `write` (rows, first row, bytes per row, data);
  // stops at the first answer other than 0, and answers it.
  using Write = std::function<long(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow,
                                   const std::uint8_t* data)>;
  long replayFrom(std::uint32_t from, const Write& write) const;

 private:
  struct Block {
    std::uint32_t yOffset = 0;
    std::uint32_t rows = 0;
    std::uint32_t bytesPerRow = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
  };
  bool mKeeping = false;
  std::array<Block, kBlocks> mRing;
  std::size_t mNext = 0;   // where the next block goes
  std::size_t mCount = 0;  // blocks held
};
