// A new picture, flushed whole, whose name the folder refuses for another cause than another
// file taking it (no room left for the name, a folder turned read-only): tried once more; refused
// again it is kept beside under a visible name, or, where even that is refused, left whole under
// its working name for a later save's sweep. Either is told with where its bytes are and why, and
// a file written whole is never removed, not even by a writer that gives it up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "RefusedNames.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "imageio/AtomicFile.h"

namespace refusedplacing {

namespace fs = std::filesystem;
using testenv::RefusedNames;

enum class Ends { OnItsName, AsideVisible, UnderItsWorkingName };

struct RefusedCase {
  const char* name;
  RefusedNames::Call call;
  int error;
  int times;      // refusals of the picture's name (-1: for good)
  bool asideToo;  // the kept-aside name is refused as well
  Ends ends;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// What the caller's free names were told, from any thread.
struct Told {
  imageio::FreeNames names() {
    imageio::FreeNames names;
    names.placed = [this](const imageio::Placing& placing) {
      std::lock_guard lock(mutex);
      placings.push_back(placing);
    };
    return names;
  }
  std::mutex mutex;
  std::vector<imageio::Placing> placings;
};

class RefusedPlacing : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPlacing, AWholePictureIsPlacedOnASecondTryOrKeptWhereItsBytesAreAndSaid) {
  const RefusedCase& c = GetParam();
  const fs::path folder = testenv::freshFolder(std::string("refused-") + c.name);
  const fs::path target = folder / "scan_0001.jpg";
  const std::string picture = "every byte of the picture";
  Told told;
  bool committed = false;
  std::string placed;
  {
    RefusedNames refusing(c.call, c.error, c.times, c.asideToo);
    {
      imageio::AtomicFile file(target.string());
      file.setFreeNames(told.names());
      ASSERT_TRUE(file.open()) << file.errorMessage();
      ASSERT_EQ(::write(file.fd(), picture.data(), picture.size()), ssize_t(picture.size()));
      committed = file.commitNew();
      placed = file.placedPath();
      EXPECT_EQ(file.keptAside(), c.ends != Ends::OnItsName);
    }  // the writer lets go of it: nothing whole goes
    EXPECT_GE(refusing.refused(), 1);
  }
  const std::vector<std::string> left = testenv::sortedNamesIn(folder);
  ASSERT_EQ(left.size(), 1u) << "the picture, once, and nothing else";
  const fs::path where = folder / left[0];
  EXPECT_EQ(testenv::readFile(where), picture) << where << " holds the picture whole";
  // Kept, wherever: the writer's placing, which its caller hears of.
  EXPECT_TRUE(committed);
  EXPECT_EQ(placed, where.string());
  switch (c.ends) {
    case Ends::OnItsName:
      EXPECT_EQ(where, target);
      EXPECT_TRUE(told.placings.empty()) << "saved as asked: nothing to say";
      return;
    case Ends::AsideVisible:
      EXPECT_NE(left[0][0], '.') << "visible";
      EXPECT_EQ(where.extension(), ".jpg");
      break;
    case Ends::UnderItsWorkingName:
      EXPECT_EQ(left[0][0], '.');
      EXPECT_EQ(where.string(), imageio::wholeSiblingName(where.string())) << "marked whole for a later sweep";
      break;
  }
  ASSERT_EQ(told.placings.size(), 1u) << "said once";
  const imageio::Placing& said = told.placings[0];
  EXPECT_EQ(said.wanted, target.string());
  EXPECT_EQ(said.placed, where.string()) << "names where its bytes are";
  EXPECT_TRUE(said.keptAside);
  EXPECT_EQ(said.refused, c.error) << "and why";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedPlacing,
    ::testing::Values(
        RefusedCase{"renameNoRoomOnce", RefusedNames::Call::Rename, ENOSPC, 1, false, Ends::OnItsName},
        RefusedCase{"renameNoRoomForGood", RefusedNames::Call::Rename, ENOSPC, -1, false, Ends::AsideVisible},
        RefusedCase{"renameNoRoomForGoodAsideToo", RefusedNames::Call::Rename, ENOSPC, -1, true,
                    Ends::UnderItsWorkingName},
        RefusedCase{"renameReadOnlyForGood", RefusedNames::Call::Rename, EROFS, -1, true, Ends::UnderItsWorkingName},
        RefusedCase{"linkNoRoomOnce", RefusedNames::Call::Link, ENOSPC, 1, false, Ends::OnItsName},
        RefusedCase{"linkNoRoomForGood", RefusedNames::Call::Link, ENOSPC, -1, false, Ends::AsideVisible},
        RefusedCase{"linkNoRoomForGoodAsideToo", RefusedNames::Call::Link, ENOSPC, -1, true,
                    Ends::UnderItsWorkingName}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A writer that gives up its working file: one flushed whole stays under its working name, said
// with where and why; one whose bytes were never all in goes, said to nobody.
TEST(RefusedPlacing, AWriterGivingUpRemovesOnlyAFileThatIsNotWhole) {
  for (const bool flushed : {true, false}) {
    SCOPED_TRACE(flushed ? "flushed whole" : "cut short");
    const fs::path folder = testenv::freshFolder(flushed ? "given-up-whole" : "given-up-cut");
    const fs::path target = folder / "scan_0001.tif";
    const std::string part = imageio::temporarySiblingName(target.string(), "given-up");
    Told told;
    int lock = -1;
    const int fd = imageio::createPartialFile(part, O_WRONLY, &lock);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    imageio::setPartialFileFreeNames(lock, told.names());
    ASSERT_EQ(::write(fd, "picture", 7), 7);
    if (flushed) {
      ASSERT_TRUE(imageio::syncFile(fd, part));
    }
    ::close(fd);
    EXPECT_EQ(imageio::removePartialFile(lock, ENOSPC), !flushed);
    if (!flushed) {
      EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{});
      EXPECT_TRUE(told.placings.empty());
      continue;
    }
    const fs::path whole = imageio::wholeSiblingName(part);
    EXPECT_EQ(testenv::sortedNamesIn(folder), std::vector<std::string>{whole.filename().string()});
    EXPECT_EQ(testenv::readFile(whole), "picture");
    ASSERT_EQ(told.placings.size(), 1u);
    EXPECT_EQ(told.placings[0].wanted, target.string());
    EXPECT_EQ(told.placings[0].placed, whole.string());
    EXPECT_TRUE(told.placings[0].keptAside);
    EXPECT_EQ(told.placings[0].refused, ENOSPC);
  }
}

}  // namespace refusedplacing
