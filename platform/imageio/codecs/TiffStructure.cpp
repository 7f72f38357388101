#include "imageio/codecs/TiffStructure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>

#include <tiffio.h>

namespace imageio {

// Named apart: the module is built in batches, where another file's helpers share this scope.
namespace tiffstructure {

// The directories and offsets only: a tag's values stay far below this, whatever a header claims.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(64) << 20;
// No saved picture holds more images; a loop in the chain ends here too.
constexpr int kMaxDirectories = 4096;

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Read by offset through the caller's descriptor, which libtiff neither moves nor closes.
struct Source {
  int fd;
  toff_t size;
  toff_t position = 0;
};

tmsize_t sourceRead(thandle_t h, void* buf, tmsize_t size) {
  auto* s = static_cast<Source*>(h);
  if (size <= 0 || s->position >= s->size) return 0;
  ssize_t n;
  do n = ::pread(s->fd, buf, std::size_t(size), off_t(s->position));
  while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  s->position += toff_t(n);
  return tmsize_t(n);
}
tmsize_t sourceWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t sourceSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->size;
  s->position = base + off;
  return s->position;
}
int sourceClose(thandle_t) { return 0; }
toff_t sourceSize(thandle_t h) { return static_cast<Source*>(h)->size; }
int sourceMap(thandle_t, void**, toff_t*) { return 0; }
void sourceUnmap(thandle_t, void*, toff_t) {}

// Every strip (or tile) of the current directory has bytes, all within the file.
bool piecesWithin(TIFF* tif, toff_t size) {
  const bool tiled = TIFFIsTiled(tif) != 0;
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  std::uint64_t* offsets = nullptr;
  std::uint64_t* lengths = nullptr;
  if (count == 0 || !TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &lengths) || !offsets || !lengths)
    return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (lengths[i] == 0 || offsets[i] > size || lengths[i] > size - offsets[i]) return false;
  return true;
}

// The directories as laid out in the file, read apart from libtiff, which passes over an entry
// whose values lie past the end ("tag ignored"): every directory of the chain, and those of the
// EXIF and GPS entries, with every entry's values, lie within the file.
class Layout {
 public:
  Layout(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  bool within() {
    std::uint8_t head[16] = {};
    if (!read(0, head, 16 <= size_ ? 16 : 8)) return false;
    little_ = head[0] == 'I';
    big_ = number(head + 2, 2) == 43;
    std::uint64_t next = big_ ? number(head + 8, 8) : number(head + 4, 4);
    for (int directories = 0; next != 0; ++directories) {
      if (directories >= kMaxDirectories || !directory(next, &next, true)) return false;
    }
    return true;
  }

 private:
  std::uint64_t number(const std::uint8_t* p, int bytes) const {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[little_ ? i : bytes - 1 - i]) << (8 * i);
    return v;
  }
  bool read(std::uint64_t offset, std::uint8_t* out, std::uint64_t bytes) const {
    if (offset > size_ || bytes > size_ - offset) return false;
    ssize_t n;
    do n = ::pread(fd_, out, std::size_t(bytes), off_t(offset));
    while (n < 0 && errno == EINTR);
    return n == ssize_t(bytes);
  }
  static std::uint64_t typeSize(std::uint64_t type) {
    switch (type) {
      case 1: case 2: case 6: case 7: return 1;
      case 3: case 8: return 2;
      case 4: case 9: case 11: case 13: return 4;
      case 5: case 10: case 12: case 16: case 17: case 18: return 8;
      default: return 0;  // a type no reader knows: its entry is passed over by every one
    }
  }
  // The directory at `offset`; its next one's offset in *next. With `nested`, the directories its
  // EXIF and GPS entries name too (those do not name further ones).
  bool directory(std::uint64_t offset, std::uint64_t* next, bool nested) {
    const std::uint64_t countBytes = big_ ? 8 : 2, entryBytes = big_ ? 20 : 12, field = big_ ? 8 : 4;
    std::uint8_t buffer[20] = {};
    if (!read(offset, buffer, countBytes)) return false;
    const std::uint64_t count = number(buffer, int(countBytes));
    if (count == 0 || count > 65535 || !read(offset + countBytes + count * entryBytes, buffer, field)) return false;
    *next = number(buffer, int(field));
    for (std::uint64_t i = 0; i < count; ++i) {
      if (!read(offset + countBytes + i * entryBytes, buffer, entryBytes)) return false;
      const std::uint64_t tag = number(buffer, 2);
      const std::uint64_t size = typeSize(number(buffer + 2, 2));
      const std::uint64_t values = big_ ? number(buffer + 4, 8) : number(buffer + 4, 4);
      const std::uint64_t at = number(buffer + (big_ ? 12 : 8), int(field));
      if (size != 0 && values > size_ / size) return false;
      const std::uint64_t bytes = values * size;
      if (bytes > field && (at > size_ || bytes > size_ - at)) return false;
      if (nested && (tag == 34665 || tag == 34853) && values == 1 && bytes <= field) {
        std::uint64_t ignored = 0;
        if (at == 0 || !directory(at, &ignored, false)) return false;
      }
    }
    return true;
  }

  int fd_;
  std::uint64_t size_;
  bool little_ = true;
  bool big_ = false;
};

}  // namespace tiffstructure

bool TiffStructure::whole(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 8) return false;
  tiffstructure::Source source{fd, toff_t(st.st_size)};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffstructure::quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffstructure::quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tiffstructure::kMaxLibraryAllocation);
  // The first directory is read by the open itself: a file whose header or first directory lies
  // past its end does not open.
  TIFF* tif = TIFFClientOpenExt("working file", "rm", &source, tiffstructure::sourceRead, tiffstructure::sourceWrite,
                                tiffstructure::sourceSeek, tiffstructure::sourceClose, tiffstructure::sourceSize,
                                tiffstructure::sourceMap, tiffstructure::sourceUnmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return false;
  bool whole = true;
  for (int directories = 1;; ++directories) {
    if (directories > tiffstructure::kMaxDirectories || !tiffstructure::piecesWithin(tif, source.size)) {
      whole = false;
      break;
    }
    // The chain ends at a directory whose next is none, never at one that cannot be read.
    if (TIFFLastDirectory(tif)) break;
    if (TIFFReadDirectory(tif) != 1) {
      whole = false;
      break;
    }
  }
  TIFFClose(tif);
  return whole && tiffstructure::Layout(fd, std::uint64_t(st.st_size)).within();
}

}  // namespace imageio
