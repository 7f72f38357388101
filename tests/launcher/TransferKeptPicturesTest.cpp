// A picture placed whole counts as saved wherever it went: a whole one an earlier run left hidden
// in the save folder (ended in its flush) is put under a visible name at the next save and said,
// and one saved while its folder was renamed is found in the folder as renamed and counts as
// saved; one left marked whole but cut short is kept under a name that says it may be incomplete;
// for a JPEG, a TIFF and a large TIFF. Each verdict of the sweep is said in its own words.
#include <algorithm>
#include <fstream>

#include "IdentifiedPicture.h"
#include "SmallPicture.h"
#include "TestEnvironment.h"
#include "TransferTestSupport.h"
#include "foundation/StringFormat.h"
#include "imageio/AtomicFile.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

struct KeptCase {
  const char* name;
  std::int64_t format;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
  const char* extension;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class TransferKeptPictures : public TransferTest, public ::testing::WithParamInterface<KeptCase> {
 protected:
  // What an earlier run left in `folder` under the whole working name of `first`: this format's
  // small picture, whole or cut to its first half. Its bytes, as planted.
  std::string plantEarlierPicture(const fs::path& folder, const std::string& first, bool cutShort) {
    const std::vector<std::uint8_t> picture =
        testenv::smallPictureBytes(GetParam().format == 0 ? imageio::ImageType::JPEG : imageio::ImageType::TIFF);
    EXPECT_FALSE(picture.empty());
    const std::size_t size = cutShort ? picture.size() / 2 : picture.size();
    const std::string bytes(picture.begin(), picture.begin() + std::ptrdiff_t(size));
    std::ofstream(folder / hiddenName(first), std::ios::binary) << bytes;
    return bytes;
  }
  static std::string hiddenName(const std::string& first) {
    return imageio::wholeSiblingName(imageio::temporarySiblingName(first, "7-earlier"));
  }
};

// What an earlier run ended in its flush left: a whole picture under its whole working name.
TEST_P(TransferKeptPictures, AWholePictureLeftHiddenIsPutUnderAVisibleNameAtTheNextSaveAndSaid) {
  const KeptCase& c = GetParam();
  launched();
  const fs::path folder = testenv::freshFolder(std::string("kept-found-") + c.name);
  const std::string first = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  const std::string second = fnd::stringWithFormat("IMG_20170325_0002.%s", c.extension);
  const std::string hidden = hiddenName(first);
  const std::string bytes = plantEarlierPicture(folder, first, false);
  ASSERT_FALSE(bytes.empty());
  answerNextMessage();
  log->images = {image(120, 90, 24)};
  postSaveInfo(folder.string(), c.format);
  ASSERT_TRUE(runTransfer());
  EXPECT_EQ(log->finishStatuses.back(), 0);
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{first, second})) << "the earlier picture was removed or left hidden";
  EXPECT_EQ(testenv::readFile(folder / first), bytes);
  EXPECT_EQ(identifiedSize(folder / second), std::make_pair(120L, 90L)) << "this run's picture, numbered after it";
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); })) << "the picture found was not said";
  EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(textOf("PVTO_NOTICE_FOUND"), {hidden, first})});
}

// What an earlier run left marked whole but cut short (a disk that lost its last writes at a power
// cut): kept under a visible name that says it may be incomplete, never on a picture's name, and
// said; this run's picture takes the first number.
TEST_P(TransferKeptPictures, APictureLeftMarkedWholeButCutShortIsKeptAsMaybeIncompleteAndSaid) {
  const KeptCase& c = GetParam();
  launched();
  const fs::path folder = testenv::freshFolder(std::string("kept-cut-") + c.name);
  const std::string first = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  const std::string kept = fnd::stringWithFormat("IMG_20170325_0001.may-be-incomplete.%s", c.extension);
  const std::string hidden = hiddenName(first);
  const std::string bytes = plantEarlierPicture(folder, first, true);
  ASSERT_FALSE(bytes.empty());
  answerNextMessage();
  log->images = {image(120, 90, 24)};
  postSaveInfo(folder.string(), c.format);
  ASSERT_TRUE(runTransfer());
  EXPECT_EQ(log->finishStatuses.back(), 0);
  std::vector<std::string> expected{first, kept};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(folder), expected);
  EXPECT_EQ(testenv::readFile(folder / kept), bytes);
  EXPECT_EQ(identifiedSize(folder / first), std::make_pair(120L, 90L)) << "this run's picture, on the first number";
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); })) << "the file kept was not said";
  EXPECT_EQ(messages,
            std::vector<std::string>{fnd::formatString(textOf("PVTO_NOTICE_FOUND_INCOMPLETE"), {hidden, kept})});
}

// One verdict of the next save's sweep, one set of words, the window's: a whole picture said as
// written whole wherever it is kept, one cut short as one that may be incomplete, one whose bytes
// the sweep could not judge within its bound as not checked (left for the next save), never in a
// cut file's words.
struct VerdictCase {
  const char* name;
  bool marked;                // under its whole working name, else its ".part" one
  std::uint64_t sparseSize;   // made this long by a hole after the whole picture (0: as it is)
  bool cutShort;              // its first half only
  const char* key;            // the words it is said in
  const char* keptPrefix;     // the start of the visible name it is kept under; "" left hidden
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class TransferSweepVerdicts : public TransferTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(TransferSweepVerdicts, EachVerdictIsSaidInItsOwnWords) {
  const VerdictCase& c = GetParam();
  launched();
  const fs::path folder = testenv::freshFolder(std::string("sweep-verdict-") + c.name);
  const std::string first = "IMG_20170325_0001.jpg";
  const std::string working = imageio::temporarySiblingName(first, "7-earlier");
  const std::string hidden = c.marked ? imageio::wholeSiblingName(working) : working;
  const std::vector<std::uint8_t> picture = testenv::smallPictureBytes(imageio::ImageType::JPEG);
  ASSERT_FALSE(picture.empty());
  const std::string bytes(picture.begin(), picture.begin() + std::ptrdiff_t(picture.size() / (c.cutShort ? 2 : 1)));
  {
    std::ofstream out(folder / hidden, std::ios::binary);
    out << bytes;
  }
  // A picture of gigabytes, nearly all a hole: more than the sweep may read.
  if (c.sparseSize != 0) fs::resize_file(folder / hidden, c.sparseSize);
  answerNextMessage();
  log->images = {image(120, 90, 24)};
  postSaveInfo(folder.string(), 0);
  ASSERT_TRUE(runTransfer());
  EXPECT_EQ(log->finishStatuses.back(), 0);
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); })) << "the file found was not said";
  std::string kept = hidden;
  for (const std::string& name : namesIn(folder))
    if (*c.keptPrefix && name.rfind(c.keptPrefix, 0) == 0) kept = name;
  const std::vector<std::string> names = namesIn(folder);
  EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << "not kept where it is said to be";
  if (c.sparseSize == 0) {
    EXPECT_EQ(testenv::readFile(folder / kept), bytes);
  }
  const std::string key = c.key;
  const fnd::Array args = key == "PVTO_NOTICE_FOUND_NOT_CHECKED" ? fnd::Array{fnd::Value(hidden)}
                                                                   : fnd::Array{fnd::Value(hidden), fnd::Value(kept)};
  EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(textOf(c.key), args)});
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, TransferSweepVerdicts,
    ::testing::Values(
        VerdictCase{"WholeMarked", true, 0, false, "PVTO_NOTICE_FOUND", "IMG_20170325_0001.jpg"},
        VerdictCase{"WholeWorkingFile", false, 0, false, "PVTO_NOTICE_FOUND", "IMG_20170325_0001.trivolan-7-earlier"},
        VerdictCase{"CutMarked", true, 0, true, "PVTO_NOTICE_FOUND_INCOMPLETE", "IMG_20170325_0001.may-be-incomplete"},
        VerdictCase{"MarkedPastTheBound", true, std::uint64_t(2) << 30, false, "PVTO_NOTICE_FOUND_NOT_CHECKED", ""},
        VerdictCase{"WorkingFilePastTheBound", false, std::uint64_t(2) << 30, false, "PVTO_NOTICE_FOUND_NOT_CHECKED",
                    ""}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// The save folder renamed while the picture is flushed: the picture is placed whole in it, through
// the folder held, and the run says every picture was saved.
TEST_P(TransferKeptPictures, APictureSavedWhileItsFolderIsRenamedCountsAsSaved) {
  const KeptCase& c = GetParam();
  launched();
  const fs::path root = testenv::freshFolder(std::string("kept-renamed-") + c.name);
  const fs::path folder = root / "scans", moved = root / "scans-moved";
  fs::create_directories(folder);
  bool renamed = false;
  imageio::setSyncWatcher([&](const char* step, const std::string& path) {
    if (renamed || std::string(step) != "flushing" || fs::path(path).parent_path() != folder) return;
    renamed = true;
    fs::rename(folder, moved);
  });
  struct Unwatch {
    ~Unwatch() { imageio::setSyncWatcher({}); }
  } unwatch;
  log->images = {image(120, 90, 24)};
  postSaveInfo(folder.string(), c.format);
  ASSERT_TRUE(runTransfer());
  imageio::setSyncWatcher({});
  ASSERT_TRUE(renamed);
  EXPECT_EQ(log->finishStatuses.back(), 0) << "a picture placed whole was called lost";
  const std::string name = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  EXPECT_EQ(namesIn(moved), std::vector<std::string>{name});
  EXPECT_EQ(identifiedSize(moved / name), std::make_pair(120L, 90L));
  EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(Formats, TransferKeptPictures,
                         ::testing::Values(KeptCase{"Jpeg", 0, "jpg"}, KeptCase{"Tiff", 1, "tif"},
                                           KeptCase{"LargeTiff", 2, "tif"}),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
