#include "imageio/WholeImageFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "imageio/CodecModule.h"

namespace imageio {

Wholeness judgeImageBytes(int fd, CheckBudget& budget) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Wholeness::NotWhole;
  unsigned char head[4] = {};
  if (!budget.takeBytes(sizeof head)) return Wholeness::NotJudged;
  ssize_t n;
  do n = ::pread(fd, head, sizeof head, 0);
  while (n < 0 && errno == EINTR);
  if (n != ssize_t(sizeof head)) return Wholeness::NotWhole;
  const bool jpeg = head[0] == 0xFF && head[1] == 0xD8;
  const bool tiff = (std::memcmp(head, "II", 2) == 0 && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                    (std::memcmp(head, "MM", 2) == 0 && head[2] == 0 && (head[3] == 42 || head[3] == 43));
  if (!jpeg && !tiff) return Wholeness::NotWhole;
  // Without the codecs nothing is judged: never a reason to take a file for cut short.
  const CodecModule* codecs = codecModule();
  if (!codecs) return Wholeness::NotJudged;
  return jpeg ? codecs->jpegWhole(fd, budget) : codecs->tiffWhole(fd, budget);
}

}  // namespace imageio
