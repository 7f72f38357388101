// What a later run's sweep does with a working file found under a working name, one verdict and
// one outcome each: one under its whole name whose bytes show it whole takes the picture's name;
// one never marked whole whose bytes show it whole is kept whole beside under a visible name of its
// own; one marked whole but cut short, emptied or not a picture at all (a disk that lost the last
// writes before a power cut) is kept under a visible name that says it may be incomplete; one its
// check could not judge within its bound (made to cost minutes, of gigabytes, or a bound made
// small) is left as it is for the next sweep, said as not checked; a link, or another account's
// file, under a working name is left as it is. Only the very file judged is placed: one put under
// its name while it was checked is not vouched for. A progressive JPEG made to take memory is
// judged within a small bound of it.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "foundation/WorkingFileSteps.h"
#include "imageio/AtomicFile.h"
#include "imageio/CheckBudget.h"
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
enum class Outcome {
  Placed,          // on the picture's name, said as found whole
  KeptWhole,       // beside under a visible name of its own, said as found whole
  KeptIncomplete,  // under a visible name that says it may be incomplete, said so
  NotChecked,      // left as it is under its working name, said as not checked
  LeftAlone,       // not the user's working file: left as it is, said nothing
};

// As the sweep's, with fewer bytes than any picture here has: nothing is judged.
constexpr imageio::CheckBudget::Limits kNoBytes{2, imageio::CheckBudget::kSweep.entries,
                                               imageio::CheckBudget::kSweep.directories,
                                               imageio::CheckBudget::kSweep.time};

struct SweepCase {
  const char* name;
  const char* extension;
  Bytes (*bytes)();
  Kind kind;
  Outcome outcome;
  // Made this long by a hole after the bytes (then a JPEG's), its last two an end marker or not.
  std::uint64_t sparseSize = 0;
  bool sparseEnd = true;
  const imageio::CheckBudget::Limits* bound = &imageio::CheckBudget::kSweep;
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
  EXPECT_EQ(imageio::removeAbandonedSiblings(folder.string(), names, *c.bound), 0) << "nothing is removed";

  switch (c.outcome) {
    case Outcome::Placed:
      EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{target});
      EXPECT_EQ(testenv::readFile(folder / target), std::string(bytes.begin(), bytes.end()));
      ASSERT_EQ(told.size(), 1u);
      EXPECT_TRUE(told[0].found);
      EXPECT_FALSE(told[0].incomplete || told[0].notChecked || told[0].replaced || told[0].keptAside);
      EXPECT_EQ(told[0].placed, (folder / target).string());
      break;
    case Outcome::KeptWhole: {
      const std::vector<std::string> left = testenv::sortedNamesIn(folder);
      ASSERT_EQ(left.size(), 1u);
      const std::string prefix = "scan_0001.trivolan-";
      EXPECT_EQ(left[0].rfind(prefix, 0), 0u) << "not kept beside under a visible name of its own: " << left[0];
      EXPECT_EQ(testenv::readFile(folder / left[0]), std::string(bytes.begin(), bytes.end()));
      ASSERT_EQ(told.size(), 1u) << "the file kept is not said";
      EXPECT_TRUE(told[0].found);
      EXPECT_TRUE(told[0].keptAside);
      EXPECT_FALSE(told[0].incomplete || told[0].notChecked || told[0].replaced) << "a whole file said as not whole";
      EXPECT_EQ(told[0].placed, (folder / left[0]).string());
      break;
    }
    case Outcome::NotChecked:
      EXPECT_EQ(testenv::sortedNamesIn(folder), before) << "a file not judged was moved";
      EXPECT_TRUE(holds(folder / found));
      ASSERT_EQ(told.size(), 1u) << "the file not checked is not said";
      EXPECT_TRUE(told[0].found);
      EXPECT_TRUE(told[0].notChecked);
      EXPECT_FALSE(told[0].incomplete || told[0].keptAside || told[0].replaced) << "said as cut short";
      EXPECT_EQ(told[0].wanted, (folder / found).string());
      EXPECT_EQ(told[0].placed, (folder / found).string());
      break;
    case Outcome::KeptIncomplete: {
      const std::string kept = std::string("scan_0001.may-be-incomplete.") + c.extension;
      EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{kept}) << "on a picture's name, or removed";
      EXPECT_TRUE(holds(folder / kept));
      ASSERT_EQ(told.size(), 1u) << "the file kept is not said";
      EXPECT_TRUE(told[0].found);
      EXPECT_TRUE(told[0].incomplete);
      EXPECT_FALSE(told[0].notChecked || told[0].keptAside || told[0].replaced);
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
        // Its bytes whole, never marked so: kept whole beside, never on a picture's name.
        SweepCase{"WholeWorkingJpeg", "jpg", [] { return smallJpeg(); }, Kind::WorkingFile, Outcome::KeptWhole},
        SweepCase{"WholeWorkingTiff", "tif", [] { return smallTiff(); }, Kind::WorkingFile, Outcome::KeptWhole},
        // Not judged within the bound: left for the next sweep, whether marked whole or not.
        SweepCase{"TiffMadeToCostMinutes", "tif", [] { return crafted::exifHeavyTiff(1, 4087, 65535, false); },
                  Kind::File, Outcome::NotChecked},
        SweepCase{"WorkingTiffMadeToCostMinutes", "tif",
                  [] { return crafted::exifHeavyTiff(1, 4087, 65535, false); }, Kind::WorkingFile,
                  Outcome::NotChecked},
        SweepCase{"JpegOfGigabytes", "jpg", [] { return smallJpeg(); }, Kind::File, Outcome::NotChecked,
                  std::uint64_t(4) << 30},
        SweepCase{"WorkingJpegOfGigabytesWithoutItsEnd", "jpg", [] { return smallJpeg(); }, Kind::WorkingFile,
                  Outcome::NotChecked, std::uint64_t(4) << 30, false},
        SweepCase{"WholeJpegPastTheBound", "jpg", [] { return smallJpeg(); }, Kind::File, Outcome::NotChecked, 0,
                  true, &kNoBytes},
        SweepCase{"WholeTiffPastTheBound", "tif", [] { return smallTiff(); }, Kind::File, Outcome::NotChecked, 0,
                  true, &kNoBytes},
        SweepCase{"WholeWorkingJpegPastTheBound", "jpg", [] { return smallJpeg(); }, Kind::WorkingFile,
                  Outcome::NotChecked, 0, true, &kNoBytes},
        SweepCase{"CutJpegPastTheBound", "jpg", [] { return firstHalf(smallJpeg()); }, Kind::WorkingFile,
                  Outcome::NotChecked, 0, true, &kNoBytes},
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

// Another account that can write in the save folder puts a file of its own under the name of the
// working file found, after the sweep judged that file and before it places it: what the name
// holds then is neither put on a name of the user's nor said to be the user's picture; it goes back
// under the name it was put under, and the swap is said.
struct SwapCase {
  const char* name;
  Bytes (*bytes)();
  bool marked;  // under its whole working name
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class SweptWholeFilesSwapped : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SweptWholeFilesSwapped, OnlyTheFileJudgedIsPlaced) {
  const SwapCase& c = GetParam();
  const Bytes bytes = c.bytes();
  ASSERT_FALSE(bytes.empty());
  const fs::path folder = testenv::freshFolder("swept-swapped");
  const std::string working = imageio::temporarySiblingName("scan_0001.jpg", "9-lost");
  const std::string found = c.marked ? imageio::wholeSiblingName(working) : working;
  writeBytes(folder / found, bytes);
  // Another account's picture, whole as a picture goes.
  const Bytes other = smallTiff();
  bool swapped = false;
  fnd::WorkingFileSteps::setWatcher(
      [&](std::uint64_t, fnd::WorkingFileSteps::Kind kind, const std::string&) {
        if (kind != fnd::WorkingFileSteps::Kind::Rename || swapped) return 0;
        swapped = true;
        writeBytes(folder / "other", other);
        if (::geteuid() == 0) {
          EXPECT_EQ(::chown((folder / "other").c_str(), 4242, 4242), 0);
        }
        fs::rename(folder / "other", folder / found);
        return 0;
      },
      folder.string());
  struct Unwatch {
    ~Unwatch() { fnd::WorkingFileSteps::setWatcher({}); }
  } unwatch;
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  names.next = [&](const std::string& taken) {
    return taken == (folder / "scan_0001.jpg").string() ? (folder / "scan_0002.jpg").string() : std::string();
  };
  names.placed = [&](const imageio::Placing& p) { told.push_back(p); };
  EXPECT_EQ(imageio::removeAbandonedSiblings(folder.string(), names), 0);
  fnd::WorkingFileSteps::setWatcher({});
  ASSERT_TRUE(swapped) << "the sweep placed nothing";
  EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{found}) << "the other file was placed";
  EXPECT_TRUE(testenv::readFile(folder / found) == std::string(other.begin(), other.end()))
      << "the other file is not back where it was put";
  ASSERT_EQ(told.size(), 1u) << "the swap is not said";
  EXPECT_TRUE(told[0].found);
  EXPECT_TRUE(told[0].replaced) << "the other file was vouched for";
  EXPECT_FALSE(told[0].incomplete || told[0].keptAside || told[0].notChecked);
  EXPECT_EQ(told[0].wanted, (folder / found).string());
  EXPECT_EQ(told[0].placed, (folder / found).string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweptWholeFilesSwapped,
    ::testing::Values(SwapCase{"WholeOnItsName", [] { return smallJpeg(); }, true},
                      SwapCase{"WholeKeptBeside", [] { return smallJpeg(); }, false},
                      SwapCase{"CutKeptAsMayBeIncomplete", [] { return firstHalf(smallJpeg()); }, true}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

// The peak memory, in KiB, of a child process that sweeps `folder`, which holds `bytes` under a
// whole working name; and in *left the names the folder holds after.
long sweepPeakKiB(const fs::path& folder, const Bytes& bytes, std::vector<std::string>* left) {
  const std::string found = imageio::wholeSiblingName(imageio::temporarySiblingName("scan_0001.jpg", "9-lost"));
  writeBytes(folder / found, bytes);
  const pid_t child = ::fork();
  if (child == 0) {
    imageio::removeAbandonedSiblings(folder.string());
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  *left = testenv::sortedNamesIn(folder);
  return usage.ru_maxrss;
}

// A progressive JPEG of 8192 x 8192 pixels in 130 KiB, whose coefficients would take 128 MiB while
// it is checked: not judged, within the check's small memory bound, beside a sweep of a small one.
TEST(SweptWholeFiles, AProgressiveJpegMadeToTakeMemoryIsNotCheckedWithinABound) {
  const Bytes bomb = crafted::progressiveMemoryBomb(8192, 8192);
  const Bytes small = crafted::progressiveJpeg();
  ASSERT_FALSE(small.empty());
  std::vector<std::string> leftOfSmall, leftOfBomb;
  const long smallPeak = sweepPeakKiB(testenv::freshFolder("swept-progressive-small"), small, &leftOfSmall);
  const long bombPeak = sweepPeakKiB(testenv::freshFolder("swept-progressive-bomb"), bomb, &leftOfBomb);
  ASSERT_GT(smallPeak, 0);
  ASSERT_GT(bombPeak, 0);
  EXPECT_EQ(leftOfSmall, std::vector<std::string>{"scan_0001.jpg"}) << "the small one was not judged whole";
  EXPECT_LT(bombPeak - smallPeak, 48L << 10) << "the check took " << (bombPeak - smallPeak) / 1024 << " MiB more";
  ASSERT_EQ(leftOfBomb.size(), 1u);
  EXPECT_EQ(leftOfBomb[0].rfind(".scan_0001.jpg", 0), 0u) << "not left for the next sweep: " << leftOfBomb[0];
}

}  // namespace sweptwhole
