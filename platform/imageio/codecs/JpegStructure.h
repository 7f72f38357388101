#pragma once

#include "imageio/WholeImageFile.h"

namespace imageio {

// Whether a JPEG's bytes are all there. A file cut in its coded data and closed with an end marker
// keeps every marker in its place, so the markers alone cannot tell it: the coded data is decoded
// (at an eighth of the size, which spares all but the entropy decoding) and must give every block
// of every scan, with no marker met before the data runs out, no restart marker out of turn and
// no stray byte; the end-of-image marker must follow and be the file's last two bytes. A file
// with no frame or no scan is not whole, nor a progressive one whose scans leave a coefficient
// short of its precision. A sequential file of several scans, or an arithmetic-coded one, is not
// judged: a cut between scans, or in an arithmetic scan, shows nowhere; nor is a progressive one
// whose coefficients would take more memory than the check allows.
class JpegStructure {
 public:
  // The file open at fd (read by offset in blocks; neither moved nor closed), within `budget`:
  // a file larger than the bytes left is not judged, unread.
  static Wholeness whole(int fd, CheckBudget& budget);
};

}  // namespace imageio
