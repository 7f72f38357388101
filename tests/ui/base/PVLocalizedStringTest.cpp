// Text look-ups: direct hits, the "none" remap through LocalizeInfo, the defaults of the two
// forms, the bundles chosen by language number, and our shipped tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/StringsTable.h"
#include "ui/base/PVLanguageNum.h"
#include "ui/base/PVLocalizedString.h"

namespace fs = std::filesystem;

namespace {

// A localisation bundle of the test's own. The remap list is the shipped one, which maps
// IDMAC_PREF_BTN_CHOOSE to IDMAC_CHOOSE_BTN.
const std::string& fixtureBundle() {
  // The static local runs this lambda on the first call only, so the bundle folder is written once
  // per process and the tests that call fixtureBundle share it by identifier.
  static const std::string id = [] {
    fs::path b = testenv::freshFolder("lookup") / "Lookup.bundle";
    fs::create_directories(b);
    fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"CFBundleIdentifier", "org.trivolan.test.lookup"}}),
                                 (b / "Info.plist").string());
    // In this table the key exists but its text is the literal "none", which the look-up treats as
    // no text. The remap then leads to IDMAC_CHOOSE_BTN in the same table, so the answer is
    // "Pick".
    testenv::writeFile(b / "en.lproj/UserInterface.strings",
         "\"IDS_DIRECT\" = \"Direct text\";\n\"IDMAC_PREF_BTN_CHOOSE\" = \"none\";\n"
         "\"IDMAC_CHOOSE_BTN\" = \"Pick\";\n");
    // The key is missing here rather than "none", and its remap target has text.
    testenv::writeFile(b / "en.lproj/ToolTips.strings", "\"IDMAC_CHOOSE_BTN\" = \"Pick a folder\";\n");
    // The key's own text wins over its remap entry.
    testenv::writeFile(b / "en.lproj/PictavoTrivo.strings",
         "\"IDMAC_PREF_BTN_CHOOSE\" = \"Own text\";\n\"IDMAC_CHOOSE_BTN\" = \"Pick\";\n");
    // Neither the key nor its remap target.
    testenv::writeFile(b / "en.lproj/Message.strings", "\"IDS_OTHER\" = \"Other\";\n");
    // EXPECT rather than ASSERT, because the lambda returns a string and a fatal assertion may
    // only return from a void function. The identifier is therefore handed out even when the
    // bundle could not be opened.
    EXPECT_NE(fnd::Bundle::atPath(b.string()), nullptr);
    return std::string("org.trivolan.test.lookup");
  }();
  return id;
}

// Answers the language question with a fixed number while the object exists. The tests make one
// per case, so they rely on the token ending the registration with the object; an earlier number's
// observer would otherwise still write into later carriers.
struct LanguageAnswer {
  explicit LanguageAnswer(int num)
      : token(fnd::NotificationCenter::defaultCenter().observe(
            "UILanguageNumPost", nullptr, [num](const fnd::Notification& n) {
              // fromNotification gives null when the notification holds no genuine carrier, so the
              // pointer is tested before the number is written.
              if (auto* c = Quirel_PVLanguageNum::fromNotification(n)) c->setLanguageNum(num);
            })) {}
  fnd::NotificationCenter::Token token;
};

}  // namespace

// The two-argument form tries the key, then at most one remap target in the same table, and
// answers the string "none" when both fail. A table that does not exist ends the same way as a
// missing key.
TEST(PVLocalizedString, TwoArgumentLookUpChain) {
  const Quirel_PVLocalizedString ls(fixtureBundle());
  EXPECT_EQ(ls.bundleStr(), "org.trivolan.test.lookup");
  struct Case {
    const char* key;
    const char* table;
    const char* expected;
  } cases[] = {
      {"IDS_DIRECT", "UserInterface", "Direct text"},        // found directly
      {"IDMAC_PREF_BTN_CHOOSE", "UserInterface", "Pick"},    // text "none": remapped
      {"IDMAC_PREF_BTN_CHOOSE", "ToolTips", "Pick a folder"},  // missing: remapped
      {"IDMAC_PREF_BTN_CHOOSE", "PictavoTrivo", "Own text"},   // own text, remap not consulted
      {"IDMAC_PREF_BTN_CHOOSE", "Message", "none"},          // remap target missing too: no third try
      {"IDS_MISSING", "UserInterface", "none"},              // no text, no remap entry
      {"IDS_DIRECT", "NoSuchTable", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + c.table);
    EXPECT_EQ(ls.ls_localizedStringForKey(c.key, c.table), c.expected);
  }
}

// Here the second argument replaces "none" as the answer on failure. When it is empty, the key
// looked up last is returned: IDS_MISSING comes back as itself, but IDMAC_PREF_BTN_CHOOSE in
// "Message" comes back as IDMAC_CHOOSE_BTN, since the remapped look-up was the one that failed.
TEST(PVLocalizedString, ThreeArgumentLookUpAnswersTheKeyOrTheValueOnFailure) {
  const Quirel_PVLocalizedString ls(fixtureBundle());
  struct Case {
    const char* key;
    const char* value;
    const char* table;
    const char* expected;
  } cases[] = {
      {"IDS_DIRECT", "Fallback", "UserInterface", "Direct text"},
      {"IDS_MISSING", "Fallback", "UserInterface", "Fallback"},
      {"IDS_MISSING", "", "UserInterface", "IDS_MISSING"},
      {"IDMAC_PREF_BTN_CHOOSE", "Fallback", "ToolTips", "Pick a folder"},
      {"IDMAC_PREF_BTN_CHOOSE", "", "ToolTips", "Pick a folder"},
      {"IDMAC_PREF_BTN_CHOOSE", "Fallback", "Message", "Fallback"},
      {"IDMAC_PREF_BTN_CHOOSE", "", "Message", "IDMAC_CHOOSE_BTN"},  // the second answer as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / '" + c.value + "' in " + c.table);
    EXPECT_EQ(ls.ls_localizedStringForKey(c.key, c.value, c.table), c.expected);
  }
}

// Without a bundle the answer is nullopt, not "none", the key or the fallback value, so a caller
// can tell a missing bundle from a missing text.
TEST(PVLocalizedString, NoBundleAnswersNothing) {
  for (const char* id : {"", "org.trivolan.test.unknown"}) {
    // The braces matter: with parentheses this line would declare a function taking a string_view
    // named id instead of creating an object.
    const Quirel_PVLocalizedString ls{std::string_view(id)};
    EXPECT_EQ(ls.bundleStr(), std::nullopt);
    EXPECT_EQ(ls.ls_localizedStringForKey("IDS_DIRECT", "UserInterface"), std::nullopt);
    EXPECT_EQ(ls.ls_localizedStringForKey("IDS_DIRECT", "x", "UserInterface"), std::nullopt);
  }
}

TEST(PVLocalizedString, LanguageNumberChoosesTheLocalisationBundle) {
  {
    const Quirel_PVLocalizedString unanswered;
    EXPECT_EQ(unanswered.languageNum(), 0);
    EXPECT_EQ(unanswered.bundleStr(), std::nullopt);
  }
  struct Case {
    int num;
    // nullopt marks a number that has no bundle. The number 5 is still kept as languageNum, but
    // bundleStr and the look-ups then answer nothing.
    std::optional<std::string> bundle;
  } cases[] = {{7, "org.trivolan.PV7LocalizedString"}, {4, "org.trivolan.PV4LocalizedString"}, {5, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    // The observer is registered before ls is built, because the default constructor is given no
    // number and depends on the posted question being answered.
    LanguageAnswer answer(c.num);
    const Quirel_PVLocalizedString ls;
    EXPECT_EQ(ls.languageNum(), c.num);
    EXPECT_EQ(ls.bundleStr(), c.bundle);
    if (c.bundle) {
      EXPECT_EQ(ls.ls_localizedStringForKey("PVTO_PVTO_TITLE", "PictavoTrivo"), "Trivolan");
      // No remap list in this form: a "none" stays "none".
      EXPECT_EQ(ls.ls_localizedStringForKey("IDMAC_PREF_BTN_CHOOSE", "UserInterface"), "none");
    } else {
      EXPECT_EQ(ls.ls_localizedStringForKey("PVTO_PVTO_TITLE", "PictavoTrivo"), std::nullopt);
    }
  }
}

TEST(PVLocalizedString, ShippedTablesParseAndServeTheProgramsBundle) {
  const std::string resources = fnd::Paths::resourceDir();
  for (const char* folder : {"", "/PV7LocalizedString", "/PV4LocalizedString"}) {
    // The empty suffix already walks the whole resource folder, including the two bundles below
    // it. Naming them as well makes the test fail if either is missing, since this iterator throws
    // for a folder that does not exist.
    for (const auto& entry : fs::recursive_directory_iterator(resources + folder)) {
      if (entry.path().extension() != ".strings") continue;
      SCOPED_TRACE(entry.path().string());
      fnd::StringsTable::Result r = fnd::StringsTable::readFile(entry.path().string());
      EXPECT_TRUE(r.ok()) << r.error;
    }
  }
  fnd::PropertyList::Result remap = fnd::PropertyList::readFile(resources + "/LocalizeInfo.plist");
  // Fatal, because the loop below dereferences remap.value. Each entry must be a string, as it
  // serves as the key of the second look-up.
  ASSERT_TRUE(remap.ok()) << remap.error;
  for (const auto& [key, value] : remap.value->toDictionary()) EXPECT_TRUE(value.isString()) << key;

  const std::string id = fnd::Bundle::main().identifier();
  // An empty identifier finds no bundle, which would turn both look-ups below into nullopt, so the
  // test stops here instead.
  ASSERT_FALSE(id.empty());
  const Quirel_PVLocalizedString ls(id);
  EXPECT_EQ(ls.ls_localizedStringForKey("IDS_PATH_TITLE", "UserInterface"), "Choose a Folder");
  EXPECT_EQ(ls.ls_localizedStringForKey("IDMAC_PREF_BTN_CHOOSE", "UserInterface"), "Choose");
}
