/*
 * Keeps an image's rows as they arrive and gives them back counted from the bottom. The caller
 * fills each nextRow() and confirms it with rowDone(); fromBottom() answers only once all rows are
 * in.
 */
#include "scanmodule/HalfTurn.h"

#include <algorithm>
#include <cstring>

namespace velmor {

HalfTurn::HalfTurn(int width, int height, std::size_t pixelBytes, std::size_t memoryBudget,
                   const std::string& spillFolder)
    : height_(std::max(1, height)), rowBytes_(static_cast<std::size_t>(std::max(1, width)) * pixelBytes) {
  const std::size_t image = rowBytes_ * static_cast<std::size_t>(height_);
  if (image <= memoryBudget) memory_ = TurnMemory::take(image);
  // When take() gives no memory, even within the budget, the file serves instead.
  if (memory_) return;
  file_ = std::make_unique<RowSpill>(rowBytes_, spillFolder);
  row_.resize(rowBytes_);
}

std::uint8_t* HalfTurn::nextRow() {
  if (rowsAdded_ >= height_ || !ok()) return nullptr;
  // With 10 rows the first lands in slot 9, so fromBottom() copies slot `row` as it is.
  if (memory_) return memory_->data() + static_cast<std::size_t>(height_ - 1 - rowsAdded_) * rowBytes_;
  return row_.data();
}

bool HalfTurn::rowDone() {
  if (rowsAdded_ >= height_ || !ok()) return false;
  if (file_ && !file_->append(row_.data())) return false;
  ++rowsAdded_;
  return true;
}

bool HalfTurn::fromBottom(int row, std::uint8_t* out) {
  if (rowsAdded_ != height_ || row < 0 || row >= height_ || !ok()) return false;
  if (memory_) {
    std::memcpy(out, memory_->data() + static_cast<std::size_t>(row) * rowBytes_, rowBytes_);
    return true;
  }
  // The file holds rows in arrival order, so the index is flipped here instead.
  return file_->read(height_ - 1 - row, 0, rowBytes_, out);
}

}  // namespace velmor
