// The preferences' tabs as tables: which groups exist for which scanner, how they are filled
// and enabled, and what each handler writes into the working copy.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "SettingsTestSupport.h"
#include "foundation/FileManager.h"
#include "foundation/StringFormat.h"
#include "kit/Button.h"
#include "kit/OpenPanel.h"
#include "ui/base/MessageText.h"
#include "ui/model/ProfileCM.h"

using namespace settings_test;

namespace {

// Builds a scanner from the given flags and opens the preferences on it. The opening is taken by
// value, so a caller can use the same one for several dialogs. Its scanner is replaced every time,
// so a test that needs its own scanner object, for instance one carrying a request from the
// application, has to call openPrefs itself.
std::unique_ptr<Quirel_PrefsDialog> tabsDialog(fnd::Dictionary flags, Opening o = {}) {
  o.scanner = scanner(bareFlags(flags));
  return openPrefs(o);
}

// Goes through a click on the cell instead of setting the selection, so the group's handler runs
// and the working copy can be checked afterwards. The cells lie in one column, so the row is the
// item index.
void pickRadio(Quirel_CTRLS_PREFRadioButton& radio, int row) { radio.getRadioBT()->performClickOnCell(row, 0); }

}  // namespace

TEST(PrefsPreviewTab, FourCasesOfTheThumbnailAndPreviewGroups) {
  BundleAnswer bundle;
  // Neither film unit nor platen thumbnails: start and crop only.
  auto plain = tabsDialog({});
  EXPECT_TRUE(plain->mStartPrevView && plain->mCropPrevView);
  EXPECT_FALSE(plain->mThumbSizeView);

  // Feeder on a scanner before 16.00: the stored choices, greyed, without tips; 16.00 keeps them.
  Opening adf;
  // The stored choices 2 and 1 are not the first rows, so a greyed group that merely fell back to
  // row 0 would fail the checks below.
  adf.adf = true;
  adf.prefs.setPrevStart(2);
  adf.prefs.setCropAfterPrev(1);
  auto old = tabsDialog({{"FAU", true}}, adf);
  EXPECT_EQ(old->mPrevRadio->selectedItemIndex(), 2);
  EXPECT_EQ(old->mCropRadio->selectedItemIndex(), 1);
  EXPECT_FALSE(old->mPrevRadio->getRadioBT()->isEnabled());
  EXPECT_FALSE(old->mCropRadio->getRadioBT()->isEnabled());
  EXPECT_EQ(old->mPrevRadio->getRadioBT()->toolTipForCell(0, 0), "");
  // The same opening serves again with only the version flag added, so the enabled state and the
  // tip can be put down to that flag alone.
  auto v16 = tabsDialog({{"FAU", true}, {"Ver1600Later", true}}, adf);
  EXPECT_TRUE(v16->mPrevRadio->getRadioBT()->isEnabled());
  EXPECT_NE(v16->mPrevRadio->getRadioBT()->toolTipForCell(0, 0), "");

  // Platen thumbnails: film shown writes the film size, documents the platen size.
  for (bool film : {true, false}) {
    Opening o;
    o.film = film;
    // Both sizes start at 1 and row 2 is picked, so the one that changed shows which was written.
    // With film shown the film size becomes 2 and the platen size stays 1; with documents it is
    // the other way round.
    o.prefs.setFilmThumbnailSize(1);
    o.prefs.setPlatenThumbnailSize(1);
    auto d = tabsDialog({{"PlatenThumbnail", true}, {"FAU", true}}, o);
    pickRadio(*d->mThumbRadio, 2);
    EXPECT_EQ(d->getData()->getFilmThumbnailSize(), film ? 2 : 1) << film;
    EXPECT_EQ(d->getData()->getPlatenThumbnailSize(), film ? 1 : 2) << film;
    // Whichever size was written, the record's dictionary has to carry the common ThumbnailSize
    // key as well.
    EXPECT_EQ(d->getData()->getDictionary().contains("ThumbnailSize"), true);
  }

  // No platen thumbnails, a film unit, documents shown: visible, disabled, the film size.
  Opening docs;
  // The two stored sizes differ on purpose: row 0 can only come from the film size, while the
  // platen size would have selected row 2.
  docs.prefs.setFilmThumbnailSize(0);
  docs.prefs.setPlatenThumbnailSize(2);
  auto fau = tabsDialog({{"FAU", true}}, docs);
  // Stops the test here if the group was not built, because the next lines dereference it.
  ASSERT_TRUE(fau->mThumbRadio);
  EXPECT_FALSE(fau->mThumbRadio->getRadioBT()->isEnabled());
  EXPECT_EQ(fau->mThumbRadio->selectedItemIndex(), 0);
}

TEST(PrefsScanTab, GroupsFollowTheScannerFlags) {
  BundleAnswer bundle;
  // One scanner and the four optional groups expected for it. A group that does not apply is
  // expected to be a null pointer, not a hidden view, so code using these members must test them
  // first.
  struct Row {
    fnd::Dictionary flags;
    bool uiless, advanced, speed, order;
  };
  // Several groups need a combination of flags, and the rows step through the partial ones.
  // ColorDocument counts only together with CIS, high speed needs Ver1300Later beside the feeder
  // flags, and order rejection needs TwoSidedADF on top of that. Either BitEnabled or
  // EnableLargeScan is enough for the advanced group.
  const std::vector<Row> rows = {
      {{}, false, false, false, false},
      {{{"FAU", true}}, true, false, false, false},
      {{{"ColorDocument", true}, {"CIS", true}}, true, false, false, false},
      {{{"ColorDocument", true}}, false, false, false, false},
      {{{"BitEnabled", true}}, false, true, false, false},
      {{{"EnableLargeScan", true}}, false, true, false, false},
      {{{"ADF", true}, {"ADFSetting_HighSpeed", true}}, false, false, false, false},
      {{{"Ver1300Later", true}, {"ADF", true}, {"ADFSetting_HighSpeed", true}}, false, false, true, false},
      {{{"Ver1300Later", true}, {"ADF", true}, {"ADFSetting_OrderRejection", true}}, false, false, false, false},
      {{{"Ver1300Later", true}, {"ADF", true}, {"TwoSidedADF", true}, {"ADFSetting_OrderRejection", true}},
       false, false, false, true},
  };
  for (const Row& r : rows) {
    auto d = tabsDialog(r.flags);
    const std::string trace = fnd::Value(r.flags).toString();
    // The distance from the start of the vector is the row's index, printed on failure. It works
    // only because r is a reference into rows; a copy would have an unrelated address.
    EXPECT_EQ(bool(d->mUILessView), r.uiless) << &r - rows.data();
    EXPECT_EQ(bool(d->mAdvancedView), r.advanced) << &r - rows.data();
    EXPECT_EQ(bool(d->mADFHighSpeedView), r.speed) << &r - rows.data();
    EXPECT_EQ(bool(d->mADFOrderRejectView), r.order) << &r - rows.data();
    EXPECT_TRUE(d->mAutoExitView) << "the end of scan is always there";
  }
  // With nothing else, the end-of-scan group is the top one: its separator is hidden.
  auto only = tabsDialog({});
  // The separators are read after the layout pass, which is run by hand here because this test
  // never shows a tab.
  only->setAllControlPoint();
  EXPECT_TRUE(only->mAutoExitSep->isHidden());
  // With the film unit the UI-less group takes the top place, so its separator is the hidden one
  // and the end-of-scan group below it shows its own.
  auto two = tabsDialog({{"FAU", true}});
  two->setAllControlPoint();
  EXPECT_TRUE(two->mUILessSep->isHidden());
  EXPECT_FALSE(two->mAutoExitSep->isHidden());
}

// The large-scan box's tip gives the scanner's limits as they are: pixels, and the data size in
// the gigabytes the scan's check counts.
TEST(PrefsScanTab, LargeScanTipGivesTheLimits) {
  BundleAnswer bundle;
  auto flags = bareFlags({{"EnableLargeScan", true}});
  // The limits sit two dictionaries deep, under MaxScanSize and then LargeScanSize. The width and
  // height go into the tip as whole numbers, and the data size 4.0 appears with one decimal as 4.0
  // GB.
  flags.set("MaxScanSize", fnd::Dictionary{{"LargeScanSize", fnd::Dictionary{{"DataSize", 4.0}, {"Width", 40800},
                                                                                {"Height", 56160}}}});
  Opening o;
  o.scanner = scanner(flags);
  auto d = openPrefs(o);
  showTab(*d, Quirel_CTRLS_PREFTabView::kScan);
  EXPECT_EQ(d->mEnableLargeScanCbx->getCheckBox()->toolTip(), "Scans up to 40800 x 56160 pixels (4.0 GB).");
}

TEST(PrefsScanTab, LargeScanFromTheApplicationAndItsWarning) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  // The application's request beats the stored setting: 1 forces the box off and 2 forces it on,
  // both greyed, while 0 leaves the stored value in charge and the box usable. In the two forced
  // rows the stored value is the opposite of the expected one, so ignoring the request would show.
  struct Row {
    int fromApplication;
    bool stored, checked, enabled;
  };
  for (const Row& r : std::vector<Row>{{1, true, false, false}, {2, false, true, false}, {0, true, true, true},
                                       {0, false, false, true}}) {
    auto info = scanner(bareFlags({{"EnableLargeScan", true}}));
    fnd::Dictionary request{{"LargeImageScan", r.fromApplication}};
    info->setTWAINRequest(&request);
    Opening o;
    o.scanner = info;
    o.prefs.setEnableLargeScan(r.stored);
    auto d = openPrefs(o);
    EXPECT_EQ(d->mEnableLargeScanCbx->isChecked(), r.checked) << r.fromApplication;
    EXPECT_EQ(d->mEnableLargeScanCbx->isEnabled(), r.enabled) << r.fromApplication;
  }
  // 1631 each time the box is switched on, never when switched off.
  auto d = tabsDialog({{"EnableLargeScan", true}});
  showTab(*d, Quirel_CTRLS_PREFTabView::kScan);
  // The box starts off, so four clicks go on, off, on, off. That gives two messages and leaves the
  // setting false; the fifth click switches it on again and brings the third message.
  for (int i = 0; i < 4; ++i) d->mEnableLargeScanCbx->getCheckBox()->performClick();
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"message:1631,0,0,0", "message:1631,0,0,0"}));
  EXPECT_FALSE(d->getData()->getEnableLargeScan());
  d->mEnableLargeScanCbx->getCheckBox()->performClick();
  EXPECT_TRUE(d->getData()->getEnableLargeScan());
  EXPECT_EQ(messages.shown.size(), 3u);
  // With LargeScanWarning set to false the click is silent, so the count stays at the three
  // messages of the dialog before.
  auto quiet = tabsDialog({{"EnableLargeScan", true}, {"LargeScanWarning", false}});
  showTab(*quiet, Quirel_CTRLS_PREFTabView::kScan);
  quiet->mEnableLargeScanCbx->getCheckBox()->performClick();
  EXPECT_EQ(messages.shown.size(), 3u);
}

TEST(PrefsScanTab, EndOfScanItemsStandForAutoExitBothWays) {
  BundleAnswer bundle;
  // Outside the launcher: three items for 1, 0 and 2.
  for (int stored : {0, 1, 2}) {
    // The item order is not the stored order: item 0 stands for 1, item 1 for 0 and item 2 for 2.
    // Code that used the row as the value would swap the first two.
    Opening o;
    o.prefs.setAutoExit(stored);
    auto d = tabsDialog({{"CloseSelect", true}}, o);
    ASSERT_EQ(d->mAutoExitRadio->getRadioBT()->numberOfRows(), 3);
    const int expectedItem = stored == 1 ? 0 : stored == 0 ? 1 : 2;
    EXPECT_EQ(d->mAutoExitRadio->selectedItemIndex(), expectedItem) << stored;
  }
  auto d = tabsDialog({{"CloseSelect", true}});
  showTab(*d, Quirel_CTRLS_PREFTabView::kScan);
  // The way back through the handler. After the first pick each one moves the selection to another
  // row, so each has a change to write.
  for (auto [item, value] : {std::pair{2, 2}, std::pair{1, 0}, std::pair{0, 1}}) {
    pickRadio(*d->mAutoExitRadio, item);
    EXPECT_EQ(d->getData()->getAutoExit(), value) << item;
  }
  // Under the launcher two items; a PDF from the application greys them.
  auto info = scanner(bareFlags({{"CloseSelect", true}, {"TrivoVer100Later", true}}));
  fnd::Dictionary request{{"MultiPagePDFScan", 1}};
  info->setTWAINRequest(&request);
  Opening o;
  o.scanner = info;
  auto launcher = openPrefs(o);
  EXPECT_EQ(launcher->mAutoExitRadio->getRadioBT()->numberOfRows(), 2);
  EXPECT_FALSE(launcher->mAutoExitRadio->getRadioBT()->isEnabled());
  // Without the choice: one check box for 1 or 0.
  auto box = tabsDialog({});
  // Without CloseSelect the radio group gives way to a check box, which can express only 1 and 0.
  // The first click yields 1, so the box starts unchecked.
  ASSERT_TRUE(box->mAutoExitCbx);
  showTab(*box, Quirel_CTRLS_PREFTabView::kScan);
  box->mAutoExitCbx->getCheckBox()->performClick();
  EXPECT_EQ(box->getData()->getAutoExit(), 1);
  box->mAutoExitCbx->getCheckBox()->performClick();
  EXPECT_EQ(box->getData()->getAutoExit(), 0);
}

TEST(PrefsSaveTab, NamesAreCheckedCutAndKept) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  const std::string pair = "\xF0\x9F\x93\xB7";  // one character, two UTF-16 units
  // What is typed, whether the handler accepts it, the name left in both the record and the field,
  // and the message expected, with an empty string for none.
  struct Row {
    std::string typed;
    bool accepted;
    std::string stored;
    std::string message;
  };
  const std::string s64(64, 'a');
  const std::string s70(70, 'b');
  // The limit is 64 UTF-16 units, and a surrogate pair is never split. After 63 letters the pair
  // would end at unit 65, so it is dropped whole and 63 letters remain. After 62 letters it ends
  // exactly at 64, so it stays and only the two trailing letters go. An empty name or one with a
  // leading dot is not cut but replaced by the previous name.
  const std::vector<Row> rows = {
      {"", false, "scan", "message:10011,0,0,0"},
      {".x", false, "scan", "message:10005,0,0,0"},
      {"a.x", true, "a.x", ""},
      {s64, true, s64, ""},
      {s70, false, std::string(64, 'b'), "message:10012,0,0,0"},
      {std::string(63, 'c') + pair + "dd", false, std::string(63, 'c'), "message:10012,0,0,0"},
      {std::string(62, 'c') + pair + "dd", false, std::string(62, 'c') + pair, "message:10012,0,0,0"},
  };
  for (const Row& r : rows) {
    Opening o;
    o.prefs.setSaveName(std::string("scan"));
    auto d = tabsDialog(launcherFlags(), o);
    // Anything shown while the dialog opened is dropped, so the comparison below sees only what
    // FileNameChange reports.
    messages.shown.clear();
    d->mFilenameTextF->setStringValue(r.typed);
    EXPECT_EQ(d->FileNameChange(), r.accepted) << r.typed;
    EXPECT_EQ(d->getData()->getSaveName(), r.stored) << r.typed;
    EXPECT_EQ(d->mFilenameTextF->getStringValue(), r.stored) << r.typed;
    EXPECT_EQ(messages.shown, r.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.message});
    // A name that was cut is already stored in its valid form, yet closing is still refused after
    // it. The refusal follows the outcome of the check, not the name now in the record, so the
    // user gets to see the changed name first.
    EXPECT_EQ(d->canClose(), r.accepted);
  }
}

TEST(PrefsSaveTab, QualityFollowsTheFormatIndex) {
  BundleAnswer bundle;
  Opening o;
  // Format 1 is TIFF and the stored quality is 2. The quality is hidden at opening but must not be
  // lost, since the switch to JPEG below expects index 2 to be selected.
  o.prefs.setFileFormat(1);
  o.prefs.setFileCompression(2);
  auto d = tabsDialog(launcherFlags(), o);
  EXPECT_TRUE(d->mQualityTitlePopup->isHidden()) << "TIFF hides the quality";
  EXPECT_EQ(d->mQualityTitlePopup->getTitleTxt()->stringValue(), "");
  // The item is selected and then the popup's action is called by hand, which stands in for the
  // user's choice and runs the handler that shows or hides the quality.
  d->mFileFormatTitlePopup->select(0);
  d->mFileFormatTitlePopup->PopupBTAction();
  EXPECT_FALSE(d->mQualityTitlePopup->isHidden()) << "JPEG shows it";
  EXPECT_EQ(d->mQualityTitlePopup->selected(), 2) << "with its previous choice";
  EXPECT_EQ(d->getData()->getFileFormat(), 0);
  // Whatever the first item reads, it is JPEG.
  d->mFileFormatTitlePopup->getPopupBT()->itemAtIndex(0)->setTitle("Something else");
  // Goes to TIFF first, so that returning to the renamed item is a real change from hidden to
  // shown.
  d->mFileFormatTitlePopup->select(1);
  d->mFileFormatTitlePopup->PopupBTAction();
  d->mFileFormatTitlePopup->select(0);
  d->mFileFormatTitlePopup->PopupBTAction();
  EXPECT_FALSE(d->mQualityTitlePopup->isHidden());
  d->mQualityTitlePopup->select(0);
  d->mQualityTitlePopup->PopupBTAction();
  EXPECT_EQ(d->getData()->getFileCompression(), 0);
}

TEST(PrefsColorTab, ChoicesByColourModeAndTheGammaRule) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  // A colour mode and which of the three choices are enabled for it. Recommended is available in
  // each row; of the modes listed, only 4 offers colour matching, and only 1 and 4 offer none.
  struct Row {
    int mode;
    bool recommend, matching, none;
  };
  for (const Row& r : std::vector<Row>{{0, true, false, false}, {1, true, false, true}, {4, true, true, true},
                                       {6, true, false, false}}) {
    Opening o;
    o.colorMode = r.mode;
    auto d = tabsDialog({}, o);
    EXPECT_EQ(d->mColorSetRadio->getRecommend()->isEnabled(), r.recommend) << r.mode;
    EXPECT_EQ(d->mColorSetRadio->getColorSync()->isEnabled(), r.matching) << r.mode;
    EXPECT_EQ(d->mColorSetRadio->getNone()->isEnabled(), r.none) << r.mode;
  }
  // Typed gammas: rounded down to two decimals, out of range or no number refused with 1110.
  struct GammaRow {
    std::string typed;
    bool accepted;
    double stored;
    std::string shown;
  };
  // Rounding comes before the range check of 0.1 to 10. So 10.009 becomes 10.00 and passes, while
  // 10.01 keeps its decimals and is refused, and 0.099 becomes 0.09, which is too small. A lone
  // point holds no number. After a refusal the stored 1.8 stays and the field shows it again.
  for (const GammaRow& g : std::vector<GammaRow>{{"10.009", true, 10.0, "10.00"},
                                                 {"0.099", false, 1.8, "1.80"},
                                                 {".", false, 1.8, "1.80"},
                                                 {"0.1", true, 0.1, "0.10"},
                                                 {"10.01", false, 1.8, "1.80"}}) {
    Opening o;
    o.prefs.setMonitorGamma(1.8);
    auto d = tabsDialog({}, o);
    messages.shown.clear();
    // The text goes into the field as a string, because entries such as a lone point could not be
    // passed in as a number.
    d->mGammaTextF->getNumberField()->setStringValue(g.typed);
    EXPECT_EQ(d->MonitorGanmaChange(), g.accepted) << g.typed;
    EXPECT_DOUBLE_EQ(d->getData()->getMonitorGamma(), g.stored) << g.typed;
    EXPECT_FALSE(std::isnan(d->getData()->getMonitorGamma()));
    EXPECT_EQ(d->mGammaTextF->getStringValue(), g.shown) << g.typed;
    EXPECT_EQ(messages.shown.size(), g.accepted ? 0u : 1u) << g.typed;
    if (!g.accepted) {
      EXPECT_EQ(messages.shown.front(), "message:1110,0,0,0");
    }
  }
}

TEST(PrefsColorTab, LeavingRecommendedWarnsOnceExceptOnVersion310) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  auto d = tabsDialog({});
  showTab(*d, Quirel_CTRLS_PREFTabView::kColorSetting);
  // The three choices are separate radio buttons with one cell each, so the click always goes to
  // cell 0, 0.
  auto choose = [&](Quirel_NoFocusRadioButton* r) { r->performClickOnCell(0, 0); };
  choose(d->mColorSetRadio->getNone());
  EXPECT_EQ(messages.shown, std::vector<std::string>{"message:1621,0,0,0"});
  // Moving between the two other choices does not leave Recommended, so the count stays at one.
  // The last choice, none, is stored as 2 under colour mode 4.
  choose(d->mColorSetRadio->getColorSync());
  choose(d->mColorSetRadio->getNone());
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(d->getData()->getColorSetting(4), 2);
  // Colour matching locks the gamma field and shows 2.20 in it. Going back to Recommended unlocks
  // the field and shows the stored gamma.
  choose(d->mColorSetRadio->getColorSync());
  EXPECT_FALSE(d->mGammaTextF->getNumberField()->isEnabled());
  EXPECT_EQ(d->mGammaTextF->getStringValue(), "2.20");
  choose(d->mColorSetRadio->getRecommend());
  EXPECT_TRUE(d->mGammaTextF->getNumberField()->isEnabled());
  EXPECT_EQ(d->mGammaTextF->getStringValue(), "2.20") << "the stored gamma, 2.2 by default";

  messages.shown.clear();
  // The same first step away from Recommended, now with the Ver310 flag, must stay silent.
  auto v310 = tabsDialog({{"Ver310", true}});
  showTab(*v310, Quirel_CTRLS_PREFTabView::kColorSetting);
  choose(v310->mColorSetRadio->getNone());
  EXPECT_TRUE(messages.shown.empty());
}

TEST(PrefsColorTab, ProfileResetTakesTheDefaultOfTheSourceType) {
  BundleAnswer bundle;
  auto profiles = std::make_shared<Quirel_ProfileCMList>();
  auto entry = [](const char* name, const char* path, bool isDefault, int type, bool input) {
    Quirel_ProfileCM p(input, std::string(name), std::string(path));
    p.setDefault(isDefault);
    p.setSourceType(type);
    return p;
  };
  // Three of the input profiles are defaults, one for each source type, so being marked as default
  // is not enough to be chosen. With source type 1 only Negative matches on both counts. Scanner A
  // is no default and serves as the selection the reset must replace.
  profiles->setInputProfileList(Quirel_ProfileCMList::Profiles{
      entry("Scanner A", "/icc/a.icc", false, 0, true), entry("Reflective", "/icc/r.icc", true, 0, true),
      entry("Negative", "/icc/n.icc", true, 1, true), entry("Positive", "/icc/p.icc", true, 2, true)});
  profiles->setOutputProfileList(Quirel_ProfileCMList::Profiles{entry("Display", "/icc/d.icc", true, 0, false),
                                                                entry("Printer", "/icc/x.icc", false, 0, false)});
  Opening o;
  o.profiles = profiles;
  o.sourceType = 1;
  o.prefs.setColorSetting(4, 1);
  // The monitor setting and both stored profiles start away from their defaults, so each check
  // after the reset sees a value that really changed.
  o.prefs.setMonitor(false);
  // Input profiles are stored per source type, hence the index 1 that matches the opening's source
  // type. The output profile has no such index.
  o.prefs.setInputPf_Name(1, std::string("Scanner A"));
  o.prefs.setInputPf_FilePath(1, std::string("/icc/a.icc"));
  o.prefs.setOutputPf_Name(std::string("Printer"));
  o.prefs.setOutputPf_FilePath(std::string("/icc/x.icc"));
  auto d = tabsDialog({}, o);
  // Confirms that the popup starts on the stored profile; otherwise the change to Negative below
  // would prove nothing.
  EXPECT_EQ(d->mInProfPopup->getPopupBT()->titleOfSelectedItem(), "Scanner A");
  showTab(*d, Quirel_CTRLS_PREFTabView::kColorSetting);
  d->mProfResetBtn->getPushBT()->performClick();
  EXPECT_EQ(d->getData()->getInputPf_Name(1), "Negative");
  EXPECT_EQ(d->getData()->getInputPf_FilePath(1), "/icc/n.icc");
  // The output default is found although its own type is 0 and the source type is 1: the source
  // type narrows only the input profiles.
  EXPECT_EQ(d->getData()->getOutputPf_Name(), "Display");
  EXPECT_TRUE(d->getData()->getMonitor());
  EXPECT_TRUE(d->mMonitorCbx->isChecked());
  // The popup has to follow the record. On failure the message gives the number of items and the
  // index of the wanted title, which tells a missing item from a wrong selection.
  EXPECT_EQ(d->mInProfPopup->getPopupBT()->titleOfSelectedItem(), "Negative")
      << d->mInProfPopup->getPopupBT()->itemTitles().size() << d->mInProfPopup->getPopupBT()->indexOfItemWithTitle("Negative");
}

TEST(PrefsScannerTab, LampOffTimesAndSavePathsAndFreeSpace) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  struct Row {
    int typed;
    bool answer;
    int stored;
    bool message;
  };
  // There are three outcomes. 16 and 8 are kept as typed. 15 is brought down to 12 without a
  // message, yet the answer is false because the typed value did not stand. 60 and 2 are out of
  // range, so the stored 8 comes back with message 1201.
  for (const Row& r : std::vector<Row>{{15, false, 12, false}, {16, true, 16, false}, {60, false, 8, true},
                                       {2, false, 8, true}, {8, true, 8, false}}) {
    Opening o;
    o.prefs.setLampTime(8);
    auto d = tabsDialog({{"Ver1300Later", true}, {"EnergySaveMode", true}}, o);
    messages.shown.clear();
    d->mOffTimeTxtF->setIntValue(r.typed);
    EXPECT_EQ(d->LampOffTimeChange(), r.answer) << r.typed;
    EXPECT_EQ(d->getData()->getLampTime(), r.stored) << r.typed;
    EXPECT_EQ(d->mOffTimeTxtF->getIntValue(), r.stored) << r.typed;
    EXPECT_EQ(messages.shown, r.message ? std::vector<std::string>{"message:1201,0,0,0"} : std::vector<std::string>{});
  }

  // Save folders: 938 characters pass, 939 are refused with 10013.
  auto base = testenv::freshFolder("long-paths");
  // Makes a real folder whose path has exactly the given length. Each round adds a separator and a
  // name of at most 200 characters, which keeps every name within the usual limit of 255 bytes.
  // From 100 characters towards 938 the path grows to 301, 502, 703 and 904, and a last name of 33
  // fills the rest.
  auto folderOfLength = [&](std::size_t length) {
    std::filesystem::path p = base;
    while (p.string().size() + 1 < length) {
      const std::size_t room = length - p.string().size() - 1;
      p /= std::string(std::min<std::size_t>(room, 200), room > 200 ? 'd' : 'e');
    }
    std::filesystem::create_directories(p);
    return p.string();
  };
  for (std::size_t length : {938u, 939u}) {
    const std::string path = folderOfLength(length);
    // The boundary test means something only at the exact length. A path one short of it has no
    // room for both a separator and a name, so the length is asserted instead of assumed.
    ASSERT_EQ(path.size(), length);
    auto d = tabsDialog(launcherFlags());
    // The runner answers in place of the real folder chooser, so the browse handler runs to its
    // end without anyone at the screen.
    d->setPanelRunner([&](kit::OpenPanel&) { return std::optional<std::string>(path); });
    messages.shown.clear();
    d->SaveDirBrowsOpen();
    if (length == 938) {
      // The trailing slash is removed before comparing, so the check holds whether or not the
      // record keeps one. A missing path turns into an empty string and fails the comparison
      // instead of throwing.
      EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath(d->getData()->getSavePath().value_or("")), path);
      EXPECT_EQ(d->mSaveFileTxtF->getStringValue(), path);
      EXPECT_TRUE(messages.shown.empty());
    } else {
      EXPECT_FALSE(d->getData()->getSavePath().has_value());
      EXPECT_EQ(messages.shown, std::vector<std::string>{"message:10013,0,0,0"});
    }
  }

  // Characters are counted, not bytes: 938 characters of which most take two bytes pass.
  {
    std::filesystem::path p = base / "accents";
    const std::string e2 = "\xC3\xA9";  // one character, two bytes
    auto characters = [](const std::string& s) { return fnd::utf16Length(s); };
    while (characters(p.string()) + 1 < 938) {
      // Room is counted in UTF-16 units, less one for the separator. A name gets at most 100 of
      // the accented letters, which is 200 bytes, so it still fits as a single file name.
      const std::size_t room = 938 - characters(p.string()) - 1;
      std::string part;
      for (std::size_t i = 0; i < std::min<std::size_t>(room, 100); ++i) part += e2;
      p /= part;
    }
    std::filesystem::create_directories(p);
    const std::string path = p.string();
    ASSERT_EQ(fnd::utf16Length(path), 938u);
    // Makes sure the case can tell the two ways of counting apart: the path is over 938 in bytes,
    // so a byte count would refuse it.
    ASSERT_GT(path.size(), 938u);
    auto d = tabsDialog(launcherFlags());
    d->setPanelRunner([&](kit::OpenPanel&) { return std::optional<std::string>(path); });
    messages.shown.clear();
    d->SaveDirBrowsOpen();
    EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath(d->getData()->getSavePath().value_or("")), path);
    EXPECT_TRUE(messages.shown.empty());
  }

  // A disc-burn folder is refused as a save folder with 1220, the folder beside it is taken.
  for (const char* name : {"Disc.fpbf", "Disc"}) {
    // Both folders really exist and differ only in the ending, so the refusal can only come from
    // the name.
    const std::filesystem::path folder = base / name;
    std::filesystem::create_directories(folder);
    auto d = tabsDialog(launcherFlags());
    d->setPanelRunner([&](kit::OpenPanel&) { return std::optional<std::string>(folder.string()); });
    messages.shown.clear();
    d->SaveDirBrowsOpen();
    if (std::string(name) == "Disc") {
      EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath(d->getData()->getSavePath().value_or("")), folder.string());
      EXPECT_TRUE(messages.shown.empty());
    } else {
      EXPECT_FALSE(d->getData()->getSavePath().has_value());
      EXPECT_EQ(messages.shown, std::vector<std::string>{"message:1220,0,0,0"});
    }
  }

  // A team folder chosen for temporary files: refused with its reason where another account can
  // rename entries in it, taken where it cannot (a shared folder with the sticky bit of the
  // user's or the superuser's).
  {
    const uid_t me = ::geteuid();
    // Any account other than the one running the test will do. 65534 is used unless the test
    // itself runs under it.
    const uid_t other = me == 65534 ? 65533 : 65534;
    // Without the sticky bit anyone who can write to a folder can rename what is in it. With the
    // bit, that is left to the entry's owner, the folder's owner and the superuser, so a folder
    // owned by another account is still refused.
    const struct {
      const char* what;
      mode_t mode;
      uid_t owner;
      bool refused;
    } teams[] = {{"a folder all can write to", 0777, me, true},
                 {"another account's folder with the sticky bit", 01777, other, true},
                 {"the superuser's folder with the sticky bit", 01777, 0, false}};
    for (const auto& t : teams) {
      SCOPED_TRACE(t.what);
      const std::filesystem::path team = testenv::freshFolder("team-temp");
      // Giving a folder to another account normally takes superuser rights, so a case that cannot
      // be set up is skipped and does not fail.
      if (::chown(team.c_str(), t.owner, t.owner) != 0 || ::chmod(team.c_str(), t.mode) != 0) continue;
      auto d = tabsDialog(launcherFlags());
      d->setPanelRunner([&](kit::OpenPanel&) { return std::optional<std::string>(team.string()); });
      messages.shown.clear();
      d->TempDirBrowsOpen();
      if (t.refused) {
        // Only the team folder itself must be absent. Unlike the save path checked above, the
        // temporary path may hold some other value after a refusal.
        EXPECT_FALSE(d->getData()->getTempPath().has_value() && Quirel_PrefsDialog::deleteLastSlashAtPath(*d->getData()->getTempPath()) == team.string());
        EXPECT_EQ(messages.shown, std::vector<std::string>{"message:1226,0,0,0"});
        // Its own text, never another message's that shares its number.
        EXPECT_EQ(MES_GetMessageStringAndInfomation(Quirel_PrefsDialog::kTeamTempFolderMessage, std::nullopt,
                                                    std::string(kProgramBundle), nullptr, nullptr, nullptr)
                      .rfind("Temporary files cannot be kept in the folder", 0),
                  0u);
      } else {
        EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath(d->getData()->getTempPath().value_or("")), team.string());
        EXPECT_TRUE(messages.shown.empty());
      }
    }
  }

  // Free space: exactly 10 MiB passes, a byte less is refused with 1640.
  const std::string folder = testenv::freshFolder("free-space").string();
  for (std::uint64_t free : {std::uint64_t{10} * 1024 * 1024, std::uint64_t{10} * 1024 * 1024 - 1}) {
    // The number is captured by value because the source stays installed after this round, when
    // the loop variable is gone. The limit is 10485760 bytes, and the second round reports
    // 10485759.
    fnd::FileManager::setFreeSpaceSource([free](const std::string&) { return std::optional<std::uint64_t>(free); });
    auto d = tabsDialog({});
    d->setPanelRunner([&](kit::OpenPanel& panel) {
      EXPECT_TRUE(panel.canChooseDirectories());
      EXPECT_FALSE(panel.canChooseFiles());
      // The folder chooser's words, and its New Folder button.
      EXPECT_EQ(panel.title(), "Choose a Folder");
      EXPECT_TRUE(panel.canCreateDirectories());
      std::vector<std::string> buttons;
      // Walks the whole view tree of the panel. It is a std::function because the lambda has to
      // call itself by name. Hidden buttons are left out, so the check that there is no Open
      // button concerns only what the user can see.
      std::function<void(const kit::View*)> collect = [&](const kit::View* v) {
        for (const kit::View* sub : v->subviews()) {
          if (const auto* b = dynamic_cast<const kit::Button*>(sub); b && !b->isHidden()) buttons.push_back(b->title());
          collect(sub);
        }
      };
      collect(panel.contentView());
      EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Choose"), buttons.end());
      EXPECT_NE(std::find(buttons.begin(), buttons.end(), "New Folder"), buttons.end());
      EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "Open"), buttons.end());
      return std::optional<std::string>(folder);
    });
    messages.shown.clear();
    d->TempDirBrowsOpen();
    const bool passes = free == std::uint64_t{10} * 1024 * 1024;
    // Both sides are truth values, so one line covers both rounds: the folder must be stored when
    // the space suffices and must not be when it falls short.
    EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath(d->getData()->getTempPath().value_or("")) == folder, passes)
        << free;
    EXPECT_EQ(messages.shown.empty(), passes) << free;
    if (!passes) {
      EXPECT_EQ(messages.shown.front(), "message:1640,0,0,0");
    }
  }
  // The source is set through a static call and outlives the dialogs. Clearing it keeps later
  // tests from working with the invented free space.
  fnd::FileManager::setFreeSpaceSource(nullptr);
}

TEST(PrefsScannerTab, GroupsAndCalibrationErrorsCloseWithTypeOne) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  // The ScannerTest flag is set as well, so the missing group shows that MFP takes precedence over
  // it.
  auto mfp = tabsDialog({{"MFP", true}, {"ScannerTest", true}});
  EXPECT_FALSE(mfp->mScanTestView) << "a multifunction device never shows the test";
  auto launcher = tabsDialog(launcherFlags());
  EXPECT_FALSE(launcher->mTempDirView) << "no temporary folder under the launcher";
  // AlwaysCalibration changes what the group contains, not whether it exists: the popup is there,
  // but the button for calibrating the platen by hand is not.
  auto onlyAlways = tabsDialog({{"Ver1400Later", true}, {"Calibration", true}, {"AlwaysCalibration", true}});
  ASSERT_TRUE(onlyAlways->mCalibrationView);
  EXPECT_FALSE(onlyAlways->mPlatenCalibrationBtn);
  EXPECT_TRUE(onlyAlways->mCalibrationPopup);

  // A calibration error reported during the request closes the preferences with type 1.
  int twain = 0, uim = 0;
  Opening o;
  o.twain = &twain;
  o.uim = &uim;
  o.scanner = scanner(launcherFlags());
  auto d = openPrefs(o);
  auto token = fnd::NotificationCenter::defaultCenter().observe(
      "PreferenceCalibrationStartPost", d.get(), [&](const fnd::Notification& n) {
        EXPECT_EQ(n.info()->integer("CalibrationMode"), 1);
        // The error is posted from inside the observer of the start request, so it arrives while
        // the button's click is still being handled. Its sender is the same uim address the dialog
        // was opened with.
        fnd::NotificationCenter::defaultCenter().post(
            "ManualCalibrationErrorInnerPost", &uim,
            fnd::makeShared({{"TestStatus", 1904}, {"Number1", 0}, {"Number2", 2}, {"Number3", 0}}));
      });
  runPrefs(*d, [&] {
    showTab(*d, Quirel_CTRLS_PREFTabView::kScanner);
    d->mPlatenCalibrationBtn->getPushBT()->performClick();
  });
  // TestStatus becomes the message number and the three numbers its arguments in order, which
  // gives 1904 followed by 0, 2, 0.
  EXPECT_EQ(messages.shown, std::vector<std::string>{"message:1904,0,2,0"});
  EXPECT_TRUE(d->isErrorClose());
  EXPECT_EQ(d->errorType(), 1);
  EXPECT_FALSE(d->isOkClose());
}

TEST(PrefsScannerTab, APathWithNoDisplayFormShowsAnEmptyFieldAndStaysInTheRecord) {
  const std::filesystem::path base = testenv::freshFolder("display-form");
  const std::filesystem::path folder = base / "scans";
  const std::filesystem::path sound = base / "end.wav";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the file is on disk before a
  // dialog looks for it.
  std::ofstream(sound) << "RIFF";
  struct Case {
    std::filesystem::path temp, sound;
    bool shown;
  };
  // The first case points at items that exist, the second at names in the same folder that were
  // never created. Only the existence differs, so that alone decides whether there is a display
  // form.
  for (const Case& c : {Case{folder, sound, true}, Case{base / "gone", base / "gone.wav", false}}) {
    Opening o;
    // Bare flags are used because the launcher has no temporary folder group, and the field of
    // that group is read below.
    o.scanner = scanner(bareFlags());
    o.prefs.setTempPath(c.temp.string());
    o.prefs.setSound(true);
    o.prefs.setSoundPath(c.sound.string());
    auto d = openPrefs(o);
    const std::string tempShown = d->mTempFileTxtF->getStringValue();
    const std::string soundShown = d->mPlaySoundTxtF->getStringValue();
    if (c.shown) {
      // The display form: components joined by ":", ending in the item's own name.
      EXPECT_TRUE(tempShown.ends_with(":scans")) << tempShown;
      EXPECT_TRUE(soundShown.ends_with(":end.wav")) << soundShown;
    } else {
      EXPECT_EQ(tempShown, "");
      EXPECT_EQ(soundShown, "");
    }
    // Checked in both cases: the empty field is only a matter of display. If it were written back,
    // opening the preferences while a volume is absent would lose the stored paths.
    EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath(d->getData()->getTempPath().value_or("")), c.temp.string());
    EXPECT_EQ(d->getData()->getSoundPath().value_or(""), c.sound.string());
  }
}
