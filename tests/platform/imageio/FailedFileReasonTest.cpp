// A picture's own file in its save folder whose open, write or flush is refused once keeps the
// refused call's reason (FailedWorkingFiles), for the message that names the picture lost: asked
// afterwards, the folder takes files again. It is kept apart from the working files' failures of
// the run's temporary folder: neither hides the other.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "ImageTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFileSteps.h"
#include "imageio/ColorSpace.h"
#include "imageio/FailedWorkingFiles.h"
#include "imageio/ImageDestination.h"

using namespace imageio;
using Kind = fnd::WorkingFileSteps::Kind;

namespace {

struct RefusedStep {
  const char* what;
  ImageType type;
  Kind kind;
  int error;
};

void PrintTo(const RefusedStep& c, std::ostream* out) { *out << c.what; }

class FailedFileReason : public ::testing::TestWithParam<RefusedStep> {
 protected:
  void TearDown() override {
    fnd::WorkingFileSteps::setWatcher({});
    FailedWorkingFiles::dropAll();
  }
  // Writes a small picture to `path`, its first step of `kind` refused with `error` (none: 0).
  static bool write(const std::string& path, ImageType type, Kind kind, int error, const std::string& alsoIn) {
    bool refused = false;
    fnd::WorkingFileSteps::setWatcher(
        [&](std::uint64_t, Kind met, const std::string&) {
          if (error == 0 || refused || met != kind) return 0;
          refused = true;
          return error;
        },
        alsoIn);
    imagetest::Gradient g;
    g.width = 64;
    g.height = 48;
    g.components = 3;
    auto destination = ImageDestination::createWithPath(path, type, 1);
    if (!destination) return false;
    destination->addImage(imagetest::gradientImageDirect(g, ColorSpace::sRGB()));
    const bool written = destination->finalize();
    fnd::WorkingFileSteps::setWatcher({});
    EXPECT_TRUE(error == 0 || refused) << "the step was met";
    return written;
  }
};

TEST_P(FailedFileReason, IsKeptForItsFolderApartFromTheWorkingFiles) {
  const RefusedStep& c = GetParam();
  const std::string working = fnd::RunTempFolder::path();
  ASSERT_FALSE(working.empty());
  const std::string saved = testenv::freshFolder("saved").string();
  // A folder whose name begins with the save folder's is another folder.
  const std::string beside = saved + "-beside";
  std::filesystem::create_directories(beside);
  const char* extension = c.type == ImageType::JPEG ? ".jpg" : ".tif";

  // What an earlier picture met does not count for this one.
  ASSERT_FALSE(write(saved + "/earlier" + extension, c.type, Kind::Open, EROFS, saved));
  const std::uint64_t mark = FailedWorkingFiles::failuresNoted();
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(saved, mark), 0);

  ASSERT_FALSE(write(saved + "/sheet" + extension, c.type, c.kind, c.error, saved));
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(saved, mark), c.error);
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(saved), c.error);
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(beside, mark), 0);
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(working, mark), 0);

  // A working file failing afterwards hides nothing of the save folder's, nor the other way.
  ASSERT_FALSE(write(working + "/page.tif", ImageType::TIFF, Kind::Write, ENOSPC, {}));
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(working, mark), ENOSPC);
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(saved, mark), c.error);
  ASSERT_FALSE(write(saved + "/later" + extension, c.type, c.kind, c.error == ENOSPC ? EROFS : ENOSPC, saved));
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(working, mark), ENOSPC);

  // A picture written whole notes nothing; the run's end forgets them all.
  ASSERT_TRUE(write(saved + "/whole" + extension, c.type, c.kind, 0, saved));
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(saved, mark), c.error == ENOSPC ? EROFS : ENOSPC);
  FailedWorkingFiles::dropAll();
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(saved), 0);
  EXPECT_EQ(FailedWorkingFiles::lastErrorIn(working), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedFileReason,
                         ::testing::Values(RefusedStep{"a JPEG's open, the disk full", ImageType::JPEG, Kind::Open, ENOSPC},
                                           RefusedStep{"a JPEG's write, read-only", ImageType::JPEG, Kind::Write, EROFS},
                                           RefusedStep{"a TIFF's write, the disk full", ImageType::TIFF, Kind::Write, ENOSPC},
                                           RefusedStep{"a TIFF's flush, read-only", ImageType::TIFF, Kind::Flush, EROFS}));

}  // namespace
