// The advanced page's menus from the model entry, its column layout, tooltips, the favourite and
// tone menus over their files, and pictures of the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "ExtendModeTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "kit/MenuItem.h"
#include "kit/PopUpButton.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/IconBezelButton.h"
#include "ui/controls/IconBezelCGButton.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NoFocusTabView.h"
#include "ui/model/PreviewInfo.h"
#include "ui/modes/advanced/ExtendModeControls.h"

namespace {

// Adds no state or behaviour: the inherited constructor and the using-declarations re-publish base
// members as public, so that tests can set control states directly and read back frames and menus.
// A using-declaration needs its member to be accessible here, so a control renamed or made private
// in the base stops this file from compiling.
class LayoutMode : public extend_test::TestExtendMode {
 public:
  using TestExtendMode::TestExtendMode;
  using Quirel_ExtendMode::mAutoToneView;
  using Quirel_ExtendMode::mBlCorctView;
  using Quirel_ExtendMode::mBookCorctView;
  using Quirel_ExtendMode::mCalibrationOpenBtn;
  using Quirel_ExtendMode::mColorAdjustView;
  using Quirel_ExtendMode::mColorBalanceBtn;
  using Quirel_ExtendMode::mColorModePopup;
  using Quirel_ExtendMode::mContrastBtn;
  using Quirel_ExtendMode::mCopyGammaView;
  using Quirel_ExtendMode::mDescreenView;
  using Quirel_ExtendMode::mExposureCbx;
  using Quirel_ExtendMode::mExposureField;
  using Quirel_ExtendMode::mExposureBtns;
  using Quirel_ExtendMode::mExposureOpenBtn;
  using Quirel_ExtendMode::mFavoritePopup;
  using Quirel_ExtendMode::mFdCorctView;
  using Quirel_ExtendMode::mFinalReviewBtn;
  using Quirel_ExtendMode::mGrCorctView;
  using Quirel_ExtendMode::mHighQualityPopup;
  using Quirel_ExtendMode::mHistogramBtn;
  using Quirel_ExtendMode::mImgSrcPopup;
  using Quirel_ExtendMode::mPaperSizePopup;
  using Quirel_ExtendMode::mPopupView;
  using Quirel_ExtendMode::mRdcDustView;
  using Quirel_ExtendMode::mReduceDustFAUView;
  using Quirel_ExtendMode::mRemoveDustView;
  using Quirel_ExtendMode::mScanSettingOpenBtn;
  using Quirel_ExtendMode::mScrollView;
  using Quirel_ExtendMode::mThresholdBtn;
  using Quirel_ExtendMode::mToneCurveBtn;
  using Quirel_ExtendMode::mToneCurvePopup;
  using Quirel_ExtendMode::mUnsharpPopup;
  using Quirel_ExtendMode::mUnsharpView;
  using Quirel_ExtendMode::mCalibrationBtn;
  using Quirel_ExtendMode::mCalibrationPopup;
  using Quirel_ExtendMode::mUnitPopup;
};

// Reads the ExtendMode dictionary from the PVTS800 model file, found relative to the parent of the
// test source folder. An unreadable file, a root that is not a dictionary and a missing entry all
// give an empty dictionary instead of a failure, so a test that depends on the entry has to check
// for that itself, as HiddenRowsLeaveNoGap does.
fnd::Dictionary modelEntry() {
  const auto file = fnd::PropertyList::readFile((testenv::sourceDir().parent_path() / "resources/models/PVTS800.xml").string());
  if (!file.ok() || !file.value->isDictionary()) return {};
  const fnd::Value* e = file.value->toDictionary().find("ExtendMode");
  return e && e->isDictionary() ? e->toDictionary() : fnd::Dictionary{};
}

// A complete page for one test: window, tab view and mode, wired together in the constructor.
// Afterwards the menus are filled from the entry and the frames are set, so a test can query them
// at once.
struct LaidPage {
  // The scanner dictionary goes to the mode's constructor and the entry to setExtendItem. The fau
  // flag is what makes film sources 1 to 4 available, as the image source cases show.
  explicit LaidPage(const fnd::Dictionary& scanner, const fnd::Dictionary& entry, bool fau = true)
      : mode(scanner), tabs(true, true, true) {
    // The tab view takes the right-hand 340 units of the window, 510 + 340 = 850, at full height.
    // The scroll view's height, which a layout test compares with its content, depends on these
    // sizes.
    main.getWindow()->setFrame(fnd::Rect(0, 0, 850, 760), false);
    tabs.getTabView()->setFrame(fnd::Rect(510, 0, 340, 760));
    main.addWindowItem(tabs.getTabView());
    tabs.selectTabViewItemAtIndex(1);
    // The string table and the two buttons are handed over before the page is created. The entry
    // follows once the controls exist, and the layout comes last because it depends on which rows
    // are hidden.
    mode.setPVLocalizedString(std::make_shared<Quirel_PVLocalizedString>(fnd::Bundle::main().identifier()));
    mode.setPreferenceButton(&prefBtn);
    mode.setCloseMainWindowButton(&closeBtn);
    mode.createExtendItem(&tabs);
    mode.setExtendItem(&entry, fau);
    mode.setFrameExtendItem();
  }
  // Lists a menu's represented numbers in menu order. Expected lists therefore check the order as
  // well as the content, but say nothing about separators.
  std::vector<int> numbers(const Quirel_CTRLS_PopupButton& popup) const {
    std::vector<int> out;
    kit::PopUpButton* p = popup.getPopupBT();
    for (int i = 0; i < p->numberOfItems(); ++i) {
      // The index counts separators in both calls, so they are skipped here and not renumbered.
      if (!p->itemAtIndex(i)->isSeparatorItem()) out.push_back(popup.getRepresentedNumberAtIndex(i));
    }
    return out;
  }
  // Members are constructed in this order, and the constructor body runs when all exist, so it can
  // pass the addresses of tabs, prefBtn and closeBtn to the mode. They are kept beside the mode so
  // that they last as long as the test uses the page.
  Quirel_CTRLS_MainWindow main;
  LayoutMode mode;
  Quirel_CTRLS_TabView tabs;
  Quirel_CTRLS_PushButton prefBtn;
  Quirel_CTRLS_PushButton closeBtn;
};

// The scanner most tests start from. It has neither ADF nor TwoSidedADF, so there is no feeder
// unless a test copies the dictionary and sets the key.
const fnd::Dictionary kVer15{{"Ver1200Later", true}, {"Ver1300Later", true}, {"Ver1400Later", true},
                             {"Ver1500Later", true}, {"HighQualityMode", true}, {"Calibration", true}};

// The empty entry has no PaperSize, so the built-in lists apply. The fifteen platen items and five
// feeder items share 10, 16 and 17, which leaves seventeen different numbers.
TEST(ExtendModeMenus, WithoutPaperSizeTheTwentyFallbackItems) {
  LaidPage page(kVer15, {});
  const auto& p = *page.mode.mPaperSizePopup;
  p.getPopupBT();
  page.mode.mPaperSizePopup->setADFMenu(false);
  // Taken before setPlatenMenu refills the same popup. Comparing both lists afterwards also shows
  // that a switch replaces the items and does not append to them.
  const std::vector<int> adf = page.numbers(p);
  EXPECT_EQ(page.mode.mPaperSizePopup->getTitleAtAtRepresentedNumber(20), "Legal");
  page.mode.mPaperSizePopup->setPlatenMenu();
  const std::vector<int> platen = page.numbers(p);
  EXPECT_EQ(platen, (std::vector<int>{1, 3, 2, 4, 5, 7, 6, 9, 8, 15, 14, 16, 10, 17, 0}));
  EXPECT_EQ(adf, (std::vector<int>{13, 16, 17, 10, 20}));
}

// Only what the scanner has: film with the adapter, the feeder with a feeder, two-sided feeding
// with a feeder that turns the pages; and only the seven numbers.
TEST(ExtendModeMenus, ImageSourcesAreWhatTheScannerHas) {
  // Holds the seven known numbers 0 to 6, then 7, -1 and a string, which must be dropped without
  // disturbing the rest.
  const fnd::Dictionary entry{
      {"ImageSource", fnd::Dictionary{{"MenuItem", fnd::Array{0, 1, 2, 3, 4, 5, 6, 7, -1, "x"}}}}};
  struct Case {
    bool fau, adf, twoSided;
    std::vector<int> offered;
  };
  // Source 0 is offered in every row. The fau flag adds 1 to 4, adf adds 5, and 6 appears in the
  // last row, where adf and twoSided are both set.
  const Case cases[] = {{false, false, false, {0}},
                        {true, false, false, {0, 1, 2, 3, 4}},
                        {false, true, false, {0, 5}},
                        {false, false, true, {0}},  // two sides need the feeder itself
                        {true, true, true, {0, 1, 2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    // A copy, because kVer15 is const and shared by the other tests.
    fnd::Dictionary scanner = kVer15;
    scanner.set("ADF", c.adf);
    scanner.set("TwoSidedADF", c.twoSided);
    LaidPage page(scanner, entry, c.fau);
    EXPECT_EQ(page.numbers(*page.mode.mImgSrcPopup), c.offered) << c.fau << c.adf << c.twoSided;
  }
}

TEST(ExtendModeMenus, ColourModesSplitBetweenPlatenAndFilm) {
  // Offers all seven modes, so whatever is missing below was removed by the platen or film filter.
  // Platen drops 2; film drops 0, 5 and 6; both keep 1, 3 and 4.
  const fnd::Dictionary entry{{"ColorMode", fnd::Dictionary{{"MenuItem", fnd::Array{0, 1, 2, 3, 4, 5, 6}}}}};
  LaidPage page(kVer15, entry);
  auto& popup = *page.mode.mColorModePopup;
  popup.setPlatenModeMenu(true);
  EXPECT_EQ(page.numbers(popup), (std::vector<int>{0, 1, 3, 4, 5, 6}));
  popup.setFilmModeMenu(true);
  EXPECT_EQ(page.numbers(popup), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ExtendModeMenus, CorrectionFallbacksAndUnknownNumbers) {
  // The unknown 7 sits between two valid numbers, to show that the items after it are still read.
  const fnd::Dictionary entry{{"ISUnsharpMask", fnd::Dictionary{{"MenuItem", fnd::Array{0, 7, 1}}}}};
  LaidPage page(kVer15, entry);
  EXPECT_EQ(page.numbers(*page.mode.mUnsharpPopup), (std::vector<int>{0, 1}));
  // The entry says nothing about high quality, yet the popup holds its fallback items 1 and 0
  // although it is hidden.
  EXPECT_EQ(page.numbers(*page.mode.mHighQualityPopup), (std::vector<int>{1, 0}));
  EXPECT_FALSE(page.mode.mExposureOpenBtn->isOnState());
  EXPECT_TRUE(page.mode.mExposureCbx->isHidden());
  // The scanner has HighQualityMode and Calibration set, so the scanner's flag alone does not show
  // these controls when the entry does not list them.
  EXPECT_TRUE(page.mode.mHighQualityPopup->isHidden());
  EXPECT_TRUE(page.mode.mCalibrationBtn->isHidden());
}

TEST(ExtendModeLayout, HiddenRowsLeaveNoGap) {
  ASSERT_FALSE(modelEntry().empty());
  LaidPage page(kVer15, modelEntry());
  LayoutMode& m = page.mode;
  // Hides all twelve correction rows, so what is left of the popup view is its fixed margin. The
  // braced list deduces one element type, so every get() here must yield the same pointer type.
  for (auto* row : {m.mAutoToneView.get(), m.mColorAdjustView.get(), m.mCopyGammaView.get(), m.mUnsharpView.get(),
                    m.mDescreenView.get(), m.mRdcDustView.get(), m.mRemoveDustView.get(), m.mReduceDustFAUView.get(),
                    m.mFdCorctView.get(), m.mGrCorctView.get(), m.mBlCorctView.get(), m.mBookCorctView.get()})
    row->setHidden(true);
  m.setFrameInImageSettings();
  // With no row visible, a height of 5 remains.
  EXPECT_EQ(m.mPopupView->getViewRect().size.height, 5);
  // The scroll view is taller than what it holds: the document fills it, the rows at its top.
  const double frame = m.mScrollView->getScrollViewRect().size.height;
  // The next two checks hold only while the scroll view is taller than its content, so the test
  // stops here if the page was not laid out.
  ASSERT_GT(frame, 100);
  EXPECT_EQ(m.mScrollView->getViewRect().size.height, frame - 2);
  // The y axis points up: with a frame of 300 the document is 298 high and the 5-unit view starts
  // at 293, touching the top edge.
  EXPECT_EQ(m.mPopupView->getViewRect().origin.y, frame - 2 - 5);

  // Shows two rows that have hidden rows between them. Changing the hidden flag does not move
  // anything by itself; the layout call below does.
  m.mUnsharpView->setHidden(false);
  m.mBookCorctView->setHidden(false);
  m.setFrameInImageSettings();
  // Rows stack upwards from the bottom: the book row lies at 0 and the unsharp row starts exactly
  // where it ends, so the hidden rows between them take no height.
  EXPECT_EQ(m.mBookCorctView->frame().origin.y, 0);
  EXPECT_EQ(m.mUnsharpView->frame().origin.y, m.mBookCorctView->frame().size.height);
}

// Visible buttons fill slots 38 units apart, four to a row, at y 28 and then at y 1. With all
// shown the threshold button is sixth, index 5, so column 1 of the second row: (38, 1). Hiding the
// contrast button moves the later ones up a slot, and the threshold button lands at (0, 1).
TEST(ExtendModeLayout, ColourButtonsTakeTheSlotsInOrder) {
  LaidPage page(kVer15, modelEntry());
  LayoutMode& m = page.mode;
  m.mThresholdBtn->setHidden(false);
  m.setFrameInColorSettings();
  EXPECT_EQ(m.mThresholdBtn->getIconBTRect().origin, (fnd::Point{38, 1}));
  m.mContrastBtn->setHidden(true);
  m.setFrameInColorSettings();
  EXPECT_EQ(m.mHistogramBtn->getIconCGBTRect().origin, (fnd::Point{38, 28}));
  EXPECT_EQ(m.mToneCurveBtn->getIconCGBTRect().origin, (fnd::Point{76, 28}));
  EXPECT_EQ(m.mFinalReviewBtn->getIconCGBTRect().origin, (fnd::Point{114, 28}));
  EXPECT_EQ(m.mThresholdBtn->getIconBTRect().origin, (fnd::Point{0, 1}));
}

// Tips are worked out from the controls' current state when setEnabledToolTips runs, so each
// change below is followed by a new call. A disabled control gets an empty tip.
TEST(ExtendModeLayout, TooltipsFollowEnabling) {
  LaidPage page(kVer15, modelEntry());
  LayoutMode& m = page.mode;
  m.setEnabledToolTips();
  EXPECT_EQ(m.mUnsharpPopup->getPopupBT()->toolTip(), "Sharpen the outlines");
  m.mUnsharpPopup->setEnabled(false);
  m.setEnabledToolTips();
  EXPECT_EQ(m.mUnsharpPopup->getPopupBT()->toolTip(), "");
  // The tone menu's tip follows the colour mode shown.
  m.mColorModePopup->selectAtRepresentedNumber(0);
  m.setEnabledToolTips();
  EXPECT_EQ(m.mToneCurvePopup->getPopupBT()->toolTip(), "Choose named threshold settings");
  m.mColorModePopup->selectAtRepresentedNumber(3);
  m.setEnabledToolTips();
  EXPECT_EQ(m.mToneCurvePopup->getPopupBT()->toolTip(), "Choose named tone settings");
}

void writeList(const std::filesystem::path& file, const fnd::Array& entries) {
  // In a helper, ASSERT_TRUE records the failure and returns from the helper alone; the calling
  // test carries on.
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(entries), file.string()));
}

// The default mode 3 is a valid one, so an entry is rejected for its mode only where a test passes
// another, such as 8.
fnd::Dictionary favourite(int index, const char* name, int source, int mode = 3) {
  return fnd::Dictionary{{"Index", index}, {"Name", std::string(name)}, {"ImageSource", source}, {"ColorMode", mode}};
}

// Items 0 and 1 are in every list and -1 joins them when there is a preview. File entries numbered
// 1 or -1 must not appear a second time. The rest are filtered by source, by known source and mode
// numbers, and by being a dictionary at all.
TEST(ExtendModeMenus, FavouritesBySourceAndSoundEntriesOnly) {
  const auto folder = testenv::freshFolder("extend-favourites");
  writeList(folder / "Favorite.xml",
            fnd::Array{favourite(5, "film pair", 3), favourite(6, "other film", 2), favourite(7, "platen", 0),
                       favourite(8, "feeder", 5), favourite(1, "fixed", 5), favourite(-1, "fixed", 5),
                       favourite(9, "bad source", 9), favourite(10, "bad mode", 5, 8), fnd::Value("junk")});
  LaidPage page(kVer15, modelEntry());
  LayoutMode& m = page.mode;
  m.setSettingFilePath(folder.string() + "/");
  // The menu is rebuilt from these two fields on each call, so the test sets them directly instead
  // of making a preview.
  m.mHasPreview = true;
  m.mImageSource = 1;
  m.setMenuItem_FavoritePopupBT();
  // This page's scanner has no feeder: the feeder's favourite is left out.
  ASSERT_FALSE(m.getImgSrcPopup()->isExistAtRepresentedNumber(5));
  // With source 1 shown, favourite 5, saved with source 3, is listed; 6, saved with source 2, and
  // 7, saved with the platen, are not.
  EXPECT_EQ(page.numbers(*m.mFavoritePopup), (std::vector<int>{0, 1, 5, -1}));
  // With a feeder it is listed whatever the source shown.
  m.getImgSrcPopup()->addPopupItemWithTitle("feeder", 5);
  m.setMenuItem_FavoritePopupBT();
  EXPECT_EQ(page.numbers(*m.mFavoritePopup), (std::vector<int>{0, 1, 5, 8, -1}));
  // Changing the film source swaps 5 for 6, while the feeder's 8 stays.
  m.mImageSource = 2;
  m.setMenuItem_FavoritePopupBT();
  EXPECT_EQ(page.numbers(*m.mFavoritePopup), (std::vector<int>{0, 1, 6, 8, -1}));
  m.mHasPreview = false;
  m.setMenuItem_FavoritePopupBT();
  // Without a preview even the feeder's favourite and the closing -1 go.
  EXPECT_EQ(page.numbers(*m.mFavoritePopup), (std::vector<int>{0, 1}));
  // An unreadable file lists none.
  std::filesystem::remove(folder / "Favorite.xml");
  { std::ofstream(folder / "Favorite.xml") << "not a list"; }
  // The preview is switched back on so that the missing 6 and 8 can only be due to the file. It
  // also shows that the file is read again on each call.
  m.mHasPreview = true;
  m.setMenuItem_FavoritePopupBT();
  EXPECT_EQ(page.numbers(*m.mFavoritePopup), (std::vector<int>{0, 1, -1}));
}

TEST(ExtendModeMenus, ToneSettingsByColourMode) {
  const auto folder = testenv::freshFolder("extend-tones");
  auto tone = [](int index, const char* name, int mode) {
    return fnd::Dictionary{{"Index", index}, {"Name", std::string(name)}, {"ColorMode", mode}};
  };
  // One sound setting each for modes 0 and 3, two that reuse the fixed numbers 0 and -1, and one
  // with the unknown mode 9.
  writeList(folder / "Tone.xml", fnd::Array{tone(3, "bw", 0), tone(4, "colour", 3), tone(0, "fixed", 3),
                                            tone(-1, "fixed", 3), tone(6, "bad", 9)});
  LaidPage page(kVer15, modelEntry());
  LayoutMode& m = page.mode;
  m.setSettingFilePath(folder.string() + "/");
  m.setMenuItem_ToneCurvePopupBT(0);
  EXPECT_EQ(page.numbers(*m.mToneCurvePopup), (std::vector<int>{0, 3, -1}));
  m.setMenuItem_ToneCurvePopupBT(3);
  EXPECT_EQ(page.numbers(*m.mToneCurvePopup), (std::vector<int>{0, 4, -1}));
  m.setMenuItem_ToneCurvePopupBT(6);
  // Three items but two numbers: the third is a separator, which numbers() leaves out. No setting
  // in the file has mode 6, so just the fixed items remain.
  EXPECT_EQ(m.mToneCurvePopup->getPopupBT()->numberOfItems(), 3);
  EXPECT_EQ(page.numbers(*m.mToneCurvePopup), (std::vector<int>{0, -1}));
}

TEST(ExtendModeLink, ThePreviewModelReadsThePopups) {
  fnd::Dictionary feeder = kVer15;
  // Without this flag the source menu would have no item 5 to select.
  feeder.set("ADF", true);
  LaidPage page(feeder, modelEntry());
  LayoutMode& m = page.mode;
  m.mImgSrcPopup->selectAtRepresentedNumber(5);
  m.mColorModePopup->selectAtRepresentedNumber(1);
  m.mPaperSizePopup->selectAtRepresentedNumber(10);
  // Calls go through the base interface, the view of the mode that the preview model is given.
  ExtendModeLink& link = m;
  EXPECT_EQ(link.getImgSrcNumber(), 5);
  EXPECT_EQ(link.getColorModeNumber(), 1);
  EXPECT_EQ(link.getPaperSizeNumber(), 10);
  m.setImageSource(5);
  // With source 5 the selected paper size comes from slot 2 of the stored settings. The popup
  // still shows 10, so the 17 proves that this getter does not read the popup.
  m.mImgSrcSetting[2].paperSize = 17;
  EXPECT_EQ(link.getSelectedPaperSize(), 17);
  Quirel_PreviewInfo preview;
  // Nothing is checked after this call; it has to accept the mode and return. The preview is
  // declared after the page and so is destroyed before the mode it was given.
  preview.setPrevModeandId(1, nullptr, &m);
}

// The page on a version-15 scanner with its sections open, and again folded.
TEST(ExtendModePicture, AdvancedPageOffscreen) {
  // Writes two pictures into the working directory for a person to look at. The test checks that
  // they were written, not what they show.
  LaidPage page(kVer15, modelEntry());
  LayoutMode& m = page.mode;
  m.setEnabledToolTips();
  auto grab = [&](const char* name) {
    const std::filesystem::path png = std::filesystem::current_path() / name;
    // Removes the picture of an earlier run, which would otherwise satisfy the exists check below.
    std::filesystem::remove(png);
    page.main.getWindow()->makeKeyAndOrderFront();
    // Draws the content at once, so the picture does not depend on a later pass of the run loop.
    page.main.getWindow()->contentView()->display();
    EXPECT_TRUE(page.main.getWindow()->grabToPng(png.string()));
    EXPECT_TRUE(std::filesystem::exists(png));
    std::cout << "page: " << png.string() << "\n";
  };
  grab("advanced-page-folded.png");
  // Sets the buttons' state directly and shows the controls by hand, then lays the page out again,
  // because the new heights take effect in setFrameInImageSettings.
  m.mExposureOpenBtn->setOnState(true);
  m.mScanSettingOpenBtn->setOnState(true);
  m.mCalibrationOpenBtn->setOnState(true);
  m.mExposureCbx->setHidden(false);
  m.mExposureField->setHidden(false);
  m.mExposureBtns->setHidden(false);
  m.mHighQualityPopup->setHidden(false);
  m.mCalibrationBtn->setHidden(false);
  m.mCalibrationPopup->setHidden(false);
  m.setFrameInImageSettings();
  grab("advanced-page.png");
}

}  // namespace
