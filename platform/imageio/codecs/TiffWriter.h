#pragma once

#include <string>

#include "foundation/Value.h"
#include "imageio/Image.h"
#include "imageio/WholeRows.h"

namespace imageio {

// Writes one image as a TIFF into an open file, one row at a time: strips, 1, 8 or 16 bits
// per sample, grey or RGB, resolution in dots per inch, orientation, the "{TIFF}" text
// entries and the colour space's profile. Uncompressed unless "{TIFF}" asks otherwise.
class TiffWriter {
 public:
  // Takes over fd (it is closed in every case). False with a message on any failure; after the
  // first write that failed nothing more is written into the file. `whole` (when given) keeps, as
  // the strips go out, the rows that went whole and where.
  static bool write(const Image& image, const fnd::Dictionary& properties, int fd, const std::string& name,
                    std::string& error, WholeRows* whole = nullptr);
};

}  // namespace imageio
