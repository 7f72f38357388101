// A settings list file: elements kept as read, unreadable files set aside, failed writes
// leaving the old file whole.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <functional>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "ui/model/FavoriteFile.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/OutputSizeFile.h"
#include "ui/model/SettingsListFile.h"
#include "ui/model/ToneSetting.h"
#include "TestFiles.h"

namespace {

// The path is the same on every call, so the tests count on a fresh start: the first one expects
// no Favorite.xml, and the last reuses the folder for each reader.
std::string settingsListFolder() {
  return testenv::emptyFolderAt(std::filesystem::path(fnd::Paths::configDir()) / "settingslistfile");
}

}  // namespace

TEST(SettingsListFile, ElementsOfEveryKindComeBackAsRead) {
  const std::string path = settingsListFolder() + "/Favorite.xml";
  // A missing file reads as an empty list and is not unreadable, so a first save has nothing to
  // set aside.
  EXPECT_TRUE(Quirel_SettingsListFile::read(path).elements.empty());
  EXPECT_FALSE(Quirel_SettingsListFile::read(path).unreadable);
  fnd::Dictionary entry;
  entry.set("Name", fnd::Value("A"));
  const fnd::Array elements = {fnd::Value(entry), fnd::Value("loose text"), fnd::Value(7)};
  ASSERT_TRUE(Quirel_SettingsListFile::write(path, elements, false));
  const auto back = Quirel_SettingsListFile::read(path);
  EXPECT_FALSE(back.unreadable);
  ASSERT_EQ(back.elements.size(), 3u);
  EXPECT_TRUE(back.elements[0].isDictionary());
  EXPECT_EQ(back.elements[1].toString(), "loose text");
  EXPECT_EQ(back.elements[2].toInteger(), 7);
}

TEST(SettingsListFile, UnreadableFilesAreSetAsideBeforeTheyAreReplaced) {
  const std::string folder = settingsListFolder();
  const std::string path = folder + "/OutputSize.xml";
  // Three ways to fail: bytes that are no property list, a well-formed one whose root is a
  // dictionary instead of an array, and one cut off in the middle.
  const std::vector<std::string> hostile = {
      "garbage \x01\x02 not a list",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>",
      "<plist version=\"1.0\"><array><dict>",
  };
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << hostile[i];
    const auto contents = Quirel_SettingsListFile::read(path);
    EXPECT_TRUE(contents.unreadable);
    EXPECT_TRUE(contents.elements.empty());
    // The flag from the read tells write to set the old file aside first. Copies are numbered from
    // 1: after the third round, number 1 holds hostile[0] and number 3 holds hostile[2], so no
    // copy has overwritten another.
    ASSERT_TRUE(Quirel_SettingsListFile::write(path, {fnd::Value(1)}, contents.unreadable));
    // Each beside the earlier ones, which stay as they were.
    for (std::size_t earlier = 0; earlier <= i; ++earlier)
      EXPECT_EQ(testenv::readFile(fnd::FileManager::unreadablePath(path, long(earlier + 1))), hostile[earlier]);
    EXPECT_FALSE(Quirel_SettingsListFile::read(path).unreadable);
  }
}

TEST(SettingsListFile, AFailedWriteLeavesTheOldFileWhole) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  const std::string folder = settingsListFolder();
  const std::string path = folder + "/Favorite.xml";
  ASSERT_TRUE(Quirel_SettingsListFile::write(path, {fnd::Value("old")}, false));
  const std::string before = testenv::readFile(path);
  // Takes away write permission on the folder, not on the file, so no file can be created or
  // renamed in it. The write is also asked to set the old file aside, and that must not move it
  // either.
  chmod(folder.c_str(), 0555);
  std::string error;
  EXPECT_FALSE(Quirel_SettingsListFile::write(path, {fnd::Value("new")}, true, &error));
  EXPECT_FALSE(error.empty());
  // Restored before the checks, so that the next test can empty the folder again.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(testenv::readFile(path), before);
  EXPECT_FALSE(Quirel_SettingsListFile::write("", {}, false));
}

// A file longer than the readers' limit: each reader builds records for the first kMaxEntries
// elements only, and its Save writes every element back, the rest as it was read.
TEST(SettingsListFile, AFileLongerThanTheLimitGivesThatManyRecordsAndASaveKeepsTheRest) {
  constexpr std::size_t kLimit = Quirel_SettingsListFile::kMaxEntries;
  constexpr std::size_t kPast = 3;
  struct Reader {
    const char* name;
    // Reads the folder's file and saves it as the dialog does; answers the records read.
    std::function<std::size_t(const std::string& folder)> readAndSave;
  };
  const Reader readers[] = {
      {Quirel_FavoriteFile::kFileName,
       [](const std::string& folder) {
         const Quirel_FavoriteFile::Contents c = Quirel_FavoriteFile::read(folder);
         EXPECT_TRUE(Quirel_FavoriteFile::write(folder, c.lists, c.others, c.unreadable));
         // The records are spread over three lists, so only their sum can be held against the
         // limit.
         return c.lists[0].size() + c.lists[1].size() + c.lists[2].size();
       }},
      {Quirel_FavoriteSetting::kFileName,
       [](const std::string& folder) {
         const auto entries = Quirel_FavoriteSetting::readFromFolder(folder);
         std::vector<const Quirel_FavoriteSetting*> platen;
         // platen borrows raw pointers, so entries must stay alive until the write is done. All
         // records go into the first list and the other two stay empty.
         for (const auto& entry : entries) platen.push_back(entry.get());
         EXPECT_TRUE(Quirel_FavoriteSetting::writeToFolder(folder, platen, {}, {}));
         return entries.size();
       }},
      {Quirel_OutputSizeFile::kFileName,
       [](const std::string& folder) {
         EXPECT_EQ(Quirel_OutputSizeFile::read(folder).size(), Quirel_SettingsListFile::kMaxEntries);
         // The save needs others and unreadable besides the sizes, which the plain read above does
         // not supply.
         const Quirel_OutputSizeFile::Contents c = Quirel_OutputSizeFile::readAll(folder);
         EXPECT_TRUE(Quirel_OutputSizeFile::writeAll(folder, c.sizes, c.others, c.unreadable));
         return c.sizes.size();
       }},
      {Quirel_ToneSetting::kFileName,
       [](const std::string& folder) {
         EXPECT_EQ(Quirel_ToneSetting::readAll(folder).size(), Quirel_SettingsListFile::kMaxEntries);
         const Quirel_ToneSetting::FileContents c = Quirel_ToneSetting::readFromFolder(folder);
         EXPECT_TRUE(Quirel_ToneSetting::writeToFolder(folder, c.threshold, c.color, c.others, c.unreadable));
         return c.threshold.size() + c.color.size();
       }},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.name);
    const std::string folder = settingsListFolder();
    const std::string path = folder + "/" + reader.name;
    fnd::Array elements;
    // Index starts at 2, so the first element past the limit, at position kLimit, carries kLimit +
    // 2. The check on beyond.front() relies on this to show that the split falls in the right
    // place.
    for (std::size_t i = 0; i < kLimit + kPast; ++i)
      elements.emplace_back(fnd::Dictionary{{"Index", static_cast<int>(i) + 2}, {"ImageSource", 0}, {"ColorMode", 0}});
    ASSERT_TRUE(Quirel_SettingsListFile::write(path, elements, false));

    const Quirel_SettingsListFile::Contents file = Quirel_SettingsListFile::read(path);
    EXPECT_EQ(file.elements.size(), kLimit);
    ASSERT_EQ(file.beyond.size(), kPast);
    EXPECT_EQ(file.beyond.front()["Index"].toInteger(), static_cast<long long>(kLimit) + 2);

    EXPECT_EQ(reader.readAndSave(folder), kLimit);
    // Read through PropertyList directly, since Quirel_SettingsListFile::read would split the list
    // at the limit again. The total and the unchanged last element show that saving neither
    // dropped nor rebuilt the tail.
    const fnd::PropertyList::Result saved = fnd::PropertyList::readFile(path);
    ASSERT_TRUE(saved.ok());
    const fnd::Array& back = saved.value->toArray();
    ASSERT_EQ(back.size(), kLimit + kPast);
    EXPECT_EQ(back.back(), elements.back());
  }
}
