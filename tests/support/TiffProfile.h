#pragma once
// The colour profile a TIFF file carries, read with libtiff: a reader of its own beside the
// program's, for tests that check what a saved file says of its pixels.

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testprofiles {

// The profile's bytes; empty when the file carries none or cannot be read.
inline std::vector<std::uint8_t> embeddedTiffProfile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return bytes;
  std::uint32_t size = 0;
  void* data = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data) && data)
    bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  TIFFClose(tif);
  return bytes;
}

}  // namespace testprofiles
