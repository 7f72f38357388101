// A settings file that lacks one key, whichever it is: the next close writes for that key what a
// fresh start writes, except for the keys whose record reads a missing value as zero, which
// write their zero back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "UserInterfaceModuleSupport.h"
#include "foundation/RunLoop.h"

namespace uim_test {
namespace {

// A key, and the key inside it when it is a dictionary of keys.
using KeyPath = std::vector<std::string>;

std::string named(const KeyPath& path) {
  std::string name;
  for (const std::string& part : path) name += (name.empty() ? "" : "/") + part;
  return name;
}

// Every key of `d`, and of the dictionaries in it, except inside the entries kept whole.
void collectKeys(const fnd::Dictionary& d, const std::set<std::string>& whole, KeyPath prefix,
                 std::vector<KeyPath>* out) {
  for (const std::string& key : d.keys()) {
    KeyPath path = prefix;
    path.push_back(key);
    out->push_back(path);
    const fnd::Value& v = d.get(key);
    if (v.isDictionary() && !whole.contains(named(path))) collectKeys(v.toDictionary(), whole, path, out);
  }
}

const fnd::Value* valueAt(const fnd::Dictionary& d, const KeyPath& path) {
  const fnd::Dictionary* at = &d;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const fnd::Value* inner = at->find(path[i]);
    if (!inner || !inner->isDictionary()) return nullptr;
    at = &inner->toDictionary();
  }
  return at->find(path.back());
}

fnd::Dictionary without(fnd::Dictionary d, const KeyPath& path) {
  if (path.size() == 1) {
    d.remove(path.front());
    return d;
  }
  const KeyPath rest(path.begin() + 1, path.end());
  d.set(path.front(), without(d.dictionary(path.front()), rest));
  return d;
}

// The zero a record reads for a missing key of this value's kind, as its file holds it; for a
// dictionary, each of its keys read so.
fnd::Value zeroLike(const fnd::Value& v) {
  if (v.isDictionary()) {
    fnd::Dictionary zeroes;
    for (const auto& [key, value] : v.toDictionary()) zeroes.set(key, zeroLike(value));
    return zeroes;
  }
  if (v.isBool()) return false;
  if (v.isString()) return std::string();
  if (v.isReal()) return 0.0;
  return 0;
}

struct Files {
  std::optional<fnd::Dictionary> preference, initSetting;
};

// One start on `folder` with what is there, and its close.
Files startAndClose(const std::string& folder) {
  DataSourceStandIn ds;
  {
    Controller c(modelInitSetting(folder));
    showAndTurn(c);
    c->closeMainWindowMainThreadMode();
    for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
  }
  return {readPlist(folder + "Preference.xml"), readPlist(folder + "InitSetting.xml")};
}

void clear(const std::string& folder) {
  fs::remove(folder + "Preference.xml");
  fs::remove(folder + "InitSetting.xml");
}

TEST(UserInterfaceModuleStartUp, ASettingsFileWithoutAKeyReadsItAsAFreshStartDoes) {
  const std::string folder = freshSettingsFolder("missing-keys");
  fs::create_directories(folder);
  clear(folder);
  const Files fresh = startAndClose(folder);
  ASSERT_TRUE(fresh.preference && fresh.initSetting) << "a fresh start writes both files";
  // The files as every later start writes them (the modes' entries grow once restored): each case
  // takes one key out of these.
  const Files settled = startAndClose(folder);
  ASSERT_TRUE(settled.preference && settled.initSetting);

  // The preferences' numbers, flags and folders read on their own, whether there or not: a
  // missing one reads as zero, false or unset (no folder: the temporary folder is then $TMPDIR's,
  // the pictures folder the saves'). The monitor's gamma reads as its default, one that can be
  // inverted. The rest keep their defaults when missing.
  const std::set<std::string> preferenceZeroes = {
      "PreviewWhenStart", "CropAfterPreview", "ThumbnailSize", "UIOffColorMode", "UIOffTextOCR", "UIOffThumbSize",
      "BitEnabled", "AutoExit", "IndexLayout", "Color/ColorSync", "Color/InProfileStr", "Color/InProfileFilePath",
      "Color/InProfileNegaStr", "Color/InProfileNegaFilePath", "Color/InProfilePosiStr",
      "Color/InProfilePosiFilePath", "Color/OutProfileStr", "Color/OutProfileFilePath", "Color/MonitorCorrect",
      "Gray/ColorSync", "Monochrome/ColorSync", "AutoToneAlways", "LampOffTime", "QuietMode", "TempFilePath",
      "PlayMusic", "PlaySound", "SaveFilePath", "SaveFileName", "SaveFileFormat", "SaveCompression"};
  // Unset, the save name is written as no key at all ("" is a name of its own): the saves then
  // take the default name, as a fresh start's do.
  const std::set<std::string> unsetAsMissing = {"SaveFileName"};
  // A whole dictionary missing reads as each of its keys missing.
  const std::set<std::string> preferenceZeroDictionaries = {"Color", "Gray", "Monochrome"};
  // The window state's flags of the modes without a window read false when missing from their
  // entry; the multi-scan tab's entry, missing, reads as each of its numbers 0 (its destination
  // too, not the default one).
  const std::set<std::string> initSettingZeroes = {"UIOFFMode/ShowMultiPDFScanStartMessage",
                                                   "UIOFFMode/ShowAutoScanConfirmMessage", "MultiScanMode"};
  // Each mode's entry is the mode's own record, read whole; what it holds follows the rest.
  const std::set<std::string> wholeEntries = {"StandardMode", "ExtendMode", "MultiScanMode"};

  struct Case {
    const char* file;
    KeyPath key;
  };
  std::vector<Case> cases;
  std::vector<KeyPath> keys;
  collectKeys(*settled.preference, {}, {}, &keys);
  for (const KeyPath& k : keys) cases.push_back({"Preference.xml", k});
  keys.clear();
  collectKeys(*settled.initSetting, wholeEntries, {}, &keys);
  for (const KeyPath& k : keys) cases.push_back({"InitSetting.xml", k});
  ASSERT_GT(cases.size(), 50u) << "every key of both files";

  for (const Case& k : cases) {
    const std::string file = k.file;
    const bool preferences = file == "Preference.xml";
    SCOPED_TRACE(file + " without " + named(k.key));
    const fnd::Dictionary& full = preferences ? *settled.preference : *settled.initSetting;
    const fnd::Dictionary& freshFile = preferences ? *fresh.preference : *fresh.initSetting;
    clear(folder);
    writePlist(folder + "Preference.xml", preferences ? without(full, k.key) : *settled.preference);
    writePlist(folder + "InitSetting.xml", preferences ? *settled.initSetting : without(full, k.key));
    const Files after = startAndClose(folder);
    ASSERT_TRUE(after.preference && after.initSetting);
    const fnd::Dictionary& written = preferences ? *after.preference : *after.initSetting;
    const std::set<std::string>& zeroes = preferences ? preferenceZeroes : initSettingZeroes;

    std::vector<KeyPath> checked{k.key};
    if (preferences && preferenceZeroDictionaries.contains(named(k.key))) {
      checked.clear();
      collectKeys(full.dictionary(k.key.front()), {}, k.key, &checked);
    }
    for (const KeyPath& key : checked) {
      SCOPED_TRACE(named(key));
      const fnd::Value* freshValue = valueAt(freshFile, key);
      ASSERT_NE(freshValue, nullptr) << "a fresh start writes it";
      const fnd::Value* value = valueAt(written, key);
      if (!value && unsetAsMissing.contains(named(key))) continue;
      ASSERT_NE(value, nullptr) << "written back";
      if (zeroes.contains(named(key))) {
        EXPECT_EQ(*value, zeroLike(*freshValue)) << "read as zero";
      } else {
        EXPECT_EQ(*value, *freshValue) << "read as a fresh start reads it";
      }
    }
    // Nothing else of the file changed with it.
    for (const std::string& key : full.keys()) {
      if (key == k.key.front() || wholeEntries.contains(key)) continue;
      // Bookmarks follow their folders, which the case may have unset.
      if (preferences && key.ends_with("Bookmark")) continue;
      EXPECT_EQ(written.get(key), full.get(key)) << key;
    }
  }
}

}  // namespace
}  // namespace uim_test
