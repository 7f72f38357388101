#pragma once

// Step 4 of a scan, inside the image stage: the rows a quarter turn sets aside.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scanmodule/RowSpill.h"
#include "scanmodule/RowWorkers.h"

namespace velmor {

// An image's rows set aside so that its columns come back whole, each as one run: what a
// quarter turn needs, with memory independent of the image's size. The rows are gathered in
// tiles of at most `bandBytes`; each tile goes to an unnamed temporary file as column bands,
// each band column by column, so reading a band's columns back is one read a tile, straight into
// the columns, never a read a row.
class QuarterTurn {
 public:
  // `workerThreads` share out the reading of a band's tiles (0: the caller reads them all).
  QuarterTurn(int width, int height, std::size_t pixelBytes, std::size_t bandBytes, int workerThreads = 0);

  // False once the file could not be made, written or read.
  bool ok() const { return ok_; }
  // The next row, `width` pixels; the image's last row sends the last tile to the file.
  bool add(const std::uint8_t* row);
  // Column `column` (0 = left), top to bottom, `height` pixels into out. Columns are asked for
  // in either order, each band loaded once when they come in order.
  bool column(int column, std::uint8_t* out);

 private:
  bool flushTile();
  bool loadBand(int band);

  int width_, height_;
  std::size_t pixelBytes_;
  int tileRows_ = 1, bandColumns_ = 1;
  std::unique_ptr<RowSpill> file_;
  bool ok_ = true;
  std::vector<std::uint8_t> tile_;  // the rows of the tile being gathered
  std::vector<std::uint8_t> chunk_;  // one band of one tile, column by column
  int rowsAdded_ = 0, rowsInTile_ = 0;
  std::vector<std::uint8_t> band_;  // the loaded band's columns, each whole
  int loadedBand_ = -1;
  std::unique_ptr<RowWorkers> workers_;
};

}  // namespace velmor
