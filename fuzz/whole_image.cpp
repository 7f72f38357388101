// Working files a sweep finds under the program's names, written by another hand: the check of
// whether a JPEG's or TIFF's bytes are all there, within the sweep's bound.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "imageio/CodecModule.h"
#include "imageio/WholeImageFile.h"

// The checks live in the codec module: loaded before the first input, so libFuzzer counts its
// coverage from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  imageio::codecModule();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file in memory: the check reads a descriptor by offset, as the sweep's.
  const int fd = ::memfd_create("working-file", MFD_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) break;
    written += std::size_t(n);
  }
  if (written == size) {
    imageio::CheckBudget budget;
    imageio::judgeImageBytes(fd, budget);
  }
  ::close(fd);
  return 0;
}
