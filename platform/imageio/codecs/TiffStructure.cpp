#include "imageio/codecs/TiffStructure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <tiffio.h>

#include "foundation/FileCalls.h"

namespace imageio {

// Named apart: the module is built in batches, where another file's helpers share this scope.
namespace tiffstructure {

// The directories and offsets only: a tag's values stay far below this, whatever a header claims.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(64) << 20;
// No saved picture holds more images.
constexpr std::uint64_t kMaxDirectories = 4096;
// The program writes a few dozen entries a directory; libtiff sorts its table of tags again for
// each unknown one, so a directory of thousands would take it minutes, a chain of thousands of
// 256 each seconds.
constexpr std::uint64_t kMaxLibraryEntries = 128;

// Bytes [from, to) of the file that belong to one thing: the header, a directory, a strip or tile.
struct Span {
  std::uint64_t from;
  std::uint64_t to;
};

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Read by offset through the caller's descriptor, which libtiff neither moves nor closes; every
// byte taken from the budget.
struct Source {
  int fd;
  toff_t size;
  CheckBudget* budget;
  toff_t position = 0;
  bool outOfBudget = false;
};

tmsize_t sourceRead(thandle_t h, void* buf, tmsize_t size) {
  auto* s = static_cast<Source*>(h);
  if (size <= 0 || s->position >= s->size) return 0;
  const std::uint64_t want = std::min<std::uint64_t>(std::uint64_t(size), s->size - s->position);
  if (!s->budget->takeBytes(want)) {
    s->outOfBudget = true;
    return -1;
  }
  ssize_t n;
  do n = ::pread(s->fd, buf, std::size_t(want), off_t(s->position));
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

// Every strip (or tile) of the current directory has bytes, all within the file; each is added
// to `spans`.
Wholeness piecesWithin(TIFF* tif, toff_t size, CheckBudget& budget, std::vector<Span>& spans) {
  const bool tiled = TIFFIsTiled(tif) != 0;
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  std::uint64_t* offsets = nullptr;
  std::uint64_t* lengths = nullptr;
  if (count == 0 || !TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &lengths) || !offsets || !lengths)
    return Wholeness::NotWhole;
  if (!budget.takeEntries(count)) return Wholeness::NotJudged;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (lengths[i] == 0 || offsets[i] > size || lengths[i] > size - offsets[i]) return Wholeness::NotWhole;
    spans.push_back(Span{offsets[i], offsets[i] + lengths[i]});
  }
  return Wholeness::Whole;
}

// The directories as laid out in the file, read apart from libtiff, which passes over an entry
// whose values lie past the end ("tag ignored"): every directory of the chain, and those of the
// EXIF and GPS entries, with every entry's values, lie within the file. Each directory is read
// once, in one read; the header and each directory are added to `spans`.
class Layout {
 public:
  Layout(int fd, std::uint64_t size, CheckBudget& budget, std::vector<Span>& spans)
      : fd_(fd), size_(size), budget_(budget), spans_(spans) {}

  Wholeness within() {
    std::uint8_t head[16] = {};
    const std::uint64_t headBytes = 16 <= size_ ? 16 : 8;
    if (!budget_.takeBytes(headBytes)) return Wholeness::NotJudged;
    if (!read(0, head, headBytes)) return Wholeness::NotWhole;
    little_ = head[0] == 'I';
    big_ = number(head + 2, 2) == 43;
    spans_.push_back(Span{0, big_ ? 16u : 8u});
    std::uint64_t next = big_ ? number(head + 8, 8) : number(head + 4, 4);
    for (std::uint64_t directories = 0; next != 0; ++directories) {
      if (directories >= kMaxDirectories) return Wholeness::NotWhole;
      // A chain that comes back to a directory never ends.
      if (!visited_.insert(next).second) return Wholeness::NotWhole;
      if (const Wholeness w = directory(next, &next, true); w != Wholeness::Whole) return w;
    }
    return Wholeness::Whole;
  }

 private:
  std::uint64_t number(const std::uint8_t* p, int bytes) const {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[little_ ? i : bytes - 1 - i]) << (8 * i);
    return v;
  }
  bool read(std::uint64_t offset, std::uint8_t* out, std::uint64_t bytes) const {
    if (offset > size_ || bytes > size_ - offset) return false;
    return fnd::FileCalls::readAt(fd_, out, std::size_t(bytes), offset) == fnd::FileCalls::Read::Whole;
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
  // The directory at `offset`; its next one's offset in *next. In the chain (`chain`), the
  // directories its EXIF and GPS entries name too (those do not name further ones), each once.
  Wholeness directory(std::uint64_t offset, std::uint64_t* next, bool chain) {
    const std::uint64_t countBytes = big_ ? 8 : 2, entryBytes = big_ ? 20 : 12, field = big_ ? 8 : 4;
    std::uint8_t head[8] = {};
    if (!budget_.takeDirectory() || !budget_.takeBytes(countBytes)) return Wholeness::NotJudged;
    if (!read(offset, head, countBytes)) return Wholeness::NotWhole;
    const std::uint64_t count = number(head, int(countBytes));
    if (count == 0 || count > 65535) return Wholeness::NotWhole;
    if (chain && count > kMaxLibraryEntries) return Wholeness::NotJudged;
    const std::uint64_t tableBytes = count * entryBytes + field;
    if (!budget_.takeEntries(count) || !budget_.takeBytes(tableBytes)) return Wholeness::NotJudged;
    std::vector<std::uint8_t> table(tableBytes);
    if (!read(offset + countBytes, table.data(), tableBytes)) return Wholeness::NotWhole;
    spans_.push_back(Span{offset, offset + countBytes + tableBytes});
    *next = number(table.data() + count * entryBytes, int(field));
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* entry = table.data() + i * entryBytes;
      const std::uint64_t tag = number(entry, 2);
      const std::uint64_t size = typeSize(number(entry + 2, 2));
      const std::uint64_t values = big_ ? number(entry + 4, 8) : number(entry + 4, 4);
      const std::uint64_t at = number(entry + (big_ ? 12 : 8), int(field));
      if (size != 0 && values > size_ / size) return Wholeness::NotWhole;
      const std::uint64_t bytes = values * size;
      if (bytes > field && (at > size_ || bytes > size_ - at)) return Wholeness::NotWhole;
      if (chain && (tag == 34665 || tag == 34853) && values == 1 && bytes <= field) {
        if (at == 0) return Wholeness::NotWhole;
        // Named again (by another entry or directory): looked at already.
        if (!visited_.insert(at).second) continue;
        std::uint64_t ignored = 0;
        if (const Wholeness w = directory(at, &ignored, false); w != Wholeness::Whole) return w;
      }
    }
    return Wholeness::Whole;
  }

  int fd_;
  std::uint64_t size_;
  CheckBudget& budget_;
  std::vector<Span>& spans_;
  std::unordered_set<std::uint64_t> visited_;
  bool little_ = true;
  bool big_ = false;
};

// Through libtiff: every directory of the chain reads, and its strips or tiles lie within the file.
Wholeness libraryReads(int fd, toff_t size, CheckBudget& budget, std::vector<Span>& spans) {
  Source source{fd, size, &budget};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxLibraryAllocation);
  // The first directory is read by the open itself: a file whose header or first directory lies
  // past its end does not open.
  TIFF* tif = TIFFClientOpenExt("working file", "rm", &source, sourceRead, sourceWrite, sourceSeek, sourceClose,
                                sourceSize, sourceMap, sourceUnmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return source.outOfBudget ? Wholeness::NotJudged : Wholeness::NotWhole;
  Wholeness verdict = Wholeness::Whole;
  for (;;) {
    if (!budget.inTime()) {
      verdict = Wholeness::NotJudged;
      break;
    }
    verdict = piecesWithin(tif, size, budget, spans);
    // The chain ends at a directory whose next is none, never at one that cannot be read.
    if (verdict != Wholeness::Whole || TIFFLastDirectory(tif)) break;
    if (TIFFReadDirectory(tif) != 1) {
      verdict = Wholeness::NotWhole;
      break;
    }
  }
  TIFFClose(tif);
  return source.outOfBudget ? Wholeness::NotJudged : verdict;
}

// No two of the spans share a byte.
bool apart(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  std::uint64_t end = 0;
  for (const Span& s : spans) {
    if (s.from < end) return false;
    end = std::max(end, s.to);
  }
  return true;
}

}  // namespace tiffstructure

Wholeness TiffStructure::whole(int fd, CheckBudget& budget) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 8) return Wholeness::NotWhole;
  const std::uint64_t size = std::uint64_t(st.st_size);
  std::vector<tiffstructure::Span> spans;
  // Its own reading first, bounded: libtiff then meets only directories already found sound.
  Wholeness verdict = tiffstructure::Layout(fd, size, budget, spans).within();
  if (verdict == Wholeness::Whole) verdict = tiffstructure::libraryReads(fd, toff_t(size), budget, spans);
  if (verdict == Wholeness::Whole && !tiffstructure::apart(spans)) verdict = Wholeness::NotWhole;
  return verdict;
}

}  // namespace imageio
