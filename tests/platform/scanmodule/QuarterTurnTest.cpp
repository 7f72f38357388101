// Rows set aside for a turn come back as whole columns (a quarter turn) or last row first (a half
// turn), the same whether held in memory or in the file, whatever the tiles and bands the image
// is cut into on the way; the file lies in the folder it is given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "scanmodule/HalfTurn.h"
#include "scanmodule/QuarterTurn.h"
#include "scanmodule/TurnMemory.h"

namespace velmor {
namespace {

std::uint8_t sample(int x, int y, std::size_t byte) { return static_cast<std::uint8_t>(x * 7 + y * 13 + byte * 101); }

void fillRow(std::uint8_t* row, int width, int y, std::size_t pixelBytes) {
  for (int x = 0; x < width; ++x)
    for (std::size_t b = 0; b < pixelBytes; ++b) row[static_cast<std::size_t>(x) * pixelBytes + b] = sample(x, y, b);
}

// Whether this process holds an open file in `folder` (an unnamed file shows there too).
bool holdsFileIn(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(folder.string() + "/", 0) == 0) return true;
  }
  return false;
}

TEST(QuarterTurn, GivesEveryColumnWholeInMemoryAndInTheFile) {
  struct Case {
    int width, height;
    std::size_t pixelBytes, bandBytes;
  } cases[] = {
      {5, 4, 3, 1 << 20},  // one tile, one band
      {17, 11, 3, 64},     // tiles of 1 row, bands of 1 to 2 columns
      {23, 19, 1, 60},     // grey, uneven last tile and band
      {9, 30, 6, 200},     // 16-bit colour
      {31, 7, 2, 100},     // 16-bit grey
      {1, 7, 3, 10},       // one column
      {7, 1, 3, 10},       // one row
  };
  for (const Case& c : cases)
    for (const bool inMemory : {false, true})
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.pixelBytes << " " << c.bandBytes
                                        << (inMemory ? " in memory" : " in the file") << (reversed ? " reversed" : ""));
        const std::size_t size = static_cast<std::size_t>(c.width) * c.height * c.pixelBytes;
        QuarterTurn::Options options;
        options.bandBytes = c.bandBytes;
        // A budget of the image's size exactly holds it in memory; one byte less sends it to the file.
        options.memoryBudget = inMemory ? size : size - 1;
        QuarterTurn turn(c.width, c.height, c.pixelBytes, reversed, options);
        ASSERT_TRUE(turn.ok());
        EXPECT_EQ(turn.inMemory(), inMemory);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(c.width) * c.pixelBytes);
        for (int y = 0; y < c.height; ++y) {
          if (y % 2) {
            fillRow(row.data(), c.width, y, c.pixelBytes);
            ASSERT_TRUE(turn.add(row.data()));
          } else {
            // Made straight into its place.
            std::uint8_t* to = turn.nextRow();
            ASSERT_NE(to, nullptr);
            fillRow(to, c.width, y, c.pixelBytes);
            ASSERT_TRUE(turn.rowDone());
          }
        }
        std::vector<std::uint8_t> column(static_cast<std::size_t>(c.height) * c.pixelBytes);
        // Right to left (a counter-clockwise turn's order), then left to right.
        for (int pass = 0; pass < 2; ++pass)
          for (int i = 0; i < c.width; ++i) {
            const int x = pass == 0 ? c.width - 1 - i : i;
            ASSERT_TRUE(turn.column(x, column.data())) << x;
            for (int p = 0; p < c.height; ++p) {
              const int y = reversed ? c.height - 1 - p : p;
              for (std::size_t b = 0; b < c.pixelBytes; ++b)
                ASSERT_EQ(column[static_cast<std::size_t>(p) * c.pixelBytes + b], sample(x, y, b)) << x << "," << y;
            }
          }
        EXPECT_FALSE(turn.column(c.width, column.data())) << "past the last column";
        EXPECT_EQ(turn.nextRow(), nullptr) << "a row past the image";
        EXPECT_FALSE(turn.add(row.data())) << "a row past the image";
      }
}

TEST(QuarterTurn, NoColumnBeforeTheLastRow) {
  for (const std::size_t budget : {std::size_t(0), std::size_t(12)}) {
    QuarterTurn::Options options;
    options.bandBytes = 8;
    options.memoryBudget = budget;
    QuarterTurn turn(4, 3, 1, false, options);
    const std::uint8_t row[4] = {1, 2, 3, 4};
    ASSERT_TRUE(turn.add(row));
    std::uint8_t column[3];
    EXPECT_FALSE(turn.column(0, column));
  }
}

TEST(HalfTurn, GivesTheRowsLastFirstInMemoryAndInTheFile) {
  const int width = 13, height = 9;
  for (const std::size_t pixelBytes : {std::size_t(1), std::size_t(3), std::size_t(6)})
    for (const bool inMemory : {false, true}) {
      SCOPED_TRACE(testing::Message() << pixelBytes << (inMemory ? " in memory" : " in the file"));
      const std::size_t size = static_cast<std::size_t>(width) * height * pixelBytes;
      HalfTurn turn(width, height, pixelBytes, inMemory ? size : size - 1, testenv::freshFolder("half").string());
      ASSERT_TRUE(turn.ok());
      EXPECT_EQ(turn.inMemory(), inMemory);
      std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * pixelBytes);
      EXPECT_FALSE(turn.fromBottom(0, row.data())) << "before the last row";
      for (int y = 0; y < height; ++y) {
        std::uint8_t* to = turn.nextRow();
        ASSERT_NE(to, nullptr);
        fillRow(to, width, y, pixelBytes);
        ASSERT_TRUE(turn.rowDone());
      }
      EXPECT_EQ(turn.nextRow(), nullptr);
      for (int r = 0; r < height; ++r) {
        ASSERT_TRUE(turn.fromBottom(r, row.data()));
        std::vector<std::uint8_t> expected(row.size());
        fillRow(expected.data(), width, height - 1 - r, pixelBytes);
        EXPECT_EQ(row, expected) << r;
      }
    }
}

// Over the budget the image goes to an unnamed file in the folder given (made when missing),
// not the system's temporary folder; a folder that cannot be made fails the turn.
TEST(QuarterTurn, TheFileGoesIntoTheFolderGiven) {
  const std::filesystem::path folder = testenv::freshFolder("spill") / "beside the output";
  QuarterTurn::Options options;
  options.spillFolder = folder.string();
  {
    QuarterTurn turn(40, 30, 3, false, options);
    ASSERT_TRUE(turn.ok());
    EXPECT_FALSE(turn.inMemory());
    EXPECT_TRUE(holdsFileIn(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the file has no name";
    HalfTurn half(40, 30, 3, 0, folder.string());
    ASSERT_TRUE(half.ok());
  }
  EXPECT_FALSE(holdsFileIn(folder)) << "closed with the turn";
  const std::filesystem::path blocked = testenv::freshFolder("blocked") / "a file";
  { std::ofstream(blocked.string()) << "x"; }
  options.spillFolder = (blocked / "below").string();
  EXPECT_FALSE(QuarterTurn(40, 30, 3, false, options).ok());
  EXPECT_FALSE(HalfTurn(40, 30, 3, 0, (blocked / "below").string()).ok());
}

// A block given back is kept for the next turn, which finds it in place.
TEST(TurnMemory, KeepsTheLastBlockForTheNextTurn) {
  TurnMemory::dropKept();
  std::uint8_t* first = nullptr;
  {
    const std::unique_ptr<TurnMemory> block = TurnMemory::take(3u << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(block->size(), 3u << 20);
    first = block->data();
    block->data()[block->size() - 1] = 7;
  }
  {
    const std::unique_ptr<TurnMemory> again = TurnMemory::take(1u << 20);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->data(), first) << "the kept block, large enough";
    // A second turn at once gets a block of its own.
    const std::unique_ptr<TurnMemory> other = TurnMemory::take(1u << 20);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->data(), first);
  }
  EXPECT_GE(TurnMemory::dropKept(), 3u << 20) << "the larger of the two kept";
  EXPECT_EQ(TurnMemory::dropKept(), 0u);
  const std::size_t budget = TurnMemory::defaultBudget();
  EXPECT_GT(budget, 0u) << "the system tells its available memory";
  EXPECT_LE(budget, std::size_t(1) << 30);
}

}  // namespace
}  // namespace velmor
