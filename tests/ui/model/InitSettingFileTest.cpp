// "InitSetting.xml" as the start-up reads it: only a dictionary is a state, and a run that never
// closed has its preview marks dropped, nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "ui/model/InitSettingFile.h"
#include "TestFiles.h"

namespace {

std::string initSettingPath() {
  return testenv::emptyFolderAt(std::filesystem::path(fnd::Paths::configDir()) / "initsettingfile") + "/" +
         Quirel_InitSettingFile::kFileName;
}

}  // namespace

TEST(InitSettingFile, OnlyADictionaryIsAState) {
  const std::string path = initSettingPath();
  EXPECT_FALSE(Quirel_InitSettingFile::read(path));
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"garbage", "not a property list \x01"},
      {"a list", *fnd::PropertyList::write(fnd::Value(fnd::Array{fnd::Dictionary{{"Mode", 1}}}))},
      {"cut short", fnd::PropertyList::write(fnd::Value(fnd::Dictionary{{"Mode", 1}}))->substr(0, 60)},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    testenv::writeFile(path, d.bytes);
    EXPECT_FALSE(Quirel_InitSettingFile::read(path));
  }
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 1}}), path));
  EXPECT_EQ(Quirel_InitSettingFile::read(path), (fnd::Dictionary{{"Mode", 1}}));
}

TEST(InitSettingFile, UIOffFlagsAndPreviewMarks) {
  EXPECT_FALSE(Quirel_InitSettingFile::uiOffMessages(fnd::Dictionary{{"Mode", 0}}));
  const auto odd = Quirel_InitSettingFile::uiOffMessages(fnd::Dictionary{{"UIOFFMode", 7}});
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->multiPDFScanStart);
  EXPECT_FALSE(odd->autoScanConfirm);
  const auto set = Quirel_InitSettingFile::uiOffMessages(
      fnd::Dictionary{{"UIOFFMode", fnd::Dictionary{{"ShowAutoScanConfirmMessage", true}}}});
  ASSERT_TRUE(set);
  EXPECT_FALSE(set->multiPDFScanStart);
  EXPECT_TRUE(set->autoScanConfirm);

  const fnd::Dictionary marked{{"HasPreview", true}, {"HasThumPreview", true}, {"Rotation", 2}};
  const fnd::Dictionary stored{{"Mode", 1}, {"StandardMode", marked}, {"ExtendMode", marked}, {"MultiScanMode", marked}};
  EXPECT_TRUE(Quirel_InitSettingFile::hasPreview(stored));
  const fnd::Dictionary dropped = Quirel_InitSettingFile::withoutStoredPreview(stored);
  EXPECT_FALSE(Quirel_InitSettingFile::hasPreview(dropped));
  const fnd::Dictionary cleared{{"HasPreview", false}, {"HasThumPreview", false}, {"Rotation", 2}};
  EXPECT_EQ(dropped.dictionary("StandardMode"), cleared);
  EXPECT_EQ(dropped.dictionary("ExtendMode"), cleared);
  EXPECT_EQ(dropped.dictionary("MultiScanMode"), marked);  // the multi-scan mode keeps no preview
  EXPECT_EQ(dropped.integer("Mode"), 1);
}

// The window's question before a large scan, as the mode the window opens in reads it: the basic
// mode reads a missing flag as off, the advanced mode keeps its question on; a state with no mode
// is a new window's, which asks unless a request turned it off in the UI-less mode's entry.
TEST(InitSettingFile, LargeScanQuestionOfTheModeTheWindowOpensIn) {
  using D = fnd::Dictionary;
  const struct {
    const char* what;
    std::optional<D> state;
    bool asks;
  } cases[] = {
      {"no state", std::nullopt, true},
      {"no mode", D{{"StandardMode", D{{"ShowLargePicMsg", false}}}}, true},
      {"basic, on", D{{"Mode", 0}, {"StandardMode", D{{"ShowLargePicMsg", true}}}}, true},
      {"basic, off", D{{"Mode", 0}, {"StandardMode", D{{"ShowLargePicMsg", false}}}}, false},
      {"basic, flag missing", D{{"Mode", 0}, {"StandardMode", D{{"ADF", false}}}}, false},
      {"basic, no entry", D{{"Mode", 0}}, true},
      {"advanced, off", D{{"Mode", 1}, {"ExtendMode", D{{"ShowLargePicMsg", false}}}}, false},
      {"advanced, flag missing", D{{"Mode", 1}, {"ExtendMode", D{}}}, true},
      {"advanced, the basic one off", D{{"Mode", 1}, {"StandardMode", D{{"ShowLargePicMsg", false}}}}, true},
      {"multi-scan from the advanced mode", D{{"Mode", 2}, {"BeforeMode", 1}, {"ExtendMode", D{{"ShowLargePicMsg", false}}}}, false},
      {"no mode, off for requests", D{{"UIOFFMode", D{{"ShowLargePicMsg", false}}}}, false},
      {"basic, no entry, off for requests", D{{"Mode", 0}, {"UIOFFMode", D{{"ShowLargePicMsg", false}}}}, false},
      {"basic, on, off for requests",
       D{{"Mode", 0}, {"StandardMode", D{{"ShowLargePicMsg", true}}}, {"UIOFFMode", D{{"ShowLargePicMsg", false}}}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Quirel_InitSettingFile::asksBeforeLargeScan(c.state), c.asks);
    if (!c.state) continue;
    const D off = Quirel_InitSettingFile::withoutLargeScanQuestion(*c.state);
    // Turned off, it is off: in the window's entry where it has one, else in the UI-less mode's
    // (which the window then follows too); never in a mode entry made up for it.
    EXPECT_FALSE(Quirel_InitSettingFile::asksBeforeLargeScan(off));
    const char* windowEntry = c.state->integer("Mode") == 0 ? "StandardMode" : "ExtendMode";
    const bool hasEntry = c.state->contains("Mode") && c.state->contains(windowEntry);
    EXPECT_EQ(Quirel_InitSettingFile::largeScanQuestionOffOutsideWindow(off), !hasEntry);
    for (const char* entry : {"StandardMode", "ExtendMode"})
      EXPECT_EQ(off.contains(entry), c.state->contains(entry)) << entry;
  }
  // No state at all: the UI-less mode's entry alone.
  const D fresh = Quirel_InitSettingFile::withoutLargeScanQuestion(D{});
  EXPECT_EQ(fresh, (D{{"UIOFFMode", D{{"ShowLargePicMsg", false}}}}));
  EXPECT_FALSE(Quirel_InitSettingFile::asksBeforeLargeScan(fresh));
}
