// A picture whose name another program takes between its flush and its placing (a shared save
// folder, a second program saving with the same name, the user copying a file in): the picture
// goes whole to the next free number, the other file stays as it was, the window says where the
// picture went, and the next picture is numbered after it; for a JPEG (colour, and grey, whose
// final file is a copy), a TIFF and a large TIFF. And one whose name the folder refuses (no
// room left for a new name): kept whole where its bytes are, said with where, and the next picture
// takes the next number.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "IdentifiedPicture.h"
#include "RefusedNames.h"
#include "TakenName.h"
#include "TestEnvironment.h"
#include "foundation/Paths.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "foundation/StringFormat.h"
#include "imageio/AtomicFile.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

struct PlacingCase {
  const char* name;
  std::int64_t format;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
  std::int32_t bits;
  const char* extension;
};

void PrintTo(const PlacingCase& c, std::ostream* os) { *os << c.name; }

class TransferPlacingTest : public TransferTest, public ::testing::WithParamInterface<PlacingCase> {};

TEST_P(TransferPlacingTest, APictureWhoseNameIsTakenAtItsPlacingGoesToTheNextNumberAndIsSaid) {
  const PlacingCase& c = GetParam();
  launched();
  const fs::path folder = testenv::freshFolder(std::string("placing-") + c.name);
  // Another program, the moment the first picture is flushed and not yet on its name.
  const std::string partsHere = folder.string() + "/.";
  std::atomic<bool> took{false};
  imageio::setSyncWatcher([&](const char* step, const std::string& path) {
    if (std::string(step) != "file" || path.rfind(partsHere, 0) != 0 || took.exchange(true)) return;
    std::ofstream(targetOfPart(path)) << kOtherProgramsFile;
  });
  struct Unwatch {
    ~Unwatch() { imageio::setSyncWatcher({}); }
  } unwatch;
  answerNextMessage();
  log->images = {image(300, 200, c.bits), image(120, 90, c.bits)};
  postSaveInfo(folder.string(), c.format);
  ASSERT_TRUE(runTransfer());
  imageio::setSyncWatcher({});
  EXPECT_EQ(log->finishStatuses.back(), 0) << "every picture was saved";
  const std::string taken = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  const std::string next = fnd::stringWithFormat("IMG_20170325_0002.%s", c.extension);
  const std::string after = fnd::stringWithFormat("IMG_20170325_0003.%s", c.extension);
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{taken, next, after})) << "nothing else is left";
  EXPECT_EQ(testenv::readFile(folder / taken), kOtherProgramsFile) << "the other file is untouched";
  EXPECT_EQ(identifiedSize(folder / next), std::make_pair(300L, 200L)) << "the first picture, whole";
  EXPECT_EQ(identifiedSize(folder / after), std::make_pair(120L, 90L)) << "the second picture, after it";
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); })) << "nothing was said";
  EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(textOf("PVTO_NOTICE_RENAMED"), {taken, next})});
  EXPECT_FALSE(anyTemporaryFileLeft());
}

// The same with Close pressed while the picture is saved: the run ends in the close, and the
// message saying where the picture went is shown before the window goes, not lost with the loop.
TEST_P(TransferPlacingTest, WhereThePictureWentIsSaidBeforeTheWindowGoesAtAClose) {
  const PlacingCase& c = GetParam();
  launched();
  const fs::path folder = testenv::freshFolder(std::string("placing-close-") + c.name);
  const std::string partsHere = folder.string() + "/.";
  std::atomic<bool> took{false};
  imageio::setSyncWatcher([&](const char* step, const std::string& path) {
    if (std::string(step) != "file" || path.rfind(partsHere, 0) != 0 || took.exchange(true)) return;
    std::ofstream(targetOfPart(path)) << kOtherProgramsFile;
    // Close, pressed meanwhile.
    fnd::RunLoop::performOnMainThread([this] { delegate->closeRequest(); }, fnd::kCommonModes);
  });
  struct Unwatch {
    ~Unwatch() { imageio::setSyncWatcher({}); }
  } unwatch;
  answerNextMessage();
  log->images = {image(300, 200, c.bits)};
  postSaveInfo(folder.string(), c.format);
  ASSERT_TRUE(runTransfer());
  imageio::setSyncWatcher({});
  ASSERT_TRUE(runUntil([&] { return kit::Application::shared().isTerminated(); })) << "the close did not end it";
  const std::string taken = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  const std::string next = fnd::stringWithFormat("IMG_20170325_0002.%s", c.extension);
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{taken, next}));
  EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(textOf("PVTO_NOTICE_RENAMED"), {taken, next})})
      << "where the picture went was not said";
  EXPECT_FALSE(anyTemporaryFileLeft());
}

TEST_P(TransferPlacingTest, APictureWhoseNameTheFolderRefusesIsKeptWholeAndSaidAndTheNextTakesTheNextNumber) {
  const PlacingCase& c = GetParam();
  launched();
  const fs::path folder = testenv::freshFolder(std::string("placing-refused-") + c.name);
  answerNextMessage();
  log->images = {image(300, 200, c.bits), image(120, 90, c.bits)};
  postSaveInfo(folder.string(), c.format);
  {
    // The first picture's name, at both tries, and every visible name kept aside.
    const testenv::RefusedNames refusing(testenv::RefusedNames::Call::Rename, ENOSPC, 2, true, folder);
    ASSERT_TRUE(runTransfer());
  }
  const std::string first = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  const std::string second = fnd::stringWithFormat("IMG_20170325_0002.%s", c.extension);
  const std::vector<std::string> names = namesIn(folder);
  ASSERT_EQ(names.size(), 2u) << "both pictures, and nothing else";
  // Hidden names sort first: the first picture, whole under its working name.
  const fs::path kept = folder / names[0];
  EXPECT_EQ(names[0].rfind("." + first + ".trivolan-", 0), 0u) << names[0];
  EXPECT_EQ(identifiedSize(kept), std::make_pair(300L, 200L)) << "the first picture, whole";
  EXPECT_EQ(names[1], second) << "the next picture keeps its own number";
  EXPECT_EQ(identifiedSize(folder / second), std::make_pair(120L, 90L));
  // Never under a hidden name only: a copy in sight in the temporary folder, said in its place.
  const fs::path copy = fs::path(fnd::Paths::tempDir()) / fnd::stringWithFormat("IMG_20170325_0001.not-saved.%s", c.extension);
  EXPECT_EQ(identifiedSize(copy), std::make_pair(300L, 200L)) << "the first picture, copied whole into sight";
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); })) << "nothing was said";
  EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(textOf("PVTO_NOTICE_KEPT_REFUSED_ELSEWHERE"),
                                                                 {first, folder.string(), std::strerror(ENOSPC), copy.string()})});
  std::error_code ec;
  fs::remove(copy, ec);
  EXPECT_FALSE(anyTemporaryFileLeft());
}

// The folder made read-only by its mode as the picture is placed (no right to write a name in
// it): the window says where the picture was kept, never that it was saved in the folder (the
// data source is not told a save, so no notice), and the status says a picture was not saved.
TEST_P(TransferPlacingTest, APictureKeptForAFolderReadOnlyAtItsPlacingIsNeverNoticedAsSaved) {
  const PlacingCase& c = GetParam();
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder(std::string("placing-read-only-") + c.name);
  answerNextMessage();
  log->images = {image(300, 200, c.bits)};
  postSaveInfo(folder.string(), c.format);
  {
    const testenv::RefusedNames refusing(testenv::RefusedNames::Call::Rename, EACCES, -1, true, folder);
    ASSERT_TRUE(runTransfer());
  }
  const std::string first = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  const std::vector<std::string> names = namesIn(folder);
  ASSERT_EQ(names.size(), 1u);
  const fs::path kept = folder / names[0];
  EXPECT_EQ(identifiedSize(kept), std::make_pair(300L, 200L)) << "the picture, whole";
  // Never under a hidden name only: a copy in sight in the temporary folder, said in its place.
  const fs::path copy = fs::path(fnd::Paths::tempDir()) / fnd::stringWithFormat("IMG_20170325_0001.not-saved.%s", c.extension);
  EXPECT_EQ(identifiedSize(copy), std::make_pair(300L, 200L)) << "the picture, copied whole into sight";
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); })) << "nothing was said";
  EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(textOf("PVTO_NOTICE_KEPT_REFUSED_ELSEWHERE"),
                                                                 {first, folder.string(), std::strerror(EACCES), copy.string()})});
  std::error_code ec;
  fs::remove(copy, ec);
  // 0 and 1 bring the notice that the pictures were saved in the folder.
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
  EXPECT_EQ(d.exitStatus(), Zorvik_AppDelegate::kExitFailed);
}

// The folder says it takes no files just after the picture was put on its name (a read-only bind
// mount made over it): the picture is saved, the notice comes and nothing says the folder cannot
// be written.
TEST_P(TransferPlacingTest, APictureOnItsNameIsSavedWhateverItsFolderSaysAfterwards) {
  const PlacingCase& c = GetParam();
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder(std::string("placing-then-read-only-") + c.name);
  log->images = {image(300, 200, c.bits)};
  postSaveInfo(folder.string(), c.format);
  // The folder's look comes after the placing for a JPEG; a TIFF looks before it writes, so the
  // folder turns once the first look is over.
  std::atomic<int> looks{0};
  const int looksBefore = c.format == 0 ? 0 : 1;
  Zorvik_AppDelegate::setWritableSource([&](const std::string& f) { return fs::path(f) != folder || looks++ < looksBefore; });
  answerNextMessage();
  ASSERT_TRUE(runTransfer());
  Zorvik_AppDelegate::setWritableSource({});
  const std::string first = fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{first});
  EXPECT_EQ(identifiedSize(folder / first), std::make_pair(300L, 200L));
  EXPECT_EQ(messages, std::vector<std::string>{}) << "said it was not saved";
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0}) << "no notice";
  EXPECT_EQ(d.exitStatus(), Zorvik_AppDelegate::kExitSaved);
}

INSTANTIATE_TEST_SUITE_P(Formats, TransferPlacingTest,
                         ::testing::Values(PlacingCase{"Jpeg", 0, 24, "jpg"}, PlacingCase{"GreyJpeg", 0, 8, "jpg"},
                                           PlacingCase{"Tiff", 1, 24, "tif"}, PlacingCase{"LargeTiff", 2, 24, "tif"}),
                         [](const ::testing::TestParamInfo<PlacingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
