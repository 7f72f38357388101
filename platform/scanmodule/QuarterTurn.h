#pragma once

// Step 4 of a scan, inside the image stage: the rows a quarter turn sets aside.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scanmodule/RowSpill.h"
#include "scanmodule/RowWorkers.h"
#include "scanmodule/TurnMemory.h"

namespace velmor {

// An image's rows set aside so that its columns come back whole, each as one run: what a
// quarter turn needs. The rows are gathered in tiles and each tile is turned (OpenCV's
// transpose) as it fills. An image within the memory budget is held in memory (TurnMemory),
// column after column, so a column is one copy out. A larger one goes to an unnamed file in the
// spill folder, each tile as column bands, each band column by column, so reading a band's
// columns back is one read a tile straight into the columns: memory independent of the image's
// size.
class QuarterTurn {
 public:
  struct Options {
    // Rows gathered and bands read back at a time in the file, in bytes, about.
    std::size_t bandBytes = 8u << 20;
    // Threads that share out the reading of a band's tiles (0: the caller reads them all).
    int workerThreads = 0;
    // The largest image held in memory, in bytes (0: every image goes to the file).
    std::size_t memoryBudget = 0;
    // Where the file goes (the program's temporary folder when empty).
    std::string spillFolder;
  };

  // `reversed`: each column comes back bottom up.
  QuarterTurn(int width, int height, std::size_t pixelBytes, bool reversed, const Options& options);
  // Top down, with `bandBytes` in the file and no memory (what the file's tests use).
  QuarterTurn(int width, int height, std::size_t pixelBytes, std::size_t bandBytes);

  // False once the memory or the file could not be had, written or read.
  bool ok() const { return ok_; }
  // The file that failed it, when one did: the spill whose system error number and folder tell why.
  const RowSpill* failedFile() const { return !ok_ && file_ && file_->systemError() != 0 ? file_.get() : nullptr; }
  bool inMemory() const { return memory_ != nullptr; }

  // Where the next row goes, `width` pixels (null past the last row or after a failure); the
  // row counts once rowDone() is called, and the image's last row completes the turn.
  std::uint8_t* nextRow();
  bool rowDone();
  // The same for a row given: a copy into nextRow(), then rowDone().
  bool add(const std::uint8_t* row);

  // Column `column` (0 = left), `height` pixels into out, top to bottom (bottom up when
  // reversed). Columns are asked for in either order; in the file each band is loaded once
  // when they come in order.
  bool column(int column, std::uint8_t* out);

 private:
  bool flushTile();
  bool loadBand(int band);
  // Where the tile of rows from `top` on, `rows` of them, lies down a column.
  int placeOf(int top, int rows) const { return reversed_ ? height_ - top - rows : top; }

  int width_, height_;
  std::size_t pixelBytes_;
  bool reversed_;
  int tileRows_ = 1, bandColumns_ = 1;
  std::unique_ptr<TurnMemory> memory_;  // in memory: the image column after column, then the tile
  std::unique_ptr<RowSpill> file_;
  bool ok_ = true;
  std::uint8_t* tile_ = nullptr;  // the rows of the tile being gathered (reversed: from its end)
  std::vector<std::uint8_t> tileBuffer_;  // the tile's room with the file
  std::vector<std::uint8_t> chunk_;  // one band of one tile, column by column
  int rowsAdded_ = 0, rowsInTile_ = 0;
  std::vector<std::uint8_t> band_;  // the loaded band's columns, each whole
  int loadedBand_ = -1;
  std::unique_ptr<RowWorkers> workers_;
};

}  // namespace velmor
