/*
 * Checks that installed ICC profiles are listed and filtered correctly, that default entries are
 * marked, and that stored preference names and paths are reconciled with those lists. Each test
 * writes small profiles into its own folder, asks the manager for input or output lists, and
 * passes these with a preference record to the check functions. The search path and display
 * profile path are static state of InstalledProfiles, so the fixture sets them before each test
 * and clears them afterwards. Profiles must be written before the list that should contain them is
 * requested.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>

#include "TestEnvironment.h"
#include "imageio/InstalledProfiles.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ProfileManager.h"

namespace {

using imageio::InstalledProfiles;

// A profile file made with Little CMS: RGB (sRGB primaries) or CMYK, of a class and version.
std::string writeProfile(const std::filesystem::path& path, cmsProfileClassSignature cls, double version,
                         const char* description, bool cmyk = false) {
  cmsHPROFILE h;
  if (cmyk) {
    // The CMYK variant is a Lab profile whose header is relabelled as CMYK. It carries no CMYK
    // conversion tables, so it serves for filtering by header and not for converting colours.
    h = cmsCreateLab4Profile(nullptr);
    cmsSetColorSpace(h, cmsSigCmykData);
  } else {
    h = cmsCreate_sRGBProfile();
  }
  cmsSetDeviceClass(h, cls);
  // The version has to be set before the description is written: Little CMS picks the tag's
  // storage type from the profile version, and version 2 and version 4 store descriptions
  // differently.
  cmsSetProfileVersion(h, version);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", description);
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  // cmsWriteTag keeps its own copy of the text, so the caller still owns mlu and frees it here.
  cmsMLUfree(mlu);
  cmsSaveProfileToFile(h, path.c_str());
  cmsCloseProfile(h);
  return path.string();
}

// Keeps the order of the list, so comparisons check order as well as content. An entry with no
// name becomes "?", which sets it apart from an entry whose name is empty.
std::vector<std::string> names(const Quirel_ProfileManager::Profiles& list) {
  std::vector<std::string> out;
  for (const auto& p : list) out.push_back(p.getProfileName().value_or("?"));
  return out;
}

// Gives each test an isolated set of installed profiles, so results do not depend on the profiles
// of the machine running it.
class ProfileManager : public testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the running test's name, which keeps the files of different tests apart.
    folder_ = testenv::freshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    InstalledProfiles::setSearchPath({folder_.string()});
    InstalledProfiles::setDisplayProfilePath("");
  }
  void TearDown() override {
    InstalledProfiles::setSearchPath({});
    InstalledProfiles::setDisplayProfilePath("");
  }
  // Returns the full path as a string, in the form the tests compare with getFilePath and the
  // stored preference paths.
  std::string add(const char* file, cmsProfileClassSignature cls, double version, const char* description,
                  bool cmyk = false) {
    return writeProfile(folder_ / file, cls, version, description, cmyk);
  }

  std::filesystem::path folder_;
  // Constructed before SetUp runs, so the tests rely on the manager reading the search path when a
  // list is requested, not when it is created.
  Quirel_ProfileManager manager_;
};

}  // namespace

// Six files, three survivors: the version 4 scanner, the CMYK press and the profile with an empty
// description are dropped. Display and output classes share the output list, while input class
// profiles go to the input list.
TEST_F(ProfileManager, ListsOnlyVersion2RGBProfilesOfTheirClass) {
  add("a-scanner4.icc", cmsSigInputClass, 4.3, "Scanner v4");
  add("b-press.icc", cmsSigOutputClass, 2.1, "Press CMYK", true);
  const std::string screen = add("c-screen.icc", cmsSigDisplayClass, 2.1, "Screen");
  add("d-scanner2.icc", cmsSigInputClass, 2.1, "Scanner v2");
  // Version 2.4 still counts as version 2, so the filter goes by the major number.
  add("e-printer.icc", cmsSigOutputClass, 2.4, "Photo printer");
  add("f-nameless.icc", cmsSigDisplayClass, 2.1, "");

  // With no driver paths given, none of the input entries can be a default.
  const auto inputs = manager_.getInputProfileList({});
  EXPECT_EQ(names(inputs), (std::vector<std::string>{"Scanner v2"}));
  EXPECT_TRUE(inputs[0].isInputProfile());
  EXPECT_FALSE(inputs[0].isDefault());

  const auto outputs = manager_.getOutputProfileList();
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(names(outputs), (std::vector<std::string>{"Screen", "Photo printer"}));
  EXPECT_FALSE(outputs[0].isInputProfile());
  EXPECT_EQ(outputs[0].getFilePath(), screen);
  // No display profile known: the last entry is the default.
  EXPECT_FALSE(outputs[0].isDefault());
  EXPECT_TRUE(outputs[1].isDefault());
}

TEST_F(ProfileManager, TheLaterOfTwoEqualDisplayEntriesIsTheDefault) {
  const std::string screen = add("screen.icc", cmsSigDisplayClass, 2.1, "Screen");
  // The file name sorts after screen.icc, so the last entry is not the display's profile. That
  // separates a match on the display path from the fallback to the last entry.
  add("zz-other.icc", cmsSigDisplayClass, 2.1, "Other");
  // The same folder twice lists the display's profile twice, with the same name and path.
  InstalledProfiles::setSearchPath({folder_.string(), folder_.string()});
  InstalledProfiles::setDisplayProfilePath(screen);
  const auto display = manager_.getDefaultOutputProfile();
  ASSERT_TRUE(display);
  EXPECT_EQ(display->getProfileName(), "Screen");

  const auto outputs = manager_.getOutputProfileList();
  ASSERT_EQ(names(outputs), (std::vector<std::string>{"Screen", "Other", "Screen", "Other"}));
  EXPECT_FALSE(outputs[0].isDefault());
  // The list is Screen, Other, Screen, Other: entries 0 and 2 both match the display path, and the
  // later one, 2, takes the mark.
  EXPECT_TRUE(outputs[2].isDefault());
  EXPECT_FALSE(outputs[3].isDefault());

  // A display profile that is not installed marks nothing.
  const auto elsewhere = testenv::freshFolder("elsewhere") / "display.icc";
  // The outside profile shares the name "Screen" with an installed one, so a match by name alone
  // would fail here. With a display path set, the fallback to the last entry does not apply
  // either.
  InstalledProfiles::setDisplayProfilePath(writeProfile(elsewhere, cmsSigDisplayClass, 2.1, "Screen"));
  for (const auto& p : manager_.getOutputProfileList()) EXPECT_FALSE(p.isDefault());
}

TEST_F(ProfileManager, DefaultSourceProfilesComeFromTheDriversPaths) {
  add("installed.icc", cmsSigInputClass, 2.1, "Installed scanner");
  const auto own = testenv::freshFolder("driver");
  const std::string reflective = writeProfile(own / "r.icc", cmsSigInputClass, 2.1, "Driver reflective");
  const std::string positive = writeProfile(own / "p.icc", cmsSigInputClass, 2.1, "Driver positive");
  // A path's position in this list becomes the source type: r.icc is 0, the missing file 1 and
  // p.icc 2. The missing file adds no entry, yet the positive profile keeps number 2 instead of
  // moving up to 1.
  const auto inputs = manager_.getInputProfileList({reflective, (own / "missing.icc").string(), positive});
  ASSERT_EQ(names(inputs), (std::vector<std::string>{"Installed scanner", "Driver reflective", "Driver positive"}));
  EXPECT_TRUE(inputs[1].isDefault());
  EXPECT_EQ(inputs[1].getSourceType(), 0);
  EXPECT_TRUE(inputs[2].isDefault());
  EXPECT_EQ(inputs[2].getSourceType(), 2);
  // An installed profile that did not come from the driver's paths belongs to no source, shown as
  // -1.
  EXPECT_EQ(inputs[0].getSourceType(), -1);

  // A fresh record takes the defaults per source; the negative source has none and stays empty.
  Quirel_PreferenceInfo prefs;
  manager_.checkAndSetInputProfilesData(inputs, prefs);
  EXPECT_EQ(prefs.getInputPf_Name(0), "Driver reflective");
  EXPECT_EQ(prefs.getInputPf_FilePath(0), reflective);
  EXPECT_EQ(prefs.getInputPf_Name(1), "");
  EXPECT_EQ(prefs.getInputPf_Name(2), "Driver positive");
  // A stored name that is installed keeps its name and takes the current path.
  prefs.setInputPf_Name(1, "Installed scanner");
  prefs.setInputPf_FilePath(1, "/old/place.icc");
  manager_.checkAndSetInputProfilesData(inputs, prefs);
  EXPECT_EQ(prefs.getInputPf_FilePath(1), (folder_ / "installed.icc").string());
}

// Covers the four outcomes for a stored output choice: not installed, not yet made, installed
// under another path, and nothing installed to compare with.
TEST_F(ProfileManager, StoredTargetChoiceIsCheckedAgainstTheInstalledProfiles) {
  const std::string screen = add("screen.icc", cmsSigDisplayClass, 2.1, "Screen");
  const std::string printer = add("printer.icc", cmsSigOutputClass, 2.1, "Printer");
  InstalledProfiles::setDisplayProfilePath(screen);
  const auto outputs = manager_.getOutputProfileList();

  Quirel_PreferenceInfo gone;
  gone.setOutputPf_Name("Uninstalled monitor");
  gone.setOutputPf_FilePath("/gone.icc");
  manager_.checkAndSetOutputProfilesData(outputs, gone);
  // A choice the user made is never swapped for another profile: a scan says it cannot match.
  EXPECT_EQ(gone.getOutputPf_Name(), "Uninstalled monitor");
  EXPECT_EQ(gone.getOutputPf_FilePath(), "/gone.icc");
  // No choice yet: the display's profile.
  Quirel_PreferenceInfo fresh;
  // Emptied explicitly, so the case does not depend on the name a new record starts with.
  fresh.setOutputPf_Name("");
  manager_.checkAndSetOutputProfilesData(outputs, fresh);
  EXPECT_EQ(fresh.getOutputPf_Name(), "Screen");
  EXPECT_EQ(fresh.getOutputPf_FilePath(), screen);

  Quirel_PreferenceInfo kept;
  kept.setOutputPf_Name("Printer");
  kept.setOutputPf_FilePath("/moved.icc");
  manager_.checkAndSetOutputProfilesData(outputs, kept);
  EXPECT_EQ(kept.getOutputPf_Name(), "Printer");
  // The name is the key and the path follows it: the stale /moved.icc is replaced by the path of
  // the installed entry.
  EXPECT_EQ(kept.getOutputPf_FilePath(), printer);

  // Nothing installed: the record keeps what it had.
  Quirel_PreferenceInfo alone;
  alone.setOutputPf_Name("Mine");
  manager_.checkAndSetOutputProfilesData({}, alone);
  EXPECT_EQ(alone.getOutputPf_Name(), "Mine");
}

// A stored name matches an entry as the user reads them: a description that ends in a space
// is the same name typed without it, and the choice takes the entry's own spelling.
TEST_F(ProfileManager, NamesMatchAsTheUserSeesThem) {
  const std::string wide = add("wide.icc", cmsSigDisplayClass, 2.1, "Wide Gamut ");
  const std::string screen = add("screen.icc", cmsSigDisplayClass, 2.1, "Screen");
  // Makes "Screen" the default, so a failed name match would show up as the wrong path below.
  InstalledProfiles::setDisplayProfilePath(screen);
  const auto outputs = manager_.getOutputProfileList();
  for (const char* typed : {"Wide Gamut", "Wide Gamut ", " Wide Gamut"}) {
    SCOPED_TRACE(std::string("typed \"") + typed + "\"");
    Quirel_PreferenceInfo prefs;
    prefs.setOutputPf_Name(typed);
    manager_.checkAndSetOutputProfilesData(outputs, prefs);
    EXPECT_EQ(prefs.getOutputPf_FilePath(), wide) << "not the display's";
    EXPECT_EQ(prefs.getOutputPf_Name(), "Wide Gamut ");
  }
  // Only outer spaces are forgiven: a mere prefix is a different name, and a missing name does not
  // equal an empty one.
  EXPECT_FALSE(Quirel_ProfileManager::isSameName(std::string("Wide"), "Wide Gamut"));
  EXPECT_FALSE(Quirel_ProfileManager::isSameName(std::nullopt, ""));
}

TEST_F(ProfileManager, ListsAreBuiltOnce) {
  add("scanner.icc", cmsSigInputClass, 2.1, "Scanner");
  add("screen.icc", cmsSigDisplayClass, 2.1, "Screen");
  Quirel_ProfileCMList lists;
  // The holder starts without lists; the first checkAndSetProfilesData call fills both.
  EXPECT_FALSE(lists.getInputProfileList());
  Quirel_PreferenceInfo prefs;
  manager_.checkAndSetProfilesData(lists, prefs);
  ASSERT_TRUE(lists.getInputProfileList());
  ASSERT_TRUE(lists.getOutputProfileList());
  EXPECT_EQ(names(*lists.getInputProfileList()), (std::vector<std::string>{"Scanner"}));
  EXPECT_EQ(prefs.getOutputPf_Name(), "Screen");

  // Installed later: the lists of this window do not change.
  add("screen2.icc", cmsSigDisplayClass, 2.1, "Second screen");
  // Same holder, so the lists from the first call are reused although the folder now has a second
  // display profile.
  manager_.checkAndSetProfilesData(lists, prefs);
  EXPECT_EQ(names(*lists.getOutputProfileList()), (std::vector<std::string>{"Screen"}));
  EXPECT_EQ(prefs.getOutputPf_Name(), "Screen");
}

TEST(ProfileCM, EqualityAndIterationData) {
  const Quirel_ProfileCM a(false, "A", "/a.icc");
  const Quirel_ProfileCM sameA(true, "A", "/a.icc");
  const Quirel_ProfileCM otherPath(false, "A", "/b.icc");
  const Quirel_ProfileCM unnamed(false, std::nullopt, std::nullopt);
  EXPECT_TRUE(Quirel_ProfileManager::isEqualProfile(nullptr, nullptr));
  EXPECT_FALSE(Quirel_ProfileManager::isEqualProfile(&a, nullptr));
  // The two differ only in the input flag, which equality ignores; name and path decide.
  EXPECT_TRUE(Quirel_ProfileManager::isEqualProfile(&a, &sameA));
  EXPECT_FALSE(Quirel_ProfileManager::isEqualProfile(&a, &otherPath));
  EXPECT_TRUE(Quirel_ProfileManager::isEqualProfile(&unnamed, &unnamed));

  const Quirel_ProfileCM fresh;
  EXPECT_TRUE(fresh.isInputProfile());
  EXPECT_FALSE(fresh.getProfileName());
  EXPECT_EQ(fresh.getSourceType(), -1);

  // A description without a URL is not enough to make an entry.
  EXPECT_FALSE(Quirel_ProfileManager::makeProfileCMFromIterateData(
      fnd::Dictionary{{imageio::kColorSyncProfileDescription, "X"}}, true));
  const auto made = Quirel_ProfileManager::makeProfileCMFromIterateData(
      fnd::Dictionary{{imageio::kColorSyncProfileDescription, "X"}, {imageio::kColorSyncProfileURL, "/x.icc"}}, false);
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->isInputProfile());
  EXPECT_EQ(made->getFilePath(), "/x.icc");
  // Iteration data without a usable header adds nothing and lets the iteration go on.
  Quirel_ProfileManager::Profiles list;
  EXPECT_TRUE(InputProfileIterateProc(fnd::Dictionary{{imageio::kColorSyncProfileDescription, "X"}}, &list));
  EXPECT_TRUE(list.empty());
}
