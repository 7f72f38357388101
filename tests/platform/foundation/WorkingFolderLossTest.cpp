// A page the scan loses to the temporary folder is named as the picture it was to become: by the
// scan's own message, or handed to the save side's message when that side noted the same loss.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/WorkingFolderLoss.h"

namespace fnd {
namespace {

// The next number after the last underscore, as the save side names its pictures.
std::string nextNumber(const std::string& path) {
  const std::size_t cut = path.rfind('_');
  const std::size_t dot = path.rfind('.');
  const int n = std::stoi(path.substr(cut + 1, dot - cut - 1)) + 1;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return path.substr(0, cut + 1) + digits + path.substr(dot);
}

class WorkingFolderLossTest : public testing::Test {
 protected:
  void TearDown() override {
    WorkingFolderLoss::clear();
    WorkingFolderLoss::stopNaming();
  }
};

TEST_F(WorkingFolderLossTest, APageIsNamedAsThePictureItWasToBecome) {
  struct Case {
    int named;         // pictures named so far
    const char* last;  // the last of them (before any, the first's name)
    int page;
    const char* picture;
  };
  const std::vector<Case> cases{
      {0, "/s/sheet_0001.jpg", 1, "sheet_0001.jpg"},  // the first page, before its picture
      {0, "/s/sheet_0001.jpg", 2, "sheet_0002.jpg"},
      {1, "/s/sheet_0001.jpg", 1, "sheet_0001.jpg"},  // the page whose picture is being made
      {1, "/s/sheet_0001.jpg", 2, "sheet_0002.jpg"},  // the next page
      {2, "/s/sheet_0007.jpg", 4, "sheet_0009.jpg"},
      {3, "/s/sheet_0003.jpg", 2, ""},                // a page before the last named: not known
      {1, "/s/sheet_0001.jpg", 0, ""},                // no page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.named) + " " + c.last + " page " + std::to_string(c.page));
    WorkingFolderLoss::namePictures(c.named, c.last, &nextNumber);
    EXPECT_EQ(WorkingFolderLoss::pictureOfPage(c.page), c.picture);
  }
  WorkingFolderLoss::stopNaming();
  EXPECT_EQ(WorkingFolderLoss::pictureOfPage(1), "") << "no scan that saves";
}

TEST_F(WorkingFolderLossTest, TheScanNamesItsPageOrHandsItToTheSaveSidesMessage) {
  WorkingFolderLoss::namePictures(1, "/s/sheet_0001.jpg", &nextNumber);
  // Said first by the scan: it names the page's picture itself.
  std::string picture;
  EXPECT_TRUE(WorkingFolderLoss::tellByTheScan("/t", ENOSPC, 2, &picture));
  EXPECT_EQ(picture, "sheet_0002.jpg");
  EXPECT_EQ(WorkingFolderLoss::pictureSaidByTheScan(), "sheet_0002.jpg");
  EXPECT_TRUE(WorkingFolderLoss::picturesLostByTheScan().empty());
  WorkingFolderLoss::clear();
  // Noted first by the save side for that same folder and cause: the scan says nothing, and its
  // page's picture goes into the save side's message.
  WorkingFolderLoss::note("/t", ENOSPC);
  picture.clear();
  EXPECT_FALSE(WorkingFolderLoss::tellByTheScan("/t", ENOSPC, 3, &picture));
  EXPECT_EQ(picture, "");
  EXPECT_EQ(WorkingFolderLoss::picturesLostByTheScan(), std::vector<std::string>{"sheet_0003.jpg"});
  // Another cause is the scan's own.
  EXPECT_TRUE(WorkingFolderLoss::tellByTheScan("/t", EROFS, 3, &picture));
  EXPECT_EQ(picture, "sheet_0003.jpg");
}

}  // namespace
}  // namespace fnd
