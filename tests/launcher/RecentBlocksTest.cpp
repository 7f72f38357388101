// The last few blocks of an image, for the rows its working file had not taken yet: handed back
// from a given row on, in order; never more than the window, whatever the image's size; nothing
// when not asked to keep.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "launcher/RecentBlocks.h"

namespace {

constexpr std::uint32_t kRowBytes = 16;
constexpr std::uint32_t kRowsPerBlock = 4;

// Block `n` (from 0): kRowsPerBlock rows, each row's bytes its row number.
std::vector<std::uint8_t> blockNumber(std::uint32_t n) {
  std::vector<std::uint8_t> block(kRowsPerBlock * kRowBytes);
  for (std::uint32_t r = 0; r < kRowsPerBlock; ++r)
    for (std::uint32_t b = 0; b < kRowBytes; ++b) block[r * kRowBytes + b] = std::uint8_t(n * kRowsPerBlock + r);
  return block;
}

// Every row handed back from `from` on, as (row number, its first byte) pairs.
std::vector<std::uint32_t> rowsFrom(const Zorvik_RecentBlocks& recent, std::uint32_t from) {
  std::vector<std::uint32_t> rows;
  EXPECT_EQ(recent.replayFrom(from, [&](std::uint32_t y, std::uint32_t count, std::uint32_t bytesPerRow, const std::uint8_t* data) {
    EXPECT_EQ(bytesPerRow, kRowBytes);
    for (std::uint32_t r = 0; r < count; ++r) {
      EXPECT_EQ(data[r * bytesPerRow], std::uint8_t(y + r));
      rows.push_back(y + r);
    }
    return 0L;
  }), 0);
  return rows;
}

std::vector<std::uint32_t> range(std::uint32_t from, std::uint32_t to) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t r = from; r < to; ++r) rows.push_back(r);
  return rows;
}

TEST(RecentBlocks, HandsBackTheRowsFromAGivenRowWithinItsWindow) {
  struct Case {
    std::uint32_t blocks;  // blocks kept, from row 0
    std::uint32_t from;    // the first row asked for
    std::uint32_t first;   // the first row the window holds
  };
  const std::uint32_t window = std::uint32_t(Zorvik_RecentBlocks::kBlocks);
  const Case cases[] = {{1, 0, 0}, {3, 5, 0}, {window, 0, 0}, {window + 3, 3 * kRowsPerBlock + 2, 3 * kRowsPerBlock},
                        {100, 99 * kRowsPerBlock, (100 - window) * kRowsPerBlock}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blocks << " blocks from row " << c.from);
    Zorvik_RecentBlocks recent;
    recent.begin(true);
    for (std::uint32_t n = 0; n < c.blocks; ++n) {
      const std::vector<std::uint8_t> block = blockNumber(n);
      recent.keep(n * kRowsPerBlock, kRowsPerBlock, kRowBytes, block.data());
    }
    std::uint32_t first = 0;
    ASSERT_TRUE(recent.firstRow(&first));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(rowsFrom(recent, c.from), range(c.from, c.blocks * kRowsPerBlock));
  }
}

TEST(RecentBlocks, KeepsNothingUnasked) {
  Zorvik_RecentBlocks recent;
  recent.begin(false);
  const std::vector<std::uint8_t> block = blockNumber(0);
  recent.keep(0, kRowsPerBlock, kRowBytes, block.data());
  std::uint32_t first = 0;
  EXPECT_FALSE(recent.firstRow(&first));
  EXPECT_TRUE(rowsFrom(recent, 0).empty());
  // A new image forgets the last one's blocks.
  recent.begin(true);
  recent.keep(0, kRowsPerBlock, kRowBytes, block.data());
  recent.begin(true);
  EXPECT_FALSE(recent.firstRow(&first));
}

TEST(RecentBlocks, StopsAtTheFirstRefusedWrite) {
  Zorvik_RecentBlocks recent;
  recent.begin(true);
  for (std::uint32_t n = 0; n < 3; ++n) {
    const std::vector<std::uint8_t> block = blockNumber(n);
    recent.keep(n * kRowsPerBlock, kRowsPerBlock, kRowBytes, block.data());
  }
  int calls = 0;
  EXPECT_EQ(recent.replayFrom(0, [&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    return ++calls == 2 ? 7L : 0L;
  }), 7);
  EXPECT_EQ(calls, 2);
}

}  // namespace
