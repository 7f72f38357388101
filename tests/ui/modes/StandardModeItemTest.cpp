// The basic mode's panel, its toolbar buttons and preview area, and the enabling of its controls
// by the crop, the preview and the window.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "StandardModeTestRig.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "kit/PopUpButton.h"
#include "kit/TabView.h"
#include "kit/Window.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_ColorPatternButton.h"
#include "ui/controls/CTRLS_DestinationPopup.h"
#include "ui/controls/CTRLS_ImageCorrectText.h"
#include "ui/controls/CTRLS_ImageSourcePopup.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_OutputSizePopup.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_STDCheckBox.h"
#include "ui/controls/CTRLS_STDDirectionButton.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusImageView.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NoFocusView.h"
#include "ui/controls/ToolView.h"
#include "ui/controls/StringField.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"

namespace {

using namespace std_rig;

// The rows whose boxes the before-the-preview test ticks and then expects cleared.
// Row::ColorPattern is a correction row too but stands outside this list, so that test makes no
// claim about it.
const std::array<Row, 7> kBoxes{Row::AutoDoc, Row::AutoPhoto, Row::Book, Row::BackLight,
                                Row::Fading,  Row::RemoveDust, Row::ReduceDustFAU};

}  // namespace

// ---- Menus ----------------------------------------------------------------------------------

TEST(StandardModePanel, MenusFromTheParametersByFilmAdapter) {
  // Each pass builds its own rig, so a menu filled or emptied for one adapter state cannot leak
  // into the next.
  for (bool film : {false, true}) {
    SCOPED_TRACE(film);
    PanelRig rig(itemFlags(1700));
    rig.mode.setStandardItem(nullptr, film);  // no entry: empty menus, no crash
    EXPECT_EQ(rig.mode.getImgSrcPopup()->getPopupBT()->numberOfItems(), 0);
  }
  for (bool film : {false, true}) {
    SCOPED_TRACE(film);
    PanelRig rig(itemFlags(1700, {{"ADF", true}}));
    const fnd::Dictionary p = itemParameters(fnd::Array{0, 4, 1, 5, 6, 12}, fnd::Array{0, 2, 1});
    rig.mode.setStandardItem(&p, film);
    // Without the film adapter 4 and 5 drop out and the others keep the order of the parameters,
    // which is neither sorted nor grouped. Source 6 is offered in both passes because the flags
    // above include a feeder.
    const std::vector<int> expectedSources = film ? std::vector<int>{0, 4, 1, 5, 6, 12} : std::vector<int>{0, 1, 6, 12};
    EXPECT_EQ(itemNumbers(*rig.mode.getImgSrcPopup()), expectedSources);
    EXPECT_EQ(rig.mode.getImgSrcPopup()->getTitleAtAtRepresentedNumber(6), "SIMS6");
    Quirel_CTRLS_DestinationPopup& dst = *rig.mode.getDestinationPopup();
    EXPECT_FALSE(dst.isFilmModeMenu());
    EXPECT_EQ(itemNumbers(dst), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(dst.getTitleAtAtRepresentedNumber(2), "DST2");
    // The destination popup starts with its ordinary menu, entries 0, 2 and 1. Switching it to the
    // film menu takes entry 2 away, so 0 and 1 remain.
    dst.setFilmModeMenu();
    EXPECT_EQ(itemNumbers(dst), (std::vector<int>{0, 1}));
  }
}

// The feeder's sources only with a feeder, the two-sided ones (10 and 11; 6 to 9 read one side)
// only with one that turns the pages.
TEST(StandardModePanel, FeederSourcesAreOfferedOnlyWhereTheScannerHasThem) {
  struct Case {
    bool adf, twoSided;
    std::vector<int> offered;
  };
  // The third case has the two-sided flag without a feeder and must read like the first:
  // TwoSidedADF adds 10 and 11 only on top of ADF. With ADF alone 6 to 9 appear, and with both
  // flags the full list does.
  const Case cases[] = {{false, false, {0, 1, 4, 12}},
                        {true, false, {0, 1, 4, 6, 7, 8, 9, 12}},
                        {false, true, {0, 1, 4, 12}},
                        {true, true, {0, 1, 4, 6, 7, 8, 9, 10, 11, 12}}};
  for (const Case& c : cases) {
    PanelRig rig(itemFlags(1700, {{"ADF", c.adf}, {"TwoSidedADF", c.twoSided}}));
    const fnd::Dictionary p = itemParameters(fnd::Array{0, 1, 4, 6, 7, 8, 9, 10, 11, 12}, fnd::Array{0});
    // The adapter is on in each case, so 4 stays in the menu and the feeder flags alone account
    // for the differences between the lists.
    rig.mode.setStandardItem(&p, true);
    EXPECT_EQ(itemNumbers(*rig.mode.getImgSrcPopup()), c.offered) << c.adf << c.twoSided;
  }
}

// The same destination entry is looked up under a different key by model version: 1300 gives
// "SDST1" for number 1, where 1700 uses the "DST" form, as in "DST2" for number 2. A change to the
// version test in the mode shows here as a wrong title.
TEST(StandardModePanel, OlderModelsTitleDestinationsByTheirOwnKey) {
  PanelRig rig(itemFlags(1300));
  const fnd::Dictionary p = itemParameters(fnd::Array{0}, fnd::Array{1});
  rig.mode.setStandardItem(&p, false);
  EXPECT_EQ(rig.mode.getDestinationPopup()->getTitleAtAtRepresentedNumber(1), "SDST1");
}

TEST(StandardModePanel, OutputSizeMenuByDestination) {
  PanelRig rig(itemFlags(1700));
  const fnd::Dictionary model = itemModelParameters();
  // The model's parameters have to be set before createOutputSizeObjects, and the size lists have
  // to exist before a menu is asked for. The counts below are taken from those lists, so the test
  // does not repeat the sizes themselves.
  rig.mode.setUimParameterDic(&model);
  rig.mode.createOutputSizeObjects();
  // A list that was not made counts as zero sizes, the same as an empty one.
  const auto count = [](const std::optional<Quirel_BaseScanMode::OutputSizeList>& l) {
    return l ? static_cast<int>(l->size()) : 0;
  };
  const int print = count(rig.mode.getPrintArray());
  const int display = count(rig.mode.getDisplayArray());
  const int ocr = count(rig.mode.getOcrArray());
  // With no print sizes, the case for destination 0 could not tell a filled menu from an unfilled
  // one.
  ASSERT_GT(print, 0);
  struct Case {
    int destination, sizes;
    bool addDelete;
  };
  // Destination -1 leaves just the free size. Destinations 2 and 3 share the OCR list but differ
  // in the two closing entries, which 2 does not get.
  for (const Case& c : {Case{-1, 0, false}, Case{0, print, true}, Case{1, display, true}, Case{2, ocr, false},
                        Case{3, ocr, true}}) {
    SCOPED_TRACE(c.destination);
    rig.mode.setMenuItem_OutputSizePopupBT(c.destination);
    const std::vector<int> numbers = itemNumbers(*rig.mode.getOutputSizePopup());
    // One entry for the free size, then the list, then two more where sizes can be added and
    // deleted. A list of four sizes would give 1 + 4 + 2 = 7 entries for destination 0, 1 or 3,
    // and 5 for destination 2.
    ASSERT_EQ(static_cast<int>(numbers.size()), 1 + c.sizes + (c.addDelete ? 2 : 0));
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_EQ(rig.mode.getOutputSizePopup()->getTitleAtAtRepresentedNumber(0), "IDS_SIM_SIZE_FREE");
    if (c.addDelete) {
      // The two extra entries close the menu in a fixed order, -100 and then -1, told apart from
      // real sizes by their negative numbers.
      EXPECT_EQ(numbers[numbers.size() - 2], -100);
      EXPECT_EQ(numbers.back(), -1);
    } else if (c.sizes > 0) {
      EXPECT_NE(numbers.back(), -1);
    }
  }
}

// ---- Layout ---------------------------------------------------------------------------------

TEST(StandardModePanel, StepsStackFromTheTopAndHiddenOnesTakeNoRoom) {
  PanelRig rig(itemFlags(1500));
  rig.mode.setFrameStandardItem();
  // The stack begins 10 points under the top of the content. Coordinates grow upward, so each step
  // lies at a smaller y than the one before it.
  const double top = rig.contentHeight() - 10;
  // The order here is the order on screen from the top down. A height of -1 means that the height
  // is not checked: the correction group's depends on which rows it shows, as later tests work
  // out.
  const std::array<std::pair<Step, double>, 7> steps{
      {{Step::ImageSource, 54}, {Step::Preview, 65}, {Step::Destination, 54}, {Step::OutputSize, 78},
       {Step::AdjustCrop, 32}, {Step::ImageCorrect, -1}, {Step::Scan, 65}}};
  double y = top;
  for (const auto& [step, height] : steps) {
    const fnd::Rect frame = rig.mode.getStepView(step)->frame();
    if (height > 0) {
      EXPECT_EQ(frame.size.height, height);
    }
    // A step's bottom edge is the previous bottom edge less its own height, with no gap between.
    // Image source ends at top - 54, Preview at top - 54 - 65 = top - 119, Destination at top -
    // 173. The actual frame height is used so that the unchecked correction group still carries
    // the walk on to Scan.
    EXPECT_EQ(frame.origin.y, y - frame.size.height);
    EXPECT_EQ(frame.origin.x, 0);
    EXPECT_EQ(frame.size.width, rig.tabs.getTabView()->contentRect().size.width);
    y = frame.origin.y;
  }
  const double scanBottom = y;
  // Hiding Preview moves everything below it up by its height.
  rig.mode.getStepView(Step::Preview)->setHidden(true);
  // Hiding a view does not move the others by itself here; the layout has to be run again to close
  // the gap.
  rig.mode.setFrameStandardItem();
  // Destination is 54 high, so its origin plus 54 is its top edge, which must now meet the bottom
  // of the image source step at top - 54.
  EXPECT_EQ(rig.mode.getStepView(Step::Destination)->frame().origin.y + 54, top - 54);
  // Scan moves up by Preview's 65 points, which is plus because y grows upward.
  EXPECT_EQ(rig.mode.getStepView(Step::Scan)->frame().origin.y, scanBottom + 65);
}

TEST(StandardModePanel, OutputSizeStepFollowsItsLabelHeight) {
  // A label of 34 is taller than the 23 point icon, so it sets the room at the bottom of the step.
  // The icon is lined up with the label's top at 34 - 23 = 11, the popup starts at 34, the title
  // 26 higher at 60, and the dots 20 above the popup's origin at 54.
  const auto tall = Quirel_StandardMode::outputSizeStepFrames(34);
  EXPECT_EQ(tall.icon, fnd::Rect(95, 11, 23, 23));
  EXPECT_EQ(tall.label, fnd::Rect(120, 0, 200, 34));
  EXPECT_EQ(tall.popup.origin.y, 34);
  EXPECT_EQ(tall.title.origin.y, 60);
  EXPECT_EQ(tall.dotY, 54);
  // A label of 16 is widened to a height of 20 and still is lower than the icon. The icon then
  // sits at 0 rather than at a negative y, and the popup starts at 23, which puts the dots at 23 +
  // 20 = 43.
  const auto oneLine = Quirel_StandardMode::outputSizeStepFrames(16);
  EXPECT_EQ(oneLine.icon, fnd::Rect(95, 0, 23, 23));
  EXPECT_EQ(oneLine.label, fnd::Rect(120, 0, 200, 20));
  EXPECT_EQ(oneLine.popup.origin.y, 23);  // never below the icon's 23 points
  EXPECT_EQ(oneLine.dotY, 43);
  // The step built with the real label stays 78 high whatever the label needs.
  PanelRig rig(itemFlags(1500));
  EXPECT_EQ(rig.mode.getStepView(Step::OutputSize)->frame().size.height, 78);
}

TEST(StandardModePanel, CorrectionRowsByModelFeatures) {
  for (bool autoDoc : {false, true}) {
    SCOPED_TRACE(autoDoc);
    PanelRig rig(itemFlags(1700, {{"AutoDocCorrect", autoDoc}, {"AutoPhotoCorrect", true}}));
    // Rows are packed from the bottom at a pitch of 30 points. The automatic document row lies
    // under the photo row, so without that feature the photo row drops from 66 to 36.
    EXPECT_EQ(rig.mode.getCorrectRowView(Row::AutoPhoto)->frame().origin.y, autoDoc ? 66 : 36);
    const double fadingY = rig.mode.getCorrectRowView(Row::Fading)->frame().origin.y;
    // Fading, RemoveDust and ReduceDustFAU share one place in the group, so their frames have the
    // same y. Code that packs or hides rows must not expect each row to have a y of its own.
    EXPECT_EQ(rig.mode.getCorrectRowView(Row::RemoveDust)->frame().origin.y, fadingY);
    EXPECT_EQ(rig.mode.getCorrectRowView(Row::ReduceDustFAU)->frame().origin.y, fadingY);
    const double titleY = rig.mode.getImageCorrectText()->getTextFRect().origin.y;
    // The title stands one row pitch above the topmost row, and the group ends 32 points above the
    // title's origin. Moving a row therefore moves the title and changes the group's height as
    // well.
    EXPECT_EQ(titleY, fadingY + 30);
    EXPECT_EQ(rig.mode.getStepView(Step::ImageCorrect)->frame().size.height, titleY + 32);
  }
  // An older model's group has 20 points from the title's origin to its top edge instead of 32,
  // and its automatic document box is inset 4 points further than the book box, 124 against 120.
  PanelRig old(itemFlags(1300));
  const double titleY = old.mode.getImageCorrectText()->getTextFRect().origin.y;
  EXPECT_EQ(old.mode.getStepView(Step::ImageCorrect)->frame().size.height, titleY + 20);
  EXPECT_EQ(old.mode.getCorrectCheckBox(Row::Book)->getCheckBoxRect(), fnd::Rect(120, 2, 195, 26));
  EXPECT_EQ(old.mode.getCorrectCheckBox(Row::AutoDoc)->getCheckBoxRect(), fnd::Rect(124, 2, 196, 26));
}

// A correction row with a picture of its own for the unavailable state is not greyed again by
// its view; an older model's row without one is, and the two automatic rows never are.
TEST(StandardModePanel, OnlyRowsWithAnUnavailablePictureAndTheAutomaticRowsAreNotGreyedByTheView) {
  for (const int version : {1300, 1500}) {
    SCOPED_TRACE(version);
    PanelRig rig(itemFlags(version, {{"AutoDocCorrect", true}, {"AutoPhotoCorrect", true}}));
    // Versions 1300 and 1500 lie on either side of 1400, from where the rows bring their own
    // unavailable picture.
    const bool ownPicture = version >= 1400;
    for (const Row row : {Row::Book, Row::BackLight, Row::Fading, Row::RemoveDust}) {
      Quirel_CTRLS_STDCheckBox* box = rig.mode.getCorrectCheckBox(row);
      EXPECT_EQ(box->hasDisableImage(), ownPicture);
      // The two settings must be opposites: with a separate picture the view must not dim it as
      // well, and without one the view's greying is what shows the row as unavailable.
      EXPECT_EQ(box->getImageView()->grayoutWhenDisable(), !ownPicture);
    }
    for (const Row row : {Row::AutoDoc, Row::AutoPhoto})
      EXPECT_FALSE(rig.mode.getCorrectCheckBox(row)->getImageView()->grayoutWhenDisable());
  }
}

TEST(StandardModePanel, NewestGroupOfTwoRowsPacksTo92) {
  PanelRig rig(itemFlags(1700, {{"FadingCorrect", true}, {"BackLightCorrect", true}}));
  // Hides the correction rows other than Fading and BackLight, so that exactly two rows are left
  // to pack.
  for (Row row : {Row::ColorPattern, Row::AutoDoc, Row::AutoPhoto, Row::Book, Row::RemoveDust, Row::ReduceDustFAU})
    rig.mode.getCorrectRowView(row)->setHidden(true);
  // Hidden rows keep their old places until the group is packed again. This call also restacks the
  // steps under it, which the last check relies on, as no other layout call is made here.
  rig.mode.setFrameInImageCorrectView();
  const fnd::Rect group = rig.mode.getStepView(Step::ImageCorrect)->frame();
  // Two rows at 30 points put the title at 60, and 32 more make 92. Fading then lies at 60 - 30 =
  // 30 and BackLight at 60 - 60 = 0, right on the group's lower edge.
  EXPECT_EQ(group.size.height, 92);
  // The rows lie under the title, inside the group, in packing order.
  const double titleY = rig.mode.getImageCorrectText()->getTextFRect().origin.y;
  EXPECT_EQ(rig.mode.getCorrectRowView(Row::Fading)->frame().origin.y, titleY - 30);
  EXPECT_EQ(rig.mode.getCorrectRowView(Row::BackLight)->frame().origin.y, titleY - 60);
  EXPECT_GE(rig.mode.getCorrectRowView(Row::BackLight)->frame().origin.y, 0);
  // The Scan step follows the shrunken group.
  EXPECT_EQ(rig.mode.getStepView(Step::Scan)->frame().maxY(), group.origin.y);
}

TEST(StandardModePanel, ScanStepHoldsBothNumbersAndTheArrowsStartHidden) {
  PanelRig rig(itemFlags(1500));
  // Both number pictures are made with the step and one is hidden, so a later change of number can
  // swap their visibility instead of building a view.
  EXPECT_FALSE(rig.mode.getScanNumberImage(false)->isHidden());
  EXPECT_TRUE(rig.mode.getScanNumberImage(true)->isHidden());
  ASSERT_NE(rig.mode.getPreviewView(), nullptr);
  EXPECT_EQ(rig.mode.getPreviewView()->platenTitle(), "IDS_PREVIEW_GUIDE");
  EXPECT_EQ(rig.mode.getPreviewView()->adfTitle(), "IDS_PREVIEW_GUIDE_ADF");
  // The preview's scroll view has to hang in the preview frame and not in the tab, although the
  // mode makes the preview itself.
  EXPECT_EQ(rig.mode.getPreviewView()->getScrollView()->superview(), rig.previewFrame.getFrameView());
}

// ---- Toolbar --------------------------------------------------------------------------------

TEST(StandardModePanel, ToolbarButtonsByGeneration) {
  struct Case {
    int version;
    bool platenThumbnail;
    std::size_t buttons;
  };
  // On version 1500 the platen thumbnail flag is worth one more button, 13 against 12. Version
  // 1400 has 10 even with the flag set.
  for (const Case& c : {Case{1400, true, 10}, Case{1500, false, 12}, Case{1500, true, 13}}) {
    // Puts both values into one number for the failure message: 1500 with the flag reads 15001,
    // without it 15000.
    SCOPED_TRACE(c.version * 10 + c.platenThumbnail);
    PanelRig rig(itemFlags(c.version, {{"PlatenThumbnail", c.platenThumbnail}}));
    const auto& items = rig.toolView->getToolView()->subviews();
    EXPECT_EQ(items.size(), c.buttons);
    for (kit::View* item : items) EXPECT_EQ(item->frame().size, fnd::Size(25, 25));
  }
}

// ---- Enabling -------------------------------------------------------------------------------

TEST(StandardModeEnabling, BeforeTheFirstPreviewEveryBoxIsOffAndDisabled) {
  // The features are switched on so that a box found disabled below cannot be put down to a model
  // that lacks the correction.
  const fnd::Dictionary flags = itemFlags(1700, {{"VEXA", true}, {"ReduceDustForFAU", true}, {"FadingCorrect", true},
                                                 {"BackLightCorrect", true}, {"BookCorrect", true},
                                                 {"AutoDocCorrect", true}, {"AutoPhotoCorrect", true},
                                                 {"ColorPattern", true}});
  struct Case {
    int scanMode, imageSource;
    bool outputSizeUsable, scanUsable;
  };
  // The first two cases keep the output size and the scan usable without a preview. The third is
  // film, scan mode 2 with source 4, where both have to wait for one.
  for (const Case& c : {Case{0, 0, true, true}, Case{0, 2, true, true}, Case{2, 4, false, false}}) {
    SCOPED_TRACE(c.scanMode);
    PanelRig rig(flags);
    rig.mode.setDefaultSetting(nullptr);
    rig.mode.mScanMode = c.scanMode;
    rig.mode.mImageSource = c.imageSource;
    // The boxes are ticked and the crop asks for book and fading correction before the update, so
    // the cleared boxes are the work of setValueOfSelectedCrop and not merely their starting
    // state. What the crop asks for must not win over the missing preview.
    for (Row row : kBoxes) rig.mode.getCorrectCheckBox(row)->check(true);
    rig.mode.mTemplateCrop->setBookCorrect(3);
    rig.mode.mTemplateCrop->setFadingCorrect(3);
    rig.mode.setValueOfSelectedCrop(false);
    for (Row row : kBoxes) {
      SCOPED_TRACE(static_cast<int>(row));
      EXPECT_FALSE(rig.mode.getCorrectCheckBox(row)->isChecked());
      EXPECT_FALSE(rig.mode.getCorrectCheckBox(row)->isEnabled());
    }
    EXPECT_EQ(rig.mode.getOutputSizePopup()->isEnabled(), c.outputSizeUsable);
    EXPECT_EQ(rig.mode.getScanButton()->getColorPushBT()->isEnabled(), c.scanUsable);
    // Preview has to stay usable in each case, since it is the way out of this state.
    EXPECT_TRUE(rig.mode.getPreviewButton()->getColorPushBT()->isEnabled());
  }
}

TEST(StandardModeEnabling, FeederDisablesPreviewAndOutputSizeButNotAutoDocument) {
  PanelRig rig(itemFlags(1700, {{"AutoDocCorrect", true}}));
  rig.mode.setDefaultSetting(nullptr);
  rig.mode.mScanMode = 4;
  rig.mode.mImageSource = 6;
  rig.mode.mTemplateCrop->setAutoDocCorrect(1);
  rig.mode.setValueOfSelectedCrop(false);
  EXPECT_FALSE(rig.mode.getPreviewButton()->getColorPushBT()->isEnabled());
  EXPECT_FALSE(rig.mode.getOutputSizePopup()->isEnabled());
  EXPECT_FALSE(rig.mode.getCorrectRowView(Row::AutoDoc)->isHidden());
  // The automatic document row is the exception to the rule that boxes are off before a preview:
  // with feeder source 6 it stays visible and enabled, and it takes its tick from the crop's value
  // of 1.
  EXPECT_TRUE(rig.mode.getCorrectCheckBox(Row::AutoDoc)->isEnabled());
  EXPECT_TRUE(rig.mode.getCorrectCheckBox(Row::AutoDoc)->isChecked());
}

TEST(StandardModeEnabling, ColourSettingAndFreeSizeDisableTheirControls) {
  PanelRig rig(itemFlags(1700, {{"FadingCorrect", true}, {"BackLightCorrect", true}, {"AutoDocCorrect", true}}));
  rig.mode.setDefaultSetting(nullptr);
  rig.mode.mHasPreview = true;
  rig.mode.mImageSource = 0;
  rig.mode.mTemplateCrop->setColorMode(3);
  rig.mode.mTemplateCrop->setFadingCorrect(3);
  rig.mode.mTemplateCrop->setBackLightCorrect(3);
  rig.mode.mTemplateCrop->setOutputSize(0);
  // The first update shows the controls as usable under the preferences the rig starts with.
  // Without that, the disabled boxes after the change could not be credited to the colour setting.
  // Output size 0 is the free size, which has no sides to swap, so the direction button is off.
  rig.mode.setValueOfSelectedCrop(false);
  EXPECT_TRUE(rig.mode.getCorrectCheckBox(Row::Fading)->isChecked());
  EXPECT_TRUE(rig.mode.getCorrectCheckBox(Row::BackLight)->isEnabled());
  EXPECT_FALSE(rig.mode.getDirectionButton()->getIconBT()->isEnabled());
  Quirel_PreferenceInfo prefs;
  // The setting is made for colour mode 3, the one the crop uses.
  prefs.setColorSetting(3, 1);
  // The mode is given its own copy of the preferences, and the update is then run again so that
  // the boxes are worked out from them.
  rig.mode.setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>(prefs));
  rig.mode.setValueOfSelectedCrop(false);
  for (Row row : {Row::Fading, Row::BackLight, Row::AutoDoc}) {
    EXPECT_FALSE(rig.mode.getCorrectCheckBox(row)->isChecked());
    EXPECT_FALSE(rig.mode.getCorrectCheckBox(row)->isEnabled());
  }
}

TEST(StandardModeEnabling, DisablingLaysOneOverlayAndEnablingTakesItAway) {
  PanelRig rig(itemFlags(1500));
  rig.mode.setDefaultSetting(nullptr);
  kit::View* content = rig.mainWindow->getWindow()->contentView();
  // The overlay is a subview of the window's content, so counting subviews before and after shows
  // whether one was added, doubled or taken away.
  const std::size_t before = content->subviews().size();
  rig.mode.setEnabledAllControl(false);
  // The first disabling redraws the whole window; the data source's second one, with the window
  // already under its overlay, changes nothing a person sees and leaves it as drawn.
  EXPECT_TRUE(content->needsDisplay());
  // The mark is cleared by hand so that a redraw asked for by the second disabling would show up
  // as a new mark.
  content->setNeedsDisplay(false);
  rig.mode.setEnabledAllControl(false);
  EXPECT_FALSE(content->needsDisplay());
  EXPECT_EQ(content->subviews().size(), before + 1);
  EXPECT_TRUE(rig.mode.isModal());
  EXPECT_FALSE(rig.mainWindow->getWindow()->isEnabled());
  EXPECT_FALSE(rig.mode.getImgSrcPopup()->isEnabled());
  EXPECT_FALSE(rig.mode.getScanButton()->getColorPushBT()->isEnabled());
  EXPECT_FALSE(rig.prefBtn.getPushBT()->isEnabled());
  // The base's own disabling shares the overlay.
  rig.mode.setEnabledMainWindow(false);
  EXPECT_EQ(content->subviews().size(), before + 1);
  // A single enabling undoes the three disablings before it. The state is on or off and is not
  // counted, so callers need not pair their calls.
  rig.mode.setEnabledAllControl(true);
  EXPECT_EQ(content->subviews().size(), before);
  // The pointer must go back to null with the overlay, as it is what tells whether the window is
  // covered.
  EXPECT_EQ(rig.mode.mWindowMaskView, nullptr);
  EXPECT_FALSE(rig.mode.isModal());
  EXPECT_TRUE(rig.mode.getImgSrcPopup()->isEnabled());
  EXPECT_TRUE(rig.mode.getScanButton()->getColorPushBT()->isEnabled());
  EXPECT_TRUE(rig.closeBtn.getPushBT()->isEnabled());
  // A closing window is left alone.
  rig.mainWindow->getWindow()->setCloseFlg(true);
  // Once the close flag is set, disabling adds no overlay and leaves the window enabled.
  rig.mode.setEnabledAllControl(false);
  EXPECT_EQ(content->subviews().size(), before);
  EXPECT_TRUE(rig.mainWindow->getWindow()->isEnabled());
}

TEST(StandardModeEnabling, ToolTipsFollowTheEnabledState) {
  PanelRig rig(itemFlags(1500));
  kit::Control* popup = rig.mode.getImgSrcPopup()->getPopupBT();
  // An enabled control that already has a tip keeps it, while controls without one are given
  // theirs by the same call.
  popup->setToolTip("mine");
  rig.mode.setEnabledToolTips();
  EXPECT_EQ(popup->toolTip(), "mine");
  EXPECT_EQ(rig.mode.getScanButton()->getColorPushBT()->toolTip(), "IDC_MS_BTN_MULTI_SCAN");
  EXPECT_EQ(rig.mode.getDirectionButton()->getTitleTxt()->toolTip(), "IDC_SP_SWAPASPECT_BTN");
  EXPECT_EQ(rig.mode.getCorrectCheckBox(Row::AutoPhoto)->getCheckBox()->toolTip(), "");
  rig.mode.getImgSrcPopup()->setEnabled(false);
  rig.mode.getDirectionButton()->setEnabled(false);
  rig.mode.setEnabledToolTips();
  // Disabling a control does not clear its tip; the next setEnabledToolTips does. The custom
  // "mine" is lost at this point, so enabling again brings the mode's own text and not the earlier
  // one.
  EXPECT_EQ(popup->toolTip(), "");
  EXPECT_EQ(rig.mode.getDirectionButton()->getTitleTxt()->toolTip(), "");
  rig.mode.getImgSrcPopup()->setEnabled(true);
  rig.mode.setEnabledToolTips();
  EXPECT_EQ(popup->toolTip(), "IDC_SP_CMB_SOURCESELECT");
}

// ---- The information panel ------------------------------------------------------------------

TEST(StandardModeEnabling, InformationPanelFilledWhenShownOrForced) {
  PanelRig rig(itemFlags(1700, {{"FadingCorrect", true}, {"BookCorrect", true}}));
  const fnd::Dictionary p = itemParameters(fnd::Array{0, 4}, fnd::Array{0});
  rig.mode.setStandardItem(&p, true);
  Quirel_InfoDialog* info = rig.mode.getInfoDialog();
  ASSERT_NE(info, nullptr);
  ASSERT_FALSE(info->isVisible());
  Quirel_CropInfo crop;
  crop.setColorMode(3);
  crop.setResolution(600);
  crop.setUnit(2);
  crop.setInputRect_Pixel96({{0, 0}, {300, 150}});
  crop.setOutputSize_Pixel96({300, 150});
  crop.setFadingCorrect(3);
  crop.setBookCorrect(3);
  const std::string before = info->valueText(Quirel_InfoDialog::Row::InputW);
  // The last argument forces the filling. While the panel is hidden and nothing forces it, the
  // text must stay what it was when read just above.
  rig.mode.setValueInfoDialog(crop, false, false);
  EXPECT_EQ(info->valueText(Quirel_InfoDialog::Row::InputW), before);  // hidden, not forced
  rig.mode.setValueInfoDialog(crop, false, true);
  // Pixels at the crop's own resolution: 300 platen pixels at 300 dpi are 600 at 600 dpi.
  EXPECT_NE(info->valueText(Quirel_InfoDialog::Row::InputW).find("600"), std::string::npos);
  // Compares the two rows with each other, so the test holds whatever wording they share.
  EXPECT_EQ(info->valueText(Quirel_InfoDialog::Row::Fading), info->valueText(Quirel_InfoDialog::Row::Grain));
  // Film without a preview counts no crops.
  rig.mode.mScanMode = 2;
  rig.mode.setValueInfoDialog(crop, false, true);
  EXPECT_EQ(info->valueText(Quirel_InfoDialog::Row::NumberCrop), "-");
}

// ---- A picture ------------------------------------------------------------------------------

TEST(StandardModePanel, PanelPicture) {
  // Unlike the other panels this one takes its strings from the main bundle, so the picture shows
  // real titles, and it is given a size of 560.
  PanelRig rig(std::make_shared<Quirel_PVLocalizedString>(fnd::Bundle::main().identifier()), itemFlags(1700, {{"FadingCorrect", true}, {"BackLightCorrect", true}, {"BookCorrect", true},
                                {"AutoDocCorrect", true}, {"ColorPattern", true}}),
               560);
  const fnd::Dictionary model = itemModelParameters();
  rig.mode.setUimParameterDic(&model);
  rig.mode.createOutputSizeObjects();
  rig.mode.setStandardItem(&model.dictionary("StandardMode"), false);
  kit::Window& window = *rig.mainWindow->getWindow();
  // The toolbar and the preview frame right of the tab, as the window controller places them.
  rig.mainWindow->addWindowItem(rig.toolView->getToolView());
  rig.mainWindow->addWindowItem(rig.previewFrame.getFrameView());
  rig.toolView->setToolViewRect(400, 0, 440, 25);
  rig.previewFrame.setFrameViewRect(400, 20, 440, 100);
  rig.mode.showTab();
  rig.mode.didShowTabView();
  rig.mode.setEnabledAllControl(true);
  const std::string png = (std::filesystem::current_path() / "standard_mode_panel.png").string();
  // A picture left from an earlier run would satisfy the check for the file at the end.
  std::filesystem::remove(png);
  window.makeKeyAndOrderFront();
  bool grabbed = false;
  fnd::RunLoop::main().performAfterDelay(0.05, [&] {
    // Draws at once, so the grab does not depend on whether the loop has got round to drawing.
    window.contentView()->display();
    grabbed = window.grabToPng(png);
    fnd::RunLoop::main().stop();
  });
  // Returns as soon as the callback stops the loop, or after five seconds. In the latter case
  // grabbed is still false and the test fails instead of hanging.
  fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 5);
  EXPECT_TRUE(grabbed);
  EXPECT_TRUE(std::filesystem::exists(png));
}

// Disabling leaves the drawing to the loop's next pass: once it ran, the window shows the
// overlay over disabled controls without anyone asking for a redraw.
TEST(StandardModePanel, DisabledPanelIsDrawnByTheLoop) {
  PanelRig rig(std::make_shared<Quirel_PVLocalizedString>(fnd::Bundle::main().identifier()), itemFlags(1700, {{"FadingCorrect", true}, {"BackLightCorrect", true}, {"BookCorrect", true},
                                {"AutoDocCorrect", true}, {"ColorPattern", true}}),
               560);
  const fnd::Dictionary model = itemModelParameters();
  rig.mode.setUimParameterDic(&model);
  rig.mode.createOutputSizeObjects();
  rig.mode.setStandardItem(&model.dictionary("StandardMode"), false);
  kit::Window& window = *rig.mainWindow->getWindow();
  // The toolbar and the preview frame right of the tab, as the window controller places them.
  rig.mainWindow->addWindowItem(rig.toolView->getToolView());
  rig.mainWindow->addWindowItem(rig.previewFrame.getFrameView());
  rig.toolView->setToolViewRect(400, 0, 440, 25);
  rig.previewFrame.setFrameViewRect(400, 20, 440, 100);
  rig.mode.showTab();
  rig.mode.didShowTabView();
  rig.mode.setEnabledAllControl(true);
  window.makeKeyAndOrderFront();
  const std::string png = (std::filesystem::current_path() / "standard_mode_disabled.png").string();
  std::filesystem::remove(png);
  bool grabbed = false;
  // The two steps are nested so that the loop gets a pass between them. Disabling and grabbing in
  // one callback would take the picture before the loop could draw the overlay, and calling
  // display() here would hide a missing redraw request.
  fnd::RunLoop::main().performAfterDelay(0.05, [&] {
    rig.mode.setEnabledAllControl(false);
    fnd::RunLoop::main().performAfterDelay(0.05, [&] {
      grabbed = window.grabToPng(png);
      fnd::RunLoop::main().stop();
    });
  });
  // The grab stops the loop; the limit only ends a loop that never got there, and is wide
  // because a loaded machine may take seconds to make and draw the window.
  fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 60);
  EXPECT_TRUE(grabbed);
  // The overlay must still be in place after the loop has ended, so the drawing pass has not
  // undone the disabling.
  EXPECT_NE(rig.mode.mWindowMaskView, nullptr);
  EXPECT_FALSE(rig.mode.getScanButton()->getColorPushBT()->isEnabled());
}

// The mode stops observing before its controls go: a control that posts while it is taken down
// reaches no half-destroyed mode. When its first control goes, the centre holds no more than it
// did before the mode was made.
TEST(StandardModePanel, ItsObservationsEndBeforeItsControlsGo) {
  struct Probe : kit::View {
    std::function<void()> gone;
    // A destructor's body runs before those of its base classes, so the callback fires while the
    // popup button is being taken down and before the view part of the probe is gone.
    ~Probe() override {
      if (gone) gone();
    }
  };
  fnd::NotificationCenter center;
  Quirel_CTRLS_TabView tabs{true, false, false};
  tabs.getTabView()->setFrame(fnd::Rect(0, 0, 340, 638));
  // Counted after the tab view is made, so anything it registers is not mistaken for the mode's.
  const std::size_t before = center.observerCount();
  auto mode = std::make_unique<Quirel_StandardMode>(center);
  mode->setScannerInfo(modes_test::scannerWith(itemFlags(1700)));
  mode->setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>());
  mode->createStandardItem(&tabs);
  const fnd::Dictionary p = itemParameters(fnd::Array{0, 1}, fnd::Array{0});
  mode->setStandardItem(&p, false);
  // If the mode observed nothing, the comparisons at the end would hold without proving anything.
  ASSERT_GT(center.observerCount(), before) << "the mode observes its controls";
  // Empty until the probe fires, which keeps "never destroyed" apart from a count of zero.
  std::optional<std::size_t> atTeardown;
  auto probe = std::make_unique<Probe>();
  probe->gone = [&] { atTeardown = center.observerCount(); };
  // The popup button takes ownership of the probe, so the probe dies with that control and not at
  // the end of the test.
  mode->getImgSrcPopup()->getPopupBT()->addSubview(std::move(probe));
  mode.reset();
  ASSERT_TRUE(atTeardown.has_value()) << "the control went with the mode";
  // This count was taken in the middle of the mode's destruction. Were the observers removed only
  // after the controls, it would still be above the starting count, though the final check below
  // would pass.
  EXPECT_EQ(*atTeardown, before);
  EXPECT_EQ(center.observerCount(), before);
}
