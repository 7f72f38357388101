#pragma once

namespace imageio {

// Whether a TIFF's bytes are all there, read through libtiff: every image's directory in the
// chain reads, and every strip or tile it names lies within the file.
class TiffStructure {
 public:
  // The file open at fd (read from its start by offset; neither moved nor closed). False when it
  // is not a TIFF, or its chain or any strip or tile runs past its end.
  static bool whole(int fd);
};

}  // namespace imageio
