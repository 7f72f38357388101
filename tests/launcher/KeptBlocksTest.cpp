// The blocks of an image kept for writing it again: handed back in order, each with its rows as
// they came, once; nothing kept past the bound, or when not asked to keep.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "launcher/KeptBlocks.h"

namespace {

// Fills blocks with known bytes, gives them to a keeper and has them replayed through a callback
// that records what arrives. Each test calls begin first, then keep once per block, then replay,
// since the replay draws on what the earlier calls stored. The callback's answer steers the
// replay: zero goes on, anything else ends it.
constexpr std::uint64_t kBlock = 1 << 20;

// The trailing parentheses zero the whole block; only its first 64 bytes carry the value.
std::unique_ptr<std::uint8_t[]> blockOf(std::uint8_t value) {
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlock]());
  for (std::uint64_t i = 0; i < 64; ++i) block[i] = value;
  return block;
}

TEST(KeptBlocks, HandsBackEachBlockInOrderOnce) {
  Zorvik_KeptBlocks kept;
  kept.begin();
  // The block is a temporary that is freed when the statement ends, so the bytes must outlive the
  // caller's buffer. The offsets come out as 0, 4 and 8, and 4 rows of 16 bytes are the 64 filled
  // ones, which makes block[63] the last marked byte.
  for (std::uint8_t n = 1; n <= 3; ++n) kept.keep((n - 1) * 4, 4, 16, blockOf(n).get(), kBlock);
  ASSERT_TRUE(kept.whole());
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint8_t> firsts;
  const auto write = [&](std::uint32_t y, std::uint32_t rows, std::uint32_t bytesPerRow, std::uint64_t size,
                         std::unique_ptr<std::uint8_t[]>& block) -> long {
    EXPECT_EQ(rows, 4u);
    EXPECT_EQ(bytesPerRow, 16u);
    EXPECT_EQ(size, kBlock);
    offsets.push_back(y);
    firsts.push_back(block[63]);
    block.reset(new std::uint8_t[1]);  // the driver may give back another buffer
    return 0;
  };
  EXPECT_EQ(kept.replay(write), 0);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 4, 8}));
  EXPECT_EQ(firsts, (std::vector<std::uint8_t>{1, 2, 3}));
  offsets.clear();
  EXPECT_EQ(kept.replay(write), 0);
  EXPECT_TRUE(offsets.empty()) << "handed out once";
}

TEST(KeptBlocks, StopsAtTheFirstRefusedWrite) {
  Zorvik_KeptBlocks kept;
  kept.begin();
  for (std::uint8_t n = 1; n <= 3; ++n) kept.keep((n - 1) * 4, 4, 16, blockOf(n).get(), kBlock);
  int calls = 0;
  EXPECT_EQ(kept.replay([&](std::uint32_t, std::uint32_t, std::uint32_t, std::uint64_t, std::unique_ptr<std::uint8_t[]>&) -> long {
    // The second call answers 7, which replay must return as it is, without offering the third
    // block.
    return ++calls == 2 ? 7 : 0;
  }),
            7);
  EXPECT_EQ(calls, 2);
}

TEST(KeptBlocks, NothingIsKeptPastTheBoundOrUnasked) {
  struct Case {
    const char* what;
    bool keeping;
    std::uint64_t blocks;
    bool whole;
  };
  // Four blocks exactly fill the limit given to the constructor and still count as whole; a fifth
  // goes over it.
  constexpr std::uint64_t atTheBound = 4;
  for (const Case& c : {Case{"up to the bound", true, atTheBound, true}, Case{"past the bound", true, atTheBound + 1, false},
                        Case{"not asked to keep", false, 1, false}}) {
    SCOPED_TRACE(c.what);
    Zorvik_KeptBlocks kept(atTheBound * kBlock);
    kept.begin(c.keeping);
    const std::unique_ptr<std::uint8_t[]> block = blockOf(9);
    for (std::uint64_t i = 0; i < c.blocks; ++i) kept.keep(std::uint32_t(i), 1, 16, block.get(), kBlock);
    EXPECT_EQ(kept.whole(), c.whole);
    int calls = 0;
    kept.replay([&](std::uint32_t, std::uint32_t, std::uint32_t, std::uint64_t, std::unique_ptr<std::uint8_t[]>&) -> long {
      ++calls;
      return 0;
    });
    // Past the bound there are no calls at all: the four blocks that fitted are not handed out as
    // a partial image.
    EXPECT_EQ(calls != 0, c.whole);
  }
}

}  // namespace
