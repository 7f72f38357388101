// What a run last wrote to each settings file: a write of the same dictionary to a file that
// still holds what was written is known to change nothing; anything else is not.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "TestFiles.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "ui/model/SettingsWriteMemo.h"

namespace {

namespace fs = std::filesystem;

struct MemoCase {
  const char* name;
  // What happens between the remembered write and the question, to the file at `path`.
  std::function<void(const std::string& path)> meanwhile;
  // The dictionary asked about, against the one written ({"Lamp", 47}).
  fnd::Dictionary asked;
  bool holds;
};

}  // namespace

TEST(SettingsWriteMemo, OnlyTheSameDictionaryInTheFileItWroteIsHeld) {
  const fnd::Dictionary written{{"Lamp", 47}};
  const MemoCase cases[] = {
      {"untouched, the same", [](const std::string&) {}, written, true},
      {"untouched, another value", [](const std::string&) {}, fnd::Dictionary{{"Lamp", 48}}, false},
      // The file still says what was written: nothing would change.
      {"replaced by the same bytes",
       [](const std::string& path) {
         const std::string bytes = testenv::readFile(path);
         fs::remove(path);
         testenv::writeFile(path, bytes);
       },
       written, true},
      {"edited, the same size",
       [](const std::string& path) {
         std::string bytes = testenv::readFile(path);
         bytes.replace(bytes.find("47"), 2, "48");
         testenv::writeFile(path, bytes);
       },
       written, false},
      {"emptied", [](const std::string& path) { testenv::writeFile(path, ""); }, written, false},
      {"removed", [](const std::string& path) { fs::remove(path); }, written, false},
      {"a folder in its place",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       written, false},
  };
  for (const MemoCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = testenv::emptyFolderAt(fs::path(fnd::Paths::configDir()) / "settingswritememo");
    const std::string path = folder + "/Preference.xml";
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(written), path));
    Quirel_SettingsWriteMemo memo;
    EXPECT_FALSE(memo.holds(path, written)) << "nothing written by this memo yet";
    memo.wrote(path, written);
    c.meanwhile(path);
    EXPECT_EQ(memo.holds(path, c.asked), c.holds);
    EXPECT_FALSE(memo.holds(folder + "/InitSetting.xml", written)) << "another file";
    memo.forget(path);
    EXPECT_FALSE(memo.holds(path, written));
  }
}
