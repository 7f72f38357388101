#include "imageio/WholeImageFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "imageio/CodecModule.h"

namespace imageio {

namespace {

// A file's bytes one at a time, read by offset in large pieces.
class ByteReader {
 public:
  ByteReader(int fd, std::uint64_t size) : fd_(fd), size_(size), buffer_(std::size_t(1) << 16) {}
  // The next byte, or -1 at the end of the file or when it cannot be read.
  int next() {
    if (position_ >= size_) return -1;
    if (position_ < start_ || position_ >= start_ + filled_) {
      ssize_t n;
      do n = ::pread(fd_, buffer_.data(), buffer_.size(), off_t(position_));
      while (n < 0 && errno == EINTR);
      if (n <= 0) return -1;
      start_ = position_;
      filled_ = std::uint64_t(n);
    }
    return buffer_[std::size_t(position_++ - start_)];
  }
  // Past n bytes; false when fewer are left.
  bool skip(std::uint64_t n) {
    if (n > size_ - position_) return false;
    position_ += n;
    return true;
  }
  std::uint64_t position() const { return position_; }

 private:
  int fd_;
  std::uint64_t size_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;
  std::uint64_t filled_ = 0;
  std::uint64_t position_ = 0;
};

// A marker's code after its 0xFF (fill bytes of 0xFF skipped), or -1 at the end.
int markerCode(ByteReader& in) {
  int c;
  do c = in.next();
  while (c == 0xFF);
  return c;
}

bool standalone(int marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

bool jpegWhole(int fd, std::uint64_t size) {
  ByteReader in(fd, size);
  if (in.next() != 0xFF || in.next() != 0xD8) return false;
  int pending = -1;
  for (;;) {
    int marker = std::exchange(pending, -1);
    if (marker < 0) {
      if (in.next() != 0xFF) return false;
      marker = markerCode(in);
    }
    if (marker < 0 || marker == 0x00 || marker == 0xD8) return false;
    // The end-of-image marker ends the file: a picture cut short has none there.
    if (marker == 0xD9) return in.position() == size;
    if (standalone(marker)) continue;
    const int high = in.next();
    const int low = in.next();
    if (high < 0 || low < 0) return false;
    const unsigned length = unsigned(high) << 8 | unsigned(low);
    if (length < 2 || !in.skip(length - 2)) return false;
    if (marker != 0xDA) continue;
    // A scan's coded data runs to the next marker (a stuffed 0xFF00 and the restart markers are
    // part of it).
    for (;;) {
      const int c = in.next();
      if (c < 0) return false;
      if (c != 0xFF) continue;
      const int code = markerCode(in);
      if (code < 0) return false;
      if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) continue;
      pending = code;
      break;
    }
  }
}

}  // namespace

bool imageBytesShowWhole(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::uint64_t size = std::uint64_t(st.st_size);
  unsigned char head[4] = {};
  ssize_t n;
  do n = ::pread(fd, head, sizeof head, 0);
  while (n < 0 && errno == EINTR);
  if (n != ssize_t(sizeof head)) return false;
  if (head[0] == 0xFF && head[1] == 0xD8) return jpegWhole(fd, size);
  const bool tiff = (std::memcmp(head, "II", 2) == 0 && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                    (std::memcmp(head, "MM", 2) == 0 && head[2] == 0 && (head[3] == 42 || head[3] == 43));
  if (!tiff) return false;
  const CodecModule* codecs = codecModule();
  return codecs && codecs->tiffWhole(fd);
}

}  // namespace imageio
