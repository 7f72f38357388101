#pragma once

// The check on a file another program wrote, read by the format's own library (libjpeg-turbo,
// libtiff) rather than by the code that wrote it: the file decodes whole, every row (or every
// tile), at the size it names. For the programs that link JPEG::JPEG and TIFF::TIFF.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <tiffio.h>

#include "BenchSupport.h"

namespace benchsupport {

struct Decoded {
  bool whole = false;
  std::size_t width = 0, height = 0;
  std::string why;  // why not, when not whole
};

namespace readback {
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
inline void jpegFailed(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}
// Warnings (a corrupt stream the library goes on past) count as failures.
inline void jpegWarned(j_common_ptr info, int level) {
  if (level < 0) jpegFailed(info);
}
}  // namespace readback

// Decodes every scan line of an opened JPEG (libjpeg's errors jump back here); its size in *width
// and *height. Nothing this function's caller holds changes between the jump's setting and the
// jump, so no value is lost to it.
inline bool decodeJpegLines(std::FILE* file, jpeg_decompress_struct* info, readback::JpegError* error,
                            std::size_t* width, std::size_t* height) {
  if (setjmp(error->jump) != 0) return false;
  jpeg_create_decompress(info);
  jpeg_stdio_src(info, file);
  jpeg_read_header(info, TRUE);
  jpeg_start_decompress(info);
  *width = info->output_width;
  *height = info->output_height;
  // The row from the library's own pool: a jump skips no destructor.
  JSAMPARRAY rows = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                               info->output_width * JDIMENSION(info->output_components), 1);
  while (info->output_scanline < info->output_height)
    if (jpeg_read_scanlines(info, rows, 1) != 1) return false;
  jpeg_finish_decompress(info);
  return true;
}

// Every scan line of the JPEG at path decoded by libjpeg-turbo.
inline Decoded decodeJpeg(const std::string& path) {
  Decoded d;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    d.why = "cannot be opened";
    return d;
  }
  jpeg_decompress_struct info{};
  readback::JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = readback::jpegFailed;
  error.manager.emit_message = readback::jpegWarned;
  d.whole = decodeJpegLines(file, &info, &error, &d.width, &d.height);
  if (!d.whole) d.why = error.message[0] ? std::string("libjpeg: ") + error.message : "libjpeg: rows missing";
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return d;
}

// Every row (or tile) of the TIFF at path decoded by libtiff, a row or a tile at a time (a strip
// may hold the whole picture: a buffer that large would weigh on the reader's own memory); its
// first image only.
inline Decoded decodeTiff(const std::string& path) {
  Decoded d;
  TIFFErrorHandler before = TIFFSetErrorHandler(nullptr);
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  TIFFSetErrorHandler(before);
  if (!tiff) {
    d.why = "libtiff cannot open it";
    return d;
  }
  std::uint32_t width = 0, height = 0;
  std::uint16_t planes = 1;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planes);
  d.width = width;
  d.height = height;
  const bool tiled = TIFFIsTiled(tiff) != 0;
  const tmsize_t size = tiled ? TIFFTileSize(tiff) : TIFFScanlineSize(tiff);
  std::vector<std::uint8_t> buffer(std::size_t(size > 0 ? size : 0));
  d.whole = size > 0 && width > 0 && height > 0 && (tiled || planes == PLANARCONFIG_CONTIG);
  if (tiled) {
    for (std::uint32_t i = 0; d.whole && i < TIFFNumberOfTiles(tiff); ++i)
      if (TIFFReadEncodedTile(tiff, i, buffer.data(), size) < 0) {
        d.whole = false;
        d.why = "libtiff: tile " + std::to_string(i) + " does not decode";
      }
  } else {
    for (std::uint32_t y = 0; d.whole && y < height; ++y)
      if (TIFFReadScanline(tiff, buffer.data(), y, 0) < 0) {
        d.whole = false;
        d.why = "libtiff: row " + std::to_string(y) + " does not decode";
      }
  }
  if (!d.whole && d.why.empty()) d.why = "libtiff: no image data it can read";
  TIFFClose(tiff);
  return d;
}

// The file at path decoded whole by its format's library, chosen by its ending (.jpg or .tif);
// a failure is counted and says why.
inline Decoded decodedWhole(const std::string& path) {
  const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
  Decoded d = jpeg ? decodeJpeg(path) : decodeTiff(path);
  if (!d.whole) fail(path + ": " + d.why);
  return d;
}

}  // namespace benchsupport
