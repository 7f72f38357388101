#pragma once

#include "imageio/CheckBudget.h"

namespace imageio {

// What a picture's bytes alone show of it.
enum class Wholeness {
  Whole,      // every one of its bytes is there
  NotWhole,   // cut short, damaged, or no picture of a kind we write
  NotJudged,  // the check's budget ran out first (or the codecs could not be loaded)
};

// Whether the picture open at fd shows, from its bytes alone, that every one of them is there:
// a JPEG that decodes through its frame and every scan to its end-of-image marker, which is its
// last two bytes (JpegStructure.h); a TIFF whose directory chain, every entry's values and every
// strip or tile lie within the file, the strips or tiles overlapping neither one another nor the
// header or a directory (TiffStructure.h). Read by offset in blocks, within `budget`: fd is
// neither moved nor closed. What a sweep asks of a working file an earlier run left, before it
// puts that file on a picture's name.
Wholeness judgeImageBytes(int fd, CheckBudget& budget);

}  // namespace imageio
