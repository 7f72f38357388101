#pragma once

// The check every benchmark that writes a file makes on it: it exists and reads back whole.
// For the programs that link imageio (what they measure does).

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "imageio/ImageSource.h"
#include "imageio/RowReader.h"

namespace benchsupport {

// True when path is a JPEG or TIFF of width x height (0: any) whose every row decodes; a
// failure is counted and says why.
inline bool readsBack(const std::string& path, std::size_t width = 0, std::size_t height = 0) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    fail(path + ": no output file");
    return false;
  }
  auto source = imageio::ImageSource::createWithPath(path);
  imageio::ImageRef image = source && source->count() > 0 ? source->createImageAtIndex(0) : nullptr;
  if (!image) {
    fail(path + ": not a readable JPEG or TIFF");
    return false;
  }
  if ((width && image->width() != width) || (height && image->height() != height)) {
    fail(path + ": " + std::to_string(image->width()) + " x " + std::to_string(image->height()) + " pixels, not " +
         std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  imageio::RowReader rows(*image);
  for (std::size_t y = 0; y < image->height(); ++y)
    if (!rows.nextRaw()) {
      fail(path + ": row " + std::to_string(y) + " does not decode");
      return false;
    }
  return true;
}

// True when the images at a and b (JPEG or TIFF) have the same size and layout and every row the
// same stored bytes; a failure is counted and says where they differ.
inline bool samePixels(const std::string& a, const std::string& b) {
  auto sa = imageio::ImageSource::createWithPath(a), sb = imageio::ImageSource::createWithPath(b);
  imageio::ImageRef ia = sa && sa->count() > 0 ? sa->createImageAtIndex(0) : nullptr;
  imageio::ImageRef ib = sb && sb->count() > 0 ? sb->createImageAtIndex(0) : nullptr;
  if (!ia || !ib) {
    fail(a + " or " + b + ": not readable");
    return false;
  }
  if (ia->width() != ib->width() || ia->height() != ib->height() || ia->bitsPerPixel() != ib->bitsPerPixel()) {
    fail(a + " is " + std::to_string(ia->width()) + " x " + std::to_string(ia->height()) + " at " +
         std::to_string(ia->bitsPerPixel()) + " bits a pixel, " + b + " " + std::to_string(ib->width()) + " x " +
         std::to_string(ib->height()) + " at " + std::to_string(ib->bitsPerPixel()));
    return false;
  }
  const std::size_t rowBytes = (ia->width() * ia->bitsPerPixel() + 7) / 8;
  imageio::RowReader ra(*ia), rb(*ib);
  for (std::size_t y = 0; y < ia->height(); ++y) {
    const std::uint8_t *pa = ra.nextRaw(), *pb = rb.nextRaw();
    if (!pa || !pb || std::memcmp(pa, pb, rowBytes) != 0) {
      fail(a + " and " + b + " differ in row " + std::to_string(y));
      return false;
    }
  }
  return true;
}

// True when path is a plain file of exactly size bytes.
inline bool hasSize(const std::string& path, std::uint64_t size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    fail(path + ": no output file");
    return false;
  }
  return check(std::uint64_t(st.st_size) == size,
               path + ": " + std::to_string(st.st_size) + " bytes, not " + std::to_string(size));
}

}  // namespace benchsupport
