/*
 * Keeps a private copy of each block and a running byte count. If one block can't be kept, all are
 * dropped and mWhole stays false until the next begin(). replay() answers 0 with nothing kept too,
 * so whole() must be asked first.
 */
#include "launcher/KeptBlocks.h"

#include <cstring>
#include <new>

void Zorvik_KeptBlocks::begin(bool keeping) {
  mBlocks.clear();
  mBytes = 0;
  mWhole = keeping;
}

void Zorvik_KeptBlocks::keep(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow,
                             const std::uint8_t* block, std::uint64_t blockSize) {
  if (!mWhole) return;
  const std::uint64_t used = std::uint64_t(rows) * bytesPerRow;
  if (!block || used > blockSize || mBytes + blockSize > mBound) {
    // Past the bound (or a block the driver would refuse anyway): nothing of it is kept.
    begin(false);
    return;
  }
  Block kept{yOffset, rows, bytesPerRow, blockSize, std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[blockSize])};
  if (!kept.bytes) {
    begin(false);
    return;
  }
  // Only the used bytes are copied, while the whole blockSize is allocated and counted against the
  // bound.
  if (used != 0) std::memcpy(kept.bytes.get(), block, used);
  mBytes += blockSize;
  mBlocks.push_back(std::move(kept));
}

long Zorvik_KeptBlocks::replay(const Write& write) {
  std::vector<Block> blocks = std::move(mBlocks);
  mBlocks.clear();
  mBytes = 0;
  for (Block& block : blocks) {
    const long rc = write(block.yOffset, block.rows, block.bytesPerRow, block.size, block.bytes);
    if (rc != 0) return rc;
  }
  return 0;
}
