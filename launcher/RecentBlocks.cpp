/*
 * Keeps copies of the latest kBlocks blocks in a ring, each new one overwriting the oldest once it
 * is full. A block that can't be kept ends the keeping until the next begin(true). firstRow()
 * tells how far back a replay can reach.
 */
#include "launcher/RecentBlocks.h"

#include <cstring>
#include <new>

void Zorvik_RecentBlocks::begin(bool keeping) {
  mKeeping = keeping;
  mNext = 0;
  mCount = 0;
}

void Zorvik_RecentBlocks::keep(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow,
                               const std::uint8_t* block) {
  if (!mKeeping) return;
  const std::uint64_t used = std::uint64_t(rows) * bytesPerRow;
  Block& slot = mRing[mNext];
  if (!block || used > kBlockBytes) {
    // A block the driver refuses anyway: the window no longer holds every recent row.
    begin(false);
    return;
  }
  // Each slot's buffer is allocated once at full size and reused, even across begin().
  if (!slot.bytes) slot.bytes.reset(new (std::nothrow) std::uint8_t[kBlockBytes]);
  if (!slot.bytes) {
    begin(false);
    return;
  }
  if (used != 0) std::memcpy(slot.bytes.get(), block, used);
  slot.yOffset = yOffset;
  slot.rows = rows;
  slot.bytesPerRow = bytesPerRow;
  mNext = (mNext + 1) % kBlocks;
  if (mCount < kBlocks) ++mCount;
}

bool Zorvik_RecentBlocks::firstRow(std::uint32_t* row) const {
  // The oldest block lies mCount slots behind mNext; adding kBlocks first keeps the subtraction
  // from going below zero.
  if (!mKeeping || mCount == 0) return false;
  *row = mRing[(mNext + kBlocks - mCount) % kBlocks].yOffset;
  return true;
}

long Zorvik_RecentBlocks::replayFrom(std::uint32_t from, const Write& write) const {
  if (!mKeeping) return 0;
  for (std::size_t i = 0; i < mCount; ++i) {
    const Block& block = mRing[(mNext + kBlocks - mCount + i) % kBlocks];
    const std::uint32_t end = block.yOffset + block.rows;
    if (end <= from || block.rows == 0) continue;
    // A block straddling `from` is cut: with yOffset 100, 50 rows and from 120, skip is 20 and 30
    // rows are written at 120.
    const std::uint32_t skip = from > block.yOffset ? from - block.yOffset : 0;
    const long rc = write(block.yOffset + skip, block.rows - skip, block.bytesPerRow,
                          block.bytes.get() + std::uint64_t(skip) * block.bytesPerRow);
    if (rc != 0) return rc;
  }
  return 0;
}
