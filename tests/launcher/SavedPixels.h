#pragma once

// A saved picture's pixels as the libraries that read them give them, without the program's own
// reader: a TIFF's samples as stored (libtiff), a JPEG's decoded samples (libjpeg-turbo).

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace launchertest {

struct SavedPixels {
  bool ok = false;
  std::string why;  // why it could not be read
  std::uint32_t width = 0, height = 0;
  std::uint32_t samples = 0, bitsPerSample = 0;
  std::vector<std::uint8_t> bytes;  // the rows, one after the other
  bool operator==(const SavedPixels& other) const {
    return ok && other.ok && width == other.width && height == other.height && samples == other.samples &&
           bitsPerSample == other.bitsPerSample && bytes == other.bytes;
  }
};

// Where two readable pictures differ: "" when they do not; else the first differing row, how
// many rows differ, and the largest difference of a byte.
inline std::string pixelDifference(const SavedPixels& a, const SavedPixels& b) {
  if (!a.ok || !b.ok) return "unreadable: " + (a.ok ? b.why : a.why);
  if (a.width != b.width || a.height != b.height || a.samples != b.samples || a.bitsPerSample != b.bitsPerSample)
    return "a size of " + std::to_string(a.width) + "x" + std::to_string(a.height) + "x" + std::to_string(a.samples) +
           " against " + std::to_string(b.width) + "x" + std::to_string(b.height) + "x" + std::to_string(b.samples);
  if (a.bytes == b.bytes) return {};
  const std::size_t row = a.bytes.size() / std::max<std::uint32_t>(1, a.height);
  std::size_t first = a.height, rows = 0;
  int largest = 0;
  for (std::size_t y = 0; y < a.height; ++y) {
    bool differs = false;
    for (std::size_t i = y * row; i < (y + 1) * row; ++i) {
      const int d = a.bytes[i] > b.bytes[i] ? a.bytes[i] - b.bytes[i] : b.bytes[i] - a.bytes[i];
      if (d == 0) continue;
      differs = true;
      if (d > largest) largest = d;
    }
    if (!differs) continue;
    if (first == a.height) first = y;
    ++rows;
  }
  return std::to_string(rows) + " of " + std::to_string(a.height) + " rows differ from row " + std::to_string(first) +
         ", by up to " + std::to_string(largest);
}

namespace savedpixels {

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

inline void jpegFailed(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->back, 1);
}

// No object with a destructor lives in this frame: the decoder's failure jumps back into it.
inline void decodeJpeg(const std::vector<std::uint8_t>& file, SavedPixels* out) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpegFailed;
  if (setjmp(failure.back)) {
    out->ok = false;
    out->why = failure.message;
    jpeg_destroy_decompress(&info);
    return;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  out->width = info.output_width;
  out->height = info.output_height;
  out->samples = std::uint32_t(info.output_components);
  out->bitsPerSample = 8;
  const std::size_t row = std::size_t(info.output_width) * std::size_t(info.output_components);
  out->bytes.assign(row * info.output_height, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW at = out->bytes.data() + row * info.output_scanline;
    jpeg_read_scanlines(&info, &at, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // A warning (a cut file read as grey rows) makes it no whole picture.
  out->ok = failure.manager.num_warnings == 0;
  if (!out->ok) out->why = "the decoder warned: the file is cut or damaged";
}

inline SavedPixels readTiff(const std::filesystem::path& path) {
  SavedPixels out;
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) {
    out.why = "libtiff cannot open it";
    return out;
  }
  std::uint16_t samples = 1, bits = 1;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &out.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &out.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  out.samples = samples;
  out.bitsPerSample = bits;
  const tmsize_t line = TIFFScanlineSize(tif);
  out.ok = line > 0 && !TIFFIsTiled(tif);
  if (!out.ok) out.why = "no rows of strips";
  out.bytes.assign(out.ok ? std::size_t(line) * out.height : 0, 0);
  for (std::uint32_t y = 0; out.ok && y < out.height; ++y) {
    if (TIFFReadScanline(tif, out.bytes.data() + std::size_t(line) * y, y, 0) < 0) {
      out.ok = false;
      out.why = "row " + std::to_string(y) + " cannot be read";
    }
  }
  TIFFClose(tif);
  return out;
}

}  // namespace savedpixels

// The pixels of the picture at `path`, told by its first bytes: a JPEG or a TIFF.
inline SavedPixels savedPixels(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  SavedPixels out;
  if (file.size() > 2 && file[0] == 0xFF && file[1] == 0xD8) {
    savedpixels::decodeJpeg(file, &out);
  } else if (file.size() > 4 && ((file[0] == 'I' && file[1] == 'I') || (file[0] == 'M' && file[1] == 'M'))) {
    out = savedpixels::readTiff(path);
  } else {
    out.why = file.empty() ? "empty" : "neither a JPEG nor a TIFF";
  }
  return out;
}

}  // namespace launchertest
