// The crop correction's kept pixels: served again for the same crop, and the memory of pixels
// nobody holds any more handed to the next crop instead of fresh memory.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scanmodule/CropBase.h"

namespace {

using Pixels = velmor::CropBase::Pixels;

velmor::CropBase::Key keyOf(const std::shared_ptr<const void>& preview, int x) {
  velmor::CropBase::Key key;
  key.preview = preview;
  key.x = x;
  key.width = 4;
  key.height = 2;
  return key;
}

Pixels filled(std::uint8_t level) { return std::make_shared<std::vector<std::uint8_t>>(24, level); }

TEST(CropBase, TheSameCropIsServedAgainAndAnotherIsMade) {
  velmor::CropBase base;
  const auto preview = std::make_shared<int>(0);
  int made = 0;
  const Pixels first = base.get(keyOf(preview, 0), [&] { ++made; return filled(1); });
  EXPECT_EQ(base.get(keyOf(preview, 0), [&] { ++made; return filled(2); }), first);
  EXPECT_EQ(made, 1);
  const Pixels other = base.get(keyOf(preview, 1), [&] { ++made; return filled(3); });
  EXPECT_EQ(made, 2);
  EXPECT_EQ((*other)[0], 3);
}

// Replaced or cleared pixels give their memory to the next crop only once nobody holds them;
// pixels a caller still holds stay whole.
TEST(CropBase, MemoryOfPixelsNobodyHoldsServesTheNextCrop) {
  const auto preview = std::make_shared<int>(0);
  struct Case {
    const char* name;
    bool held;
    bool cleared;  // let go by clear(), else replaced by the next crop
  };
  for (const Case c : {Case{"replaced", false, false}, Case{"cleared", false, true}, Case{"replaced, held", true, false},
                       Case{"cleared, held", true, true}}) {
    SCOPED_TRACE(c.name);
    velmor::CropBase base;
    Pixels first = base.get(keyOf(preview, 0), [] { return filled(7); });
    const std::uint8_t* memory = first->data();
    if (!c.held) first.reset();
    if (c.cleared)
      base.clear();
    else
      base.get(keyOf(preview, 1), [] { return filled(8); });
    std::vector<std::uint8_t> spare = base.takeSpare();
    if (c.held) {
      EXPECT_TRUE(spare.empty());
      ASSERT_EQ(first->size(), 24u);
      EXPECT_EQ((*first)[23], 7);
    } else {
      EXPECT_EQ(spare.data(), memory);
      EXPECT_TRUE(base.takeSpare().empty());  // handed out once
    }
  }
}

}  // namespace
