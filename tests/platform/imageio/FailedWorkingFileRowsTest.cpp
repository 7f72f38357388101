// A working TIFF of the run's temporary folder whose writing fails part of the way: nothing more
// goes into the file after the failure (no directory, tags or profile at its close), and what is
// kept of it (FailedWorkingFiles) says which rows went whole and where, so that they, and only
// they, are read back as the picture's rows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFileSteps.h"
#include "imageio/ColorSpace.h"
#include "imageio/DataProvider.h"
#include "imageio/FailedWorkingFiles.h"
#include "imageio/ImageDestination.h"

using namespace imageio;
using imagetest::Gradient;

namespace {

// Three uncompressed strips of about 1 MiB (349 rows of 3000 bytes) and a last short one.
Gradient threeStripsAndABit() {
  Gradient g;
  g.width = 1000;
  g.height = 1100;
  g.components = 3;
  return g;
}
constexpr std::uint32_t kRowsPerStrip = (1u << 20) / 3000;

// The same picture whose rows end after `rows` (a transfer cut short, an abandoned image).
ImageRef endingAfter(const Gradient& g, std::size_t rows) {
  DataProviderDirectCallbacks cb;
  cb.getBytesAtPosition = [g, rows](void* buffer, std::int64_t position, std::size_t count) -> std::size_t {
    const std::size_t y = std::size_t(position) / g.rowBytes(), offset = std::size_t(position) % g.rowBytes();
    if (y >= rows) return 0;
    const std::vector<std::uint8_t> row = g.row(y);
    const std::size_t n = std::min(count, row.size() - offset);
    std::memcpy(buffer, row.data() + offset, n);
    return n;
  };
  return Image::create(g.width, g.height, 8, 24, g.rowBytes(), ColorSpace::sRGB(), BitmapInfo{},
                       DataProvider::createDirect(std::int64_t(g.rowBytes() * g.height), cb));
}

struct FailedWrite {
  const char* what;
  int refusedWrite;         // the working file's write refused once, the header's first (0: none)
  std::size_t rowsGiven;    // rows the picture gives before it ends
  std::uint32_t rowsWhole;  // rows that go whole into the file
  int error;                // why the writing failed, as kept (-1: no write failed, not looked at)
};

void PrintTo(const FailedWrite& c, std::ostream* out) { *out << c.what; }

class FailedWorkingFileRows : public ::testing::TestWithParam<FailedWrite> {
 protected:
  void TearDown() override {
    fnd::WorkingFileSteps::setWatcher({});
    FailedWorkingFiles::dropAll();
  }
};

TEST_P(FailedWorkingFileRows, KeepTheRowsThatWentWholeAndNothingWrittenAfterTheFailure) {
  const FailedWrite& c = GetParam();
  const Gradient g = threeStripsAndABit();
  const std::string folder = fnd::RunTempFolder::path();
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/page.tif";
  // One write refused, as by a disk at the edge of full: those after it would find room.
  int writes = 0;
  fnd::WorkingFileSteps::setWatcher([&](std::uint64_t, fnd::WorkingFileSteps::Kind kind, const std::string&) {
    return kind == fnd::WorkingFileSteps::Kind::Write && ++writes == c.refusedWrite ? ENOSPC : 0;
  });
  auto destination = ImageDestination::createWithPath(path, ImageType::TIFF, 1);
  ASSERT_NE(destination, nullptr);
  destination->addImage(c.rowsGiven == g.height ? imagetest::gradientImageDirect(g, ColorSpace::sRGB())
                                                : endingAfter(g, c.rowsGiven));
  EXPECT_FALSE(destination->finalize());
  fnd::WorkingFileSteps::setWatcher({});

  const FailedWorkingFiles::Taken taken = FailedWorkingFiles::take(path);
  ASSERT_GE(taken.fd, 0) << "the failed file is kept";
  if (c.error >= 0) {
    EXPECT_EQ(taken.error, c.error);
  }
  // The file ends where its last whole strip ends: the TIFF's header, then the rows.
  struct stat status {};
  ASSERT_EQ(::fstat(taken.fd, &status), 0);
  EXPECT_EQ(std::uint64_t(status.st_size), 8 + std::uint64_t(c.rowsWhole) * g.rowBytes())
      << "nothing was written after the failure";
  EXPECT_EQ(taken.rows.rows, c.rowsWhole);
  EXPECT_EQ(taken.rows.rowBytes, g.rowBytes());
  if (c.rowsWhole > 0) {
    EXPECT_EQ(taken.rows.firstByte, 8u);
  }
  // Read back where they were written, they are the picture's rows.
  std::vector<std::uint8_t> row(g.rowBytes());
  for (std::uint32_t y = 0; y < taken.rows.rows; ++y) {
    ASSERT_EQ(::pread(taken.fd, row.data(), row.size(), off_t(taken.rows.firstByte + std::uint64_t(y) * row.size())),
              ssize_t(row.size()));
    ASSERT_EQ(row, g.row(y)) << "row " << y;
  }
  ::close(taken.fd);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FailedWorkingFileRows,
    // (Every write the file takes is a step: the header's is the first.)
    ::testing::Values(FailedWrite{"the first strip's write refused", 2, 1100, 0, ENOSPC},
                      FailedWrite{"the second strip's write refused", 3, 1100, kRowsPerStrip, ENOSPC},
                      FailedWrite{"the last strip's write refused", 5, 1100, 3 * kRowsPerStrip, ENOSPC},
                      FailedWrite{"the rows ending in the third strip", 0, 800, 2 * kRowsPerStrip, -1}));

}  // namespace
