#pragma once

// Step 4 of a scan, inside the image stage: the rows a half turn sets aside.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scanmodule/RowSpill.h"
#include "scanmodule/TurnMemory.h"

namespace velmor {

// An image's rows set aside so that they come back last row first: what a half turn needs. An
// image within the memory budget is held in memory (TurnMemory), each row written straight to
// its place from the bottom up; a larger one goes to an unnamed file in the spill folder.
class HalfTurn {
 public:
  // `memoryBudget`: the largest image held in memory, in bytes (0: the file). `spillFolder`:
  // where the file goes (the program's temporary folder when empty).
  HalfTurn(int width, int height, std::size_t pixelBytes, std::size_t memoryBudget, const std::string& spillFolder);

  bool ok() const { return memory_ != nullptr || (file_ && file_->ok()); }
  // The file that failed it, when one did: the spill whose system error number and folder tell why.
  const RowSpill* failedFile() const { return file_ && !file_->ok() && file_->systemError() != 0 ? file_.get() : nullptr; }
  bool inMemory() const { return memory_ != nullptr; }

  // Where the next row goes, `width` pixels (null past the last row); it counts once rowDone()
  // is called.
  std::uint8_t* nextRow();
  bool rowDone();

  // Row `row` counted from the bottom (0: the image's last row), its pixels as they came.
  bool fromBottom(int row, std::uint8_t* out);

 private:
  int height_;
  std::size_t rowBytes_;
  std::unique_ptr<TurnMemory> memory_;
  std::unique_ptr<RowSpill> file_;
  std::vector<std::uint8_t> row_;  // the next row, with the file
  int rowsAdded_ = 0;
};

}  // namespace velmor
