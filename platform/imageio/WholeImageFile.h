#pragma once

namespace imageio {

// Whether the picture open at fd shows, from its bytes alone, that every one of them is there:
// a JPEG whose segments and scans follow one another within the file up to its end-of-image
// marker, which is its last two bytes; a TIFF whose directory chain, every entry's values and
// every strip or tile lie within the file. Any other file, or one whose bytes cannot be read, does not. Read by offset:
// fd is neither moved nor closed. What a sweep asks of a working file an earlier run marked
// whole, before it puts that file on a picture's name.
bool imageBytesShowWhole(int fd);

}  // namespace imageio
