// The check a sweep makes of a working file another run (or the user) left: what it calls whole,
// what not, and where its bound leaves a file not judged. The bound is counted in work (bytes,
// entries, directories) before time, so a file made to cost hours is "not judged" at once.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "CraftedPictures.h"
#include "SmallPicture.h"
#include "TestEnvironment.h"
#include "imageio/WholeImageFile.h"

namespace wholeimage {

namespace fs = std::filesystem;
using crafted::Bytes;
using imageio::CheckBudget;
using imageio::Wholeness;

using testenv::smallJpeg;
using testenv::smallTiff;

// A budget as the sweep's, with fewer entries than the EXIF directory those images name holds.
constexpr CheckBudget::Limits kFewEntries{CheckBudget::kSweep.bytes, 4000, CheckBudget::kSweep.directories,
                                          CheckBudget::kSweep.time};
// As the sweep's, with fewer bytes than the small JPEG has.
constexpr CheckBudget::Limits kFewBytes{1000, CheckBudget::kSweep.entries, CheckBudget::kSweep.directories,
                                        CheckBudget::kSweep.time};

struct JudgedCase {
  const char* name;
  Bytes (*bytes)();
  Wholeness verdict;
  const CheckBudget::Limits* limits = &CheckBudget::kSweep;
};

void PrintTo(const JudgedCase& c, std::ostream* os) { *os << c.name; }

class WholeImageFile : public ::testing::TestWithParam<JudgedCase> {};

TEST_P(WholeImageFile, JudgesFromTheBytesWithinItsBound) {
  const JudgedCase& c = GetParam();
  const Bytes bytes = c.bytes();
  ASSERT_FALSE(bytes.empty()) << "the file could not be made";
  const fs::path path = testenv::freshFolder("whole-image") / "picture";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  CheckBudget budget(*c.limits);
  EXPECT_EQ(imageio::judgeImageBytes(fd, budget), c.verdict);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << "the descriptor was moved";
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeImageFile,
    ::testing::Values(
        JudgedCase{"OurJpeg", [] { return smallJpeg(); }, Wholeness::Whole},
        JudgedCase{"OurTiff", [] { return smallTiff(); }, Wholeness::Whole},
        JudgedCase{"ProgressiveJpeg", [] { return crafted::progressiveJpeg(); }, Wholeness::Whole},
        JudgedCase{"TwoStripsApart", [] { return crafted::twoStripTiff(false); }, Wholeness::Whole},
        // Entries by the thousand naming one EXIF directory, along a chain: each read once.
        JudgedCase{"ChainNamingOneExifDirectory", [] { return crafted::exifHeavyTiff(8, 100, 65535, false); },
                   Wholeness::Whole},
        JudgedCase{"JpegStartAndEndOnly", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xD9}; }, Wholeness::NotWhole},
        JudgedCase{"JpegCutInItsScanWithItsEndPutBack", [] { return crafted::cutInScanWithEnd(smallJpeg()); },
                   Wholeness::NotWhole},
        JudgedCase{"ProgressiveJpegEndedAfterTwoScans",
                   [] { return crafted::endedAfterTwoScans(crafted::progressiveJpeg()); }, Wholeness::NotWhole},
        JudgedCase{"JpegWithBytesAfterItsEnd",
                   [] {
                     Bytes b = smallJpeg();
                     b.push_back(0);
                     return b;
                   },
                   Wholeness::NotWhole},
        JudgedCase{"StripsSharingBytes", [] { return crafted::twoStripTiff(true); }, Wholeness::NotWhole},
        JudgedCase{"StripOverItsDirectory", [] { return crafted::stripOverItsDirectory(); }, Wholeness::NotWhole},
        JudgedCase{"ChainComingBackToItsStart", [] { return crafted::exifHeavyTiff(8, 100, 65535, true); },
                   Wholeness::NotWhole},
        // The file that held a save for minutes: a directory of 4,096 entries, libtiff's to read.
        JudgedCase{"ThousandsOfEntriesNamingAHugeExifDirectory",
                   [] { return crafted::exifHeavyTiff(1, 4087, 65535, false); }, Wholeness::NotJudged},
        JudgedCase{"ChainPastTheEntriesLeft", [] { return crafted::exifHeavyTiff(8, 100, 65535, false); },
                   Wholeness::NotJudged, &kFewEntries},
        JudgedCase{"JpegPastTheBytesLeft", [] { return smallJpeg(); }, Wholeness::NotJudged, &kFewBytes}),
    [](const ::testing::TestParamInfo<JudgedCase>& info) { return std::string(info.param.name); });

// A JPEG of 4 GiB, nearly all of it a hole: more than the sweep may read, so not judged, unread.
TEST(WholeImageFile, AJpegOfGigabytesIsNotJudged) {
  const fs::path path = testenv::freshFolder("whole-image-sparse") / "picture";
  ASSERT_TRUE(crafted::writeSparseJpeg(path, smallJpeg(), std::uint64_t(4) << 30));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  CheckBudget budget;
  EXPECT_EQ(imageio::judgeImageBytes(fd, budget), Wholeness::NotJudged);
  ::close(fd);
}

// One budget serves a whole sweep: once spent, the next file is not judged either.
TEST(WholeImageFile, ASpentBudgetJudgesNoFurtherFile) {
  const fs::path folder = testenv::freshFolder("whole-image-spent");
  std::ofstream(folder / "a.jpg", std::ios::binary).write(reinterpret_cast<const char*>(smallJpeg().data()),
                                                          std::streamsize(smallJpeg().size()));
  const int fd = ::open((folder / "a.jpg").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  CheckBudget budget(CheckBudget::Limits{std::uint64_t(smallJpeg().size()) * 3 / 2, CheckBudget::kSweep.entries,
                                         CheckBudget::kSweep.directories, CheckBudget::kSweep.time});
  EXPECT_EQ(imageio::judgeImageBytes(fd, budget), Wholeness::Whole);
  EXPECT_EQ(imageio::judgeImageBytes(fd, budget), Wholeness::NotJudged);
  ::close(fd);
}

}  // namespace wholeimage
