// What a later run's sweep does with a working file found under its whole name: one whose bytes
// show it whole takes the picture's name; one cut short, emptied or not a picture at all (a disk
// that lost the last writes before a power cut) is kept under a visible name that says it may be
// incomplete, and said so, as is one its check could not judge within its bound (made to cost
// minutes, or of gigabytes), under either working name; a link, or another account's file, under a
// working name is left as it is.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CraftedPictures.h"
#include "SmallPicture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TiffBytes.h"
#include "imageio/AtomicFile.h"
#include "imageio/WholeImageFile.h"

namespace sweptwhole {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

using testenv::smallJpeg;
using testenv::smallTiff;
Bytes firstHalf(const Bytes& bytes) { return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)); }
// Its size kept, its last quarter zeros: what some file systems leave of writes lost at a power cut.
Bytes lastQuarterZeroed(const Bytes& bytes) {
  Bytes out = bytes;
  std::fill(out.begin() + std::ptrdiff_t(out.size() * 3 / 4), out.end(), std::uint8_t(0));
  return out;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

enum class Kind {
  File,          // a plain file of the user's under the whole name, with the bytes
  WorkingFile,   // the same under a working name not yet whole
  HardLink,      // the whole name a second link to the user's picture "mine.<ext>"
  HardLinkPart,  // the same under a working name not yet whole
  Symlink,       // the whole name a symbolic link to "mine.<ext>"
  OtherAccount,  // a plain file of another account's
};
enum class Outcome { Placed, KeptIncomplete, LeftAlone };

struct SweepCase {
  const char* name;
  const char* extension;
  Bytes (*bytes)();
  Kind kind;
  Outcome outcome;
  // Made this long by a hole after the bytes (then a JPEG's), its last two an end marker or not.
  std::uint64_t sparseSize = 0;
  bool sparseEnd = true;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweptWholeFiles : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweptWholeFiles, OnlyAWholePictureOfTheUsersOwnTakesAPicturesName) {
  const SweepCase& c = GetParam();
  const Bytes bytes = c.bytes();
  if (std::string(c.name) != "Empty") {
    ASSERT_FALSE(bytes.empty()) << "the picture could not be made";
  }
  if (c.kind == Kind::OtherAccount && ::geteuid() != 0) GTEST_SKIP() << "gives a file to another account: root only";
  const fs::path folder = testenv::freshFolder("swept-whole");
  const std::string target = std::string("scan_0001.") + c.extension;
  const std::string mine = std::string("mine.") + c.extension;
  const std::string working = imageio::temporarySiblingName(target, "9-lost");
  const std::string found =
      c.kind == Kind::HardLinkPart || c.kind == Kind::WorkingFile ? working : imageio::wholeSiblingName(working);
  // What the file holds, as read back: a sparse one by its size and its first bytes.
  auto holds = [&](const fs::path& path) {
    if (c.sparseSize == 0) return testenv::readFile(path) == std::string(bytes.begin(), bytes.end());
    std::ifstream in(path, std::ios::binary);
    std::string head(64, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    std::error_code ec;
    return fs::file_size(path, ec) == c.sparseSize && head == std::string(bytes.begin(), bytes.begin() + 64);
  };
  switch (c.kind) {
    case Kind::File:
    case Kind::WorkingFile:
      if (c.sparseSize != 0) {
        ASSERT_TRUE(crafted::writeSparseJpeg(folder / found, bytes, c.sparseSize, c.sparseEnd));
      } else {
        writeBytes(folder / found, bytes);
      }
      break;
    case Kind::HardLink:
    case Kind::HardLinkPart:
      writeBytes(folder / mine, bytes);
      fs::create_hard_link(folder / mine, folder / found);
      break;
    case Kind::Symlink:
      writeBytes(folder / mine, bytes);
      fs::create_symlink(mine, folder / found);
      break;
    case Kind::OtherAccount:
      writeBytes(folder / found, bytes);
      ASSERT_EQ(::chown((folder / found).c_str(), 4242, 4242), 0);
      break;
  }
  const std::vector<std::string> before = testenv::sortedNamesIn(folder);
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  names.next = [&](const std::string& taken) {
    return taken == (folder / target).string() ? (folder / (std::string("scan_0002.") + c.extension)).string()
                                               : std::string();
  };
  names.placed = [&](const imageio::Placing& p) { told.push_back(p); };
  EXPECT_EQ(imageio::removeAbandonedSiblings(folder.string(), names), 0) << "nothing is removed";

  switch (c.outcome) {
    case Outcome::Placed:
      EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{target});
      EXPECT_EQ(testenv::readFile(folder / target), std::string(bytes.begin(), bytes.end()));
      ASSERT_EQ(told.size(), 1u);
      EXPECT_TRUE(told[0].found);
      EXPECT_FALSE(told[0].incomplete);
      EXPECT_EQ(told[0].placed, (folder / target).string());
      break;
    case Outcome::KeptIncomplete: {
      const std::string kept = std::string("scan_0001.may-be-incomplete.") + c.extension;
      EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{kept}) << "on a picture's name, or removed";
      EXPECT_TRUE(holds(folder / kept));
      ASSERT_EQ(told.size(), 1u) << "the file kept is not said";
      EXPECT_TRUE(told[0].found);
      EXPECT_TRUE(told[0].incomplete);
      EXPECT_EQ(told[0].wanted, (folder / found).string());
      EXPECT_EQ(told[0].placed, (folder / kept).string());
      break;
    }
    case Outcome::LeftAlone:
      EXPECT_EQ(testenv::sortedNamesIn(folder), before) << "a file not the user's own working file was taken";
      EXPECT_TRUE(told.empty());
      if (c.kind != Kind::OtherAccount) {
        EXPECT_EQ(testenv::readFile(folder / mine), std::string(bytes.begin(), bytes.end()));
      }
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweptWholeFiles,
    ::testing::Values(
        SweepCase{"WholeJpeg", "jpg", [] { return smallJpeg(); }, Kind::File, Outcome::Placed},
        SweepCase{"WholeTiff", "tif", [] { return smallTiff(); }, Kind::File, Outcome::Placed},
        SweepCase{"WholeOneStripTiff", "tif",
                  [] { return testtiff::GreyStrip(8, 8, 8, 64, Bytes(64, 0x80)); }, Kind::File, Outcome::Placed},
        SweepCase{"JpegCutShort", "jpg", [] { return firstHalf(smallJpeg()); }, Kind::File, Outcome::KeptIncomplete},
        SweepCase{"JpegWithoutItsEnd", "jpg", [] { return Bytes(smallJpeg().begin(), smallJpeg().end() - 2); }, Kind::File,
                  Outcome::KeptIncomplete},
        SweepCase{"JpegLastQuarterZeroed", "jpg", [] { return lastQuarterZeroed(smallJpeg()); }, Kind::File,
                  Outcome::KeptIncomplete},
        SweepCase{"TiffCutShort", "tif", [] { return firstHalf(smallTiff()); }, Kind::File, Outcome::KeptIncomplete},
        SweepCase{"TiffStripPastItsEnd", "tif",
                  [] { return testtiff::GreyStrip(8, 8, 8, 64, Bytes(10, 0x80)); }, Kind::File,
                  Outcome::KeptIncomplete},
        SweepCase{"Empty", "jpg", [] { return Bytes(); }, Kind::File, Outcome::KeptIncomplete},
        SweepCase{"NotAPicture", "jpg", [] { return text("every byte of a picture"); }, Kind::File,
                  Outcome::KeptIncomplete},
        SweepCase{"JpegStartAndEndOnly", "jpg", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xD9}; }, Kind::File,
                  Outcome::KeptIncomplete},
        SweepCase{"JpegCutInItsScanWithItsEndPutBack", "jpg", [] { return crafted::cutInScanWithEnd(smallJpeg()); },
                  Kind::File, Outcome::KeptIncomplete},
        SweepCase{"TiffStripsSharingBytes", "tif", [] { return crafted::twoStripTiff(true); }, Kind::File,
                  Outcome::KeptIncomplete},
        // Not judged within the bound: kept, whether marked whole or not, never placed nor removed.
        SweepCase{"TiffMadeToCostMinutes", "tif", [] { return crafted::exifHeavyTiff(1, 4087, 65535, false); },
                  Kind::File, Outcome::KeptIncomplete},
        SweepCase{"WorkingTiffMadeToCostMinutes", "tif",
                  [] { return crafted::exifHeavyTiff(1, 4087, 65535, false); }, Kind::WorkingFile,
                  Outcome::KeptIncomplete},
        SweepCase{"JpegOfGigabytes", "jpg", [] { return smallJpeg(); }, Kind::File, Outcome::KeptIncomplete,
                  std::uint64_t(4) << 30},
        SweepCase{"WorkingJpegOfGigabytesWithoutItsEnd", "jpg", [] { return smallJpeg(); }, Kind::WorkingFile,
                  Outcome::KeptIncomplete, std::uint64_t(4) << 30, false},
        SweepCase{"HardLinkToTheUsersPicture", "jpg", [] { return smallJpeg(); }, Kind::HardLink, Outcome::LeftAlone},
        SweepCase{"HardLinkUnderAWorkingName", "jpg", [] { return smallJpeg(); }, Kind::HardLinkPart, Outcome::LeftAlone},
        SweepCase{"SymlinkToTheUsersPicture", "jpg", [] { return smallJpeg(); }, Kind::Symlink, Outcome::LeftAlone},
        SweepCase{"AnotherAccountsFile", "jpg", [] { return smallJpeg(); }, Kind::OtherAccount, Outcome::LeftAlone}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// A name taken for the file kept as incomplete: another visible name of its own, never over it.
TEST(SweptWholeFiles, AnIncompleteFileWhoseNameIsTakenIsKeptBesideIt) {
  const fs::path folder = testenv::freshFolder("swept-incomplete-taken");
  const std::string found = imageio::wholeSiblingName(imageio::temporarySiblingName("scan_0001.jpg", "9-lost"));
  const Bytes cut = firstHalf(smallJpeg());
  writeBytes(folder / found, cut);
  std::ofstream(folder / "scan_0001.may-be-incomplete.jpg") << "the user's own file";
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  names.placed = [&](const imageio::Placing& p) { told.push_back(p); };
  imageio::removeAbandonedSiblings(folder.string(), names);
  EXPECT_EQ(testenv::readFile(folder / "scan_0001.may-be-incomplete.jpg"), "the user's own file");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].incomplete);
  const std::string kept = fs::path(told[0].placed).filename().string();
  EXPECT_EQ(kept.rfind("scan_0001.may-be-incomplete.trivolan-", 0), 0u) << kept;
  EXPECT_EQ(testenv::readFile(folder / kept), std::string(cut.begin(), cut.end()));
  EXPECT_EQ(testenv::sortedNamesIn(folder).size(), 2u);
}

}  // namespace sweptwhole
