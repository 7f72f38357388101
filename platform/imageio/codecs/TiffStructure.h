#pragma once

#include "imageio/WholeImageFile.h"

namespace imageio {

// Whether a TIFF's bytes are all there: every image's directory in the chain reads through
// libtiff, every strip or tile it names lies within the file and overlaps no other one, nor the
// header or a directory; the values of every entry of those directories and of their EXIF and GPS
// ones lie within the file too. Each directory is read once, as a whole; a chain that comes back
// to a directory is not whole.
class TiffStructure {
 public:
  // The file open at fd (read by offset; neither moved nor closed), within `budget`. Not whole
  // when it is not a TIFF or any of the above fails; not judged when the budget runs out first,
  // or a directory of the chain has more entries than libtiff is given (its reading of unknown
  // tags grows with their square).
  static Wholeness whole(int fd, CheckBudget& budget);
};

}  // namespace imageio
