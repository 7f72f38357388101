#pragma once

namespace imageio {

// Whether a TIFF's bytes are all there: every image's directory in the chain reads through
// libtiff, every strip or tile it names lies within the file, and so do the values of every entry
// of those directories and of their EXIF and GPS ones.
class TiffStructure {
 public:
  // The file open at fd (read by offset; neither moved nor closed). False when it is not a TIFF,
  // or any of the above runs past its end.
  static bool whole(int fd);
};

}  // namespace imageio
