#pragma once

// Pictures made to cost a check of working files time or to pass for whole: TIFFs whose entries
// name one huge EXIF directory again and again, along a chain that may come back to its start,
// strips that share bytes; JPEGs cut in their coded data with an end marker put back, and one of
// several gigabytes that is almost all a hole in the file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "TiffBytes.h"

namespace crafted {

using Bytes = std::vector<std::uint8_t>;

// A little-endian TIFF laid out piece by piece: each piece goes at the end, offsets patched later.
class LittleTiff {
 public:
  LittleTiff() : bytes_{'I', 'I', 42, 0, 0, 0, 0, 0} {}
  std::uint32_t end() const { return std::uint32_t(bytes_.size()); }
  void put16(std::uint32_t v) { testtiff::Put16(bytes_, v); }
  void put32(std::uint32_t v) { testtiff::Put32(bytes_, v); }
  void set32(std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + std::uint32_t(i)] = std::uint8_t(v >> (8 * i));
  }
  void setFirst(std::uint32_t offset) { set32(4, offset); }
  void fill(std::size_t count, std::uint8_t value) { bytes_.insert(bytes_.end(), count, value); }
  // A directory of these entries (a SHORT value of one goes into the field's first two bytes);
  // its offset, and in *nextAt where its next directory's offset goes (0 as made).
  std::uint32_t directory(const std::vector<testtiff::Entry>& entries, std::uint32_t* nextAt = nullptr) {
    const std::uint32_t at = end();
    const std::uint32_t next = testtiff::PutDirectory(bytes_, entries);
    if (nextAt) *nextAt = next;
    return at;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// An 8 x 8 grey image of one byte a pixel in strips of `rowsPerStrip` rows; `offsets` and
// `counts` are the values' offsets, or with one strip its offset and byte count.
inline std::vector<testtiff::Entry> greyImage(std::uint32_t rowsPerStrip, std::uint32_t strips, std::uint32_t offsets,
                                              std::uint32_t counts) {
  return {{256, 4, 1, 8},       {257, 4, 1, 8}, {258, 3, 1, 8},           {259, 3, 1, 1},
          {262, 3, 1, 1},       {273, 4, strips, offsets}, {277, 3, 1, 1}, {278, 4, 1, rowsPerStrip},
          {279, 4, strips, counts}};
}

// `images` directories in a chain, each an image with its own strip and `exifEntries` entries
// naming one EXIF directory of `exifDirectoryEntries` entries; with `backToFirst` the last one's
// next is the first. One image and 4,087 such entries before a directory of 65,535 is the file
// that held a save for minutes, a chain of them for days.
inline Bytes exifHeavyTiff(int images, int exifEntries, int exifDirectoryEntries, bool backToFirst) {
  LittleTiff t;
  std::vector<testtiff::Entry> exif(std::size_t(exifDirectoryEntries), testtiff::Entry{36864, 7, 4, 0x30333230});
  const std::uint32_t exifAt = t.directory(exif);
  std::vector<std::uint32_t> stripAt;
  for (int i = 0; i < images; ++i) {
    stripAt.push_back(t.end());
    t.fill(64, std::uint8_t(0x40 + i));
  }
  std::uint32_t first = 0;
  std::uint32_t previousNext = 0;
  for (int i = 0; i < images; ++i) {
    std::vector<testtiff::Entry> entries = greyImage(8, 1, stripAt[std::size_t(i)], 64);
    entries.insert(entries.end(), std::size_t(exifEntries), testtiff::Entry{34665, 4, 1, exifAt});
    std::uint32_t nextAt = 0;
    const std::uint32_t at = t.directory(entries, &nextAt);
    if (i == 0) first = at;
    else t.set32(previousNext, at);
    previousNext = nextAt;
  }
  if (backToFirst) t.set32(previousNext, first);
  t.setFirst(first);
  return t.bytes();
}

// Two strips of four rows; `overlapping`: both at the same bytes.
inline Bytes twoStripTiff(bool overlapping) {
  LittleTiff t;
  const std::uint32_t data = t.end();
  t.fill(64, 0x80);
  const std::uint32_t offsets = t.end();
  t.put32(data);
  t.put32(overlapping ? data : data + 32);
  const std::uint32_t counts = t.end();
  t.put32(32);
  t.put32(32);
  t.setFirst(t.directory(greyImage(4, 2, offsets, counts)));
  return t.bytes();
}

// One strip whose bytes are the file's header and directory.
inline Bytes stripOverItsDirectory() {
  LittleTiff t;
  t.fill(8, 0x80);
  const std::uint32_t directory = t.directory(greyImage(8, 1, 0, 64));
  t.setFirst(directory);
  t.fill(64, 0x80);
  return t.bytes();
}

// Where a JPEG's first scan's coded data begins: after its start-of-scan segment.
inline std::size_t scanData(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 3 < jpeg.size();) {
    if (jpeg[i] != 0xFF) return 0;
    const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (jpeg[i + 1] == 0xDA) return i + 2 + length;
    i += 2 + length;
  }
  return 0;
}

// Cut halfway through its coded data, and an end marker put after the cut.
inline Bytes cutInScanWithEnd(const Bytes& jpeg) {
  const std::size_t from = scanData(jpeg);
  if (from == 0) return {};
  std::size_t cut = from + (jpeg.size() - 2 - from) / 2;
  if (jpeg[cut - 1] == 0xFF) ++cut;  // not inside a stuffed byte
  Bytes out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(cut));
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

// A JPEG's headers and the start of its coded data, then zeros (a hole) up to `size` bytes, the last
// two an end marker when `withEnd`: a file of `size` bytes on a few blocks of the disk. False when
// it cannot be made.
inline bool writeSparseJpeg(const std::filesystem::path& path, const Bytes& jpeg, std::uint64_t size,
                            bool withEnd = true) {
  const std::size_t head = scanData(jpeg) + 64;
  if (head < 64 || head > jpeg.size()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::uint8_t end[2] = {0xFF, 0xD9};
  const bool made = ::write(fd, jpeg.data(), head) == ssize_t(head) && ::ftruncate(fd, off_t(size)) == 0 &&
                    (!withEnd || ::pwrite(fd, end, 2, off_t(size - 2)) == 2);
  return ::close(fd) == 0 && made;
}

// A small progressive colour JPEG from libjpeg itself; empty when it cannot be made.
inline Bytes progressiveJpeg() {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = 40;
  cinfo.image_height = 24;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(40 * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE(i * 5 + cinfo.next_scanline * 9);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// A progressive grey JPEG of width x height pixels whose one scan, the first of its DC, codes every
// block's coefficient unchanged in one bit: a few bytes a thousand blocks, yet a decoder keeps
// every coefficient of the picture (two bytes a pixel) until its last scan. A multiple of 8 each.
inline Bytes progressiveMemoryBomb(std::uint16_t width, std::uint16_t height) {
  Bytes out = {0xFF, 0xD8};
  // One quantisation table of ones.
  out.insert(out.end(), {0xFF, 0xDB, 0, 67, 0});
  out.insert(out.end(), 64, 1);
  out.insert(out.end(), {0xFF, 0xC2, 0, 11, 8, std::uint8_t(height >> 8), std::uint8_t(height),
                         std::uint8_t(width >> 8), std::uint8_t(width), 1, 1, 0x11, 0});
  // A DC table of one code, "0": a difference of nothing.
  out.insert(out.end(), {0xFF, 0xC4, 0, 20, 0x00, 1});
  out.insert(out.end(), 15, 0);
  out.push_back(0);
  out.insert(out.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 0, 0});
  const std::size_t blocks = std::size_t(width / 8) * std::size_t(height / 8);
  out.insert(out.end(), (blocks + 7) / 8, 0);
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// Its scans up to the start of the third, then an end marker: a picture only coarser.
inline Bytes endedAfterTwoScans(const Bytes& jpeg) {
  int scans = 0;
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA) continue;
    if (++scans == 3) {
      Bytes out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(i));
      out.push_back(0xFF);
      out.push_back(0xD9);
      return out;
    }
  }
  return {};
}

}  // namespace crafted
