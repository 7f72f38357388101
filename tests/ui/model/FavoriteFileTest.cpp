// "Favorite.xml" split by image source, with what no list shows kept and written back.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "ui/model/CropInfo.h"
#include "ui/model/FavoriteFile.h"
#include "ui/model/SettingsListFile.h"

namespace {

// Empties the folder on every call, so calling it again wipes what a test wrote before. The
// trailing slash is needed because the path of the file is the folder string with the name
// appended directly.
std::string favoriteFileFolder() {
  const std::filesystem::path dir = std::filesystem::path(fnd::Paths::configDir()) / "favoritefile";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// Goes through a real setting, so the entry has the same keys as a favourite the program writes.
fnd::Value favoriteFileEntry(int index, const std::string& name, int source) {
  Quirel_FavoriteSetting s(index, name);
  s.setImageSource(source);
  return fnd::Value(s.getDictionary());
}

}  // namespace

TEST(FavoriteFile, EntriesSplitBySourceAndTheRestGoesBackAfterTheLists) {
  const std::string folder = favoriteFileFolder();
  EXPECT_EQ(Quirel_FavoriteFile::filePath(folder), folder + "Favorite.xml");
  // Source 0 goes to list 0, sources 1 and 3 to list 1, source 4 to list 2. The string and the
  // entries with sources 6 and -1 fit no list and go to others, which makes 1 + 2 + 1 + 3 = 7.
  const fnd::Array stored = {favoriteFileEntry(1, "Posi", 4), fnd::Value("loose"),  favoriteFileEntry(2, "Six", 6),
                             favoriteFileEntry(3, "Neg", 3),  favoriteFileEntry(4, "Plat", 0),
                             favoriteFileEntry(5, "Neg1", 1), favoriteFileEntry(6, "Minus", -1)};
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(stored), Quirel_FavoriteFile::filePath(folder)));
  auto contents = Quirel_FavoriteFile::read(folder);
  EXPECT_FALSE(contents.unreadable);
  ASSERT_EQ(contents.lists[0].size(), 1u);
  ASSERT_EQ(contents.lists[1].size(), 2u);
  ASSERT_EQ(contents.lists[2].size(), 1u);
  // Within a list the file's order holds: the entry with source 3 came before the one with source
  // 1.
  EXPECT_EQ(contents.lists[1][0]->getName(), "Neg");
  EXPECT_EQ(contents.others.size(), 3u);
  ASSERT_TRUE(Quirel_FavoriteFile::write(folder, contents.lists, contents.others, false));
  const auto back = fnd::PropertyList::readFile(Quirel_FavoriteFile::filePath(folder));
  ASSERT_TRUE(back.ok());
  const fnd::Array& a = back.value->toArray();
  ASSERT_EQ(a.size(), 7u);
  // The lists are written in turn, then the others in the order they were read: the string, source
  // 6, source -1.
  const std::vector<std::string> order = {"Plat", "Neg", "Neg1", "Posi"};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(a[i].toDictionary().string("Name"), order[i]);
  EXPECT_EQ(a[4].toString(), "loose");
  EXPECT_EQ(a[5].toDictionary().integer("ImageSource"), 6);
  EXPECT_EQ(a[6].toDictionary().integer("ImageSource"), -1);
}

TEST(FavoriteFile, AnUnreadableFileGivesEmptyListsAndIsSetAside) {
  const std::string folder = favoriteFileFolder();
  const std::string path = Quirel_FavoriteFile::filePath(folder);
  // A well-formed property list whose root is a dictionary: it isn't the expected array, so it
  // counts as unreadable.
  std::ofstream(path) << "<plist version=\"1.0\"><dict/></plist>";
  auto contents = Quirel_FavoriteFile::read(folder);
  EXPECT_TRUE(contents.unreadable);
  for (const auto& list : contents.lists) EXPECT_TRUE(list.empty());
  contents.lists[0].push_back(std::make_unique<Quirel_FavoriteSetting>(9, std::string("New")));
  // The last argument passes on what read() reported as unreadable; with true, the old file is
  // kept under an added suffix instead of being lost to the new one.
  ASSERT_TRUE(Quirel_FavoriteFile::write(folder, contents.lists, contents.others, true));
  EXPECT_TRUE(std::filesystem::exists(path + ".unreadable"));
  EXPECT_EQ(Quirel_FavoriteFile::read(folder).lists[0].size(), 1u);
  // The inner call empties the folder first, so the subfolder doesn't exist: a missing file gives
  // empty contents.
  EXPECT_TRUE(Quirel_FavoriteFile::read(favoriteFileFolder() + "missing/").others.empty());
}

// The file-size bound and the entry bound agree: as many of the largest favourites as the
// readers take (each with both of its crops) make a file that reads whole again.
TEST(FavoriteFile, AFullFileOfTheLargestEntriesReadsAgain) {
  const std::string folder = favoriteFileFolder();
  Quirel_CropInfo crop;
  crop.setInputRect_Pixel96({{10, 20}, {300, 200}});
  std::array<Quirel_FavoriteFile::List, 3> lists;
  for (std::size_t i = 0; i < Quirel_SettingsListFile::kMaxEntries; ++i) {
    auto entry = std::make_unique<Quirel_FavoriteSetting>(static_cast<int>(i) + 2, std::string(32, 'N'));
    entry->setBaseCropOfDataPersistence(&crop);
    entry->setBaseCropOfApplyToneValueToAll(&crop);
    // The folder exists, so there is something to bookmark and the entry grows by that data.
    entry->setTempPathBookmarkURL(folder);
    lists[0].push_back(std::move(entry));
  }
  ASSERT_TRUE(Quirel_FavoriteFile::write(folder, lists, {}, false));
  const auto contents = Quirel_FavoriteFile::read(folder);
  EXPECT_FALSE(contents.unreadable);
  EXPECT_EQ(contents.lists[0].size(), Quirel_SettingsListFile::kMaxEntries);
  // Staying under half the limit leaves room for entries longer than these, such as ones with
  // longer paths.
  EXPECT_LT(std::filesystem::file_size(Quirel_FavoriteFile::filePath(folder)), fnd::PropertyList::kMaxFileBytes / 2);
}
