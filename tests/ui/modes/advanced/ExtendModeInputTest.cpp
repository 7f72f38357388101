// The input box through its real controls (typed numbers with Return, pop-up choices) and the
// change of image source: what each writes, what it asks and refuses, what it keeps.

#include <gtest/gtest.h>

#include "ExtendModePanelRig.h"
#include "kit/Application.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusRadioButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/OutputSize.h"
#include "ui/windows/OrientationDialog.h"

namespace {

using extend_rig::AnsweringPort;
using extend_rig::Panel;
using extend_rig::allCorrections;

// A platen template of a whole A4-like page, nothing else.
void platenTemplate(Panel& panel, int unit) {
  // Writes straight to the template crop without refreshing the controls, so a test that reads a
  // field calls setValueOfSelectedCrop() first.
  Quirel_CropInfo& t = panel.templ();
  t.setUnit(unit);
  // With unit 0 the width of 2400 is shown as 8.00, which makes 300 pixels to the inch; the typed
  // numbers in the tests below can be converted with that.
  t.setInputRect_Pixel96({{0, 0}, {2400, 3300}});
  t.setVisiblePreviewSize_Pixel96({2550, 3508});
  t.setResolution(300);
  t.setMagnification(100);
  // 0 stands for no named output size, so none ties the crop to its own proportions.
  t.setOutputSize(0);
}

void typeInputWidth(Panel& panel, const char* text) {
  // Setting the text alone does nothing to the crop; the action called next is what Return in the
  // field triggers.
  panel.mode.mInSizeWTextF->setStringValue(text);
  panel.mode.mInSizeWTextF->InputWidthNumberFAction();
}

// 0.40 cm and 4.0 mm are the same length, so both cases must end at the same width; the version
// flag decides which of the two units the field is read in.
TEST(ExtendModeInput, TheSmallestSideTypedInCentimetresOrMillimetres) {
  struct Case {
    const char* name;
    bool ver1300;
    const char* typed;
  };
  const Case cases[] = {{"0.40 cm", false, "0.40"}, {"4.0 mm", true, "4.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel panel(allCorrections({{"Ver1300Later", c.ver1300}}));
    AnsweringPort port;
    platenTemplate(panel, 1);
    typeInputWidth(panel, c.typed);
    EXPECT_TRUE(port.shown.empty());
    // Without frames the width makes one focused frame from the template.
    ASSERT_EQ(panel.mode.mCropList.size(), 1u);
    const Quirel_CropInfo& made = *panel.mode.mCropList[0];
    EXPECT_TRUE(made.isFocus());
    // 48 pixels of 300 to the inch are 0.16 inch, just over the typed 4 mm (about 47.2 pixels).
    // The factor converts this to the platen's own resolution.
    EXPECT_DOUBLE_EQ(made.getInputWidth_Pixel96(), 48.0 * panel.mode.getPlatenResolution() / 300);
    // Only the width was typed, so the height is the template's.
    EXPECT_DOUBLE_EQ(made.getInputHeight_Pixel96(), 3300);
  }
}

TEST(ExtendModeInput, TypingTheShownValueChangesNothing) {
  Panel panel(allCorrections());
  AnsweringPort port;
  platenTemplate(panel, 0);
  // Fills the field from the template; the next checks need the shown text and the crop to agree.
  panel.mode.setValueOfSelectedCrop(0);
  EXPECT_EQ(panel.mode.mInSizeWTextF->getStringValue(), "8.00");
  EXPECT_FALSE(panel.mode.inputSizeTextFieldChange(0));
  EXPECT_TRUE(panel.mode.mCropList.empty());
  // Too narrow: refused with its message, nothing made.
  typeInputWidth(panel, "0.10");
  EXPECT_EQ(port.shown, std::vector<int>{1110});
  EXPECT_TRUE(panel.mode.mCropList.empty());
}

// Each row types one resolution and names either the bound in the refusal or the value taken. A
// refusal must leave the template at 300 and the shown data size as it was.
TEST(ExtendModeInput, ResolutionBoundsAndThePlatenThumbnailSteps) {
  struct Case {
    const char* name;
    int scannersHighest;  // the initial settings' "MaximumResolution"; 0: not said
    int scanMode;
    bool multiCrop;
    bool preview;
    int typed;
    // The highest resolution allowed, even when the typed one was too low: 24 is refused with 4800
    // or 19200, not with 25.
    int refusedWith;  // 0: taken
    int result;
  };
  // For the feeder and for multi-crop the bound is 600, or the scanner's highest if that is lower,
  // as with 400. On platen thumbnails with a preview the number is first raised to a step and then
  // checked: 1201 becomes 2400, which a scanner of 4800 would take but one of 2000 refuses.
  // Elsewhere the number is taken as typed up to the scanner's highest, or up to 19200 if the
  // scanner does not say.
  const Case cases[] = {
      {"feeder above 600", 0, 4, false, false, 1200, 600, 300},
      {"feeder at 601 on a scanner of 4800", 4800, 4, false, false, 601, 600, 300},
      {"feeder on a scanner of 400", 400, 4, false, false, 401, 400, 300},
      {"multi-crop above 600", 4800, 0, true, false, 601, 600, 300},
      {"below 25", 0, 0, false, false, 24, 19200, 300},
      {"below 25 on a scanner of 4800", 4800, 0, false, false, 24, 4800, 300},
      {"platen thumbnails with a preview", 0, 1, false, true, 1201, 0, 2400},
      {"platen", 0, 0, false, false, 1201, 0, 1201},
      {"platen past the scanner", 4800, 0, false, false, 9600, 4800, 300},
      {"platen one past the scanner", 4800, 0, false, false, 4801, 4800, 300},
      {"platen at the scanner's highest", 4800, 0, false, false, 4800, 0, 4800},
      {"platen thumbnails stepped past the scanner", 4800, 1, false, true, 4700, 0, 4800},
      {"platen thumbnails stepped past a scanner of 2000", 2000, 1, false, true, 1201, 2000, 300},
      {"platen, the scanner's highest not said", 0, 0, false, false, 19201, 19200, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel panel(allCorrections());
    const fnd::Dictionary device{{"OpticalResolution", 4800}, {"MaximumResolution", c.scannersHighest}};
    // The rows with 0 skip this call, so that they run without a known maximum and test the bound
    // of 19200.
    if (c.scannersHighest) panel.mode.getScannerInfo()->setInitSettingData(&device);
    AnsweringPort port;
    platenTemplate(panel, 0);
    panel.mode.mScanMode = c.scanMode;
    panel.mode.mHasPreview = c.preview;
    panel.mode.mMultiCrop = c.multiCrop;
    // Brings the fields up to date with the mode and the template, so the data size read next is
    // the one in force before the typing.
    panel.mode.setValueOfSelectedCrop(0);
    const std::string dataSize = panel.mode.mDataSizeTextF->getTxtF()->stringValue();
    panel.mode.mResComboBox->setIntValue(c.typed);
    // Like Return in the field: setting the value alone would change nothing in the template.
    panel.mode.mResComboBox->TextFiledAction();
    if (c.refusedWith) {
      EXPECT_EQ(port.shown, std::vector<int>{1115});
      EXPECT_EQ(port.bound, c.refusedWith);
      EXPECT_EQ(panel.mode.mResComboBox->getStringValue(), "300") << "the field shows the kept resolution";
      EXPECT_EQ(panel.mode.mDataSizeTextF->getTxtF()->stringValue(), dataSize);
    } else {
      EXPECT_TRUE(port.shown.empty());
    }
    EXPECT_EQ(panel.templ().getResolution(), c.result);
  }
}

// Two colour-mode changes with different outcomes: from 2 to 1 the automatic tone stays, from 3 to
// 1 the named tone setting is dropped.
TEST(ExtendModeInput, ColourModeChangesKeepOrClearTheToneSetting) {
  Panel panel(allCorrections());
  auto& m = panel.mode;
  // The colour mode is held both in the source's record and in the template crop, so a test has to
  // set the two alike before it changes the mode.
  m.mImgSrcSetting[0].colorMode[0] = 2;
  panel.templ().setColorMode(2);
  panel.templ().setAutoTone(3);
  m.mToneCurve = 7;
  // The menu is set up for the platen before an entry is selected in it.
  m.mColorModePopup->setPlatenModeMenu(true);
  m.mColorModePopup->selectAtRepresentedNumber(1);
  m.mColorModePopup->ColorModePopupAction();
  EXPECT_EQ(m.getCurrentColorMode(), 1);
  EXPECT_EQ(panel.templ().getColorMode(), 1);
  EXPECT_EQ(panel.templ().getAutoTone(), 3) << "16 to 8-bit gray keeps the automatic tone";

  // 3 to 1: the named tone setting goes.
  m.mImgSrcSetting[0].colorMode[0] = 3;
  panel.templ().setColorMode(3);
  // Set again so that the 0 expected below can only come from the second change.
  m.mToneCurve = 7;
  m.mColorModePopup->setPlatenModeMenu(true);
  m.mColorModePopup->selectAtRepresentedNumber(1);
  m.mColorModePopup->ColorModePopupAction();
  EXPECT_EQ(m.mToneCurve, 0);
  EXPECT_EQ(panel.templ().getColorMode(), 1);
}

// The same choice is made twice, first answered with No and then with Yes, so the two outcomes
// start from the same state.
TEST(ExtendModeInput, APaperSizeWithAPreviewAsksAndNoKeepsAll) {
  Panel panel(allCorrections());
  AnsweringPort port;
  auto& m = panel.mode;
  m.mHasPreview = true;
  m.mImgSrcSetting[0].paperSize = 0;
  // 0 is the No and 1 the Yes to the question.
  port.answer = 0;
  m.mPaperSizePopup->selectAtRepresentedNumber(10);
  m.mPaperSizePopup->PaperSizePopupAction();
  EXPECT_EQ(port.shown, std::vector<int>{1002});
  EXPECT_EQ(m.mImgSrcSetting[0].paperSize, 0);
  EXPECT_TRUE(m.getHasPreview());
  port.answer = 1;
  // The entry is selected again because the first choice was turned down.
  m.mPaperSizePopup->selectAtRepresentedNumber(10);
  m.mPaperSizePopup->PaperSizePopupAction();
  EXPECT_EQ(m.mImgSrcSetting[0].paperSize, 10);
  EXPECT_EQ(panel.templ().getPaperSize(), 10);
  // The new paper takes away the preview, which is why the question was asked at all.
  EXPECT_FALSE(m.getHasPreview());
  // The expected width is asked from the mode, so the check does not depend on the platen's
  // resolution.
  const SSizeDouble a4 = m.getPaperSizeWH_Pixel96(10);
  EXPECT_EQ(panel.templ().getInputWidth_Pixel96(), a4.width);
}

TEST(ExtendModeInput, TheRatioLockNeedsTwoSidesAboveZero) {
  Panel panel(allCorrections());
  Quirel_CropInfo& t = panel.templ();
  t.setOutputSize(0);
  t.setFixesRatio(false);
  t.setRatio(3, 4);
  // With a width of 0 the sides give no usable ratio, so the lock must stay off and the old 3 to 4
  // must stay in place.
  t.setInputRect_Pixel96({{0, 0}, {0, 500}});
  panel.mode.updateCropByFixesRatio(true, t);
  EXPECT_FALSE(t.isFixesRatio());
  EXPECT_EQ(t.getRatio().width, 3);
  t.setInputRect_Pixel96({{0, 0}, {200, 500}});
  panel.mode.updateCropByFixesRatio(true, t);
  EXPECT_TRUE(t.isFixesRatio());
  // The ratio is taken from the input's own sides, 200 to 500, in place of the 3 to 4 set before.
  EXPECT_EQ(t.getRatio().width, 200);
  EXPECT_EQ(t.getRatio().height, 500);
}

// ---- Source change ----------------------------------------------------------------------------

void chooseSource(Panel& panel, int source) {
  // Selecting the entry only moves the pop-up; its action is what starts the change of source and
  // any question.
  panel.mode.mImgSrcPopup->selectAtRepresentedNumber(source);
  panel.mode.mImgSrcPopup->popUpBTAction();
}

TEST(ExtendModeSource, WithinAFilmPairTheImageStaysAndAPreviewMakesFramesAfresh) {
  // The log is created before the panel, so it is already listening when the first change of
  // source is posted.
  modes_test::PostLog log({Quirel_PostNotification::kOverrideNotification});
  Panel panel(allCorrections({{"FAU", true}}));
  AnsweringPort port;
  auto& m = panel.mode;
  m.changeToFilm(1);
  ASSERT_EQ(m.getImageSource(), 1);
  m.mHasPreview = true;
  m.addCrop(true);
  // 1 and 3 are a pair, and the change within it has its own method; 2 belongs to the other pair
  // and goes through changeToFilm().
  m.changeToSameFilm(3);
  EXPECT_EQ(m.getImageSource(), 3);
  EXPECT_TRUE(port.shown.empty()) << "no question within a pair";
  EXPECT_TRUE(m.getHasPreview()) << "the image stays";
  // The old frames go although the image stays; the two flags below ask for new frames and a
  // redraw from the same preview.
  EXPECT_TRUE(m.mCropList.empty());
  EXPECT_TRUE(m.getCreateFilmCrop());
  EXPECT_TRUE(m.getRedrawPreview());

  // To the other pair the question comes first and the image goes.
  m.changeToFilm(2);
  EXPECT_EQ(port.shown, std::vector<int>{1001});
  EXPECT_EQ(m.getImageSource(), 2);
  EXPECT_FALSE(m.getHasPreview());
  // The input sources told: 1 -> 3, 3 -> 5, 2 -> 4.
  std::vector<int> told;
  // The log holds other posts as well, so they are filtered by name. The posted numbers are not
  // the mode's own source numbers, each being 2 higher here.
  for (const auto& p : log.posts)
    if (p.name == "changeInputSourcePost") told.push_back(static_cast<int>(p.info.intValue("InputSource")));
  EXPECT_EQ(told, (std::vector<int>{3, 5, 4}));
}

TEST(ExtendModeSource, OneSidedToTwoSidedFeederTakesTheLocalePaperUnlessA4OrLetter) {
  struct Case {
    int paper;
    int expected;
  };
  // Paper 13 is replaced by the locale's paper 17, while 10, which is A4, is kept.
  for (const Case c : {Case{13, 17}, Case{10, 10}}) {
    Panel panel(allCorrections({{"ADF", true}, {"TwoSidedADF", true}}));
    AnsweringPort port;
    auto& m = panel.mode;
    // The second value, 17, is the locale's paper that the first case expects.
    m.setDefaultUserLocaleUnits(UserLocaleUnits{0, 17, 5});
    m.changeToADF(5);
    ASSERT_EQ(m.getImageSource(), 5);
    // Resolution and unit are set to 400 and 2, so that the checks at the end can tell whether
    // they were carried over to source 6.
    panel.templ().setResolution(400);
    panel.templ().setUnit(2);
    // Record 2 is the feeder's, used by both source 5 and source 6; the paper is set after the
    // first change so that this change cannot overwrite it.
    m.mImgSrcSetting[2].paperSize = c.paper;
    m.changeToADF(6);
    EXPECT_EQ(m.getImageSource(), 6);
    EXPECT_EQ(m.mImgSrcSetting[2].paperSize, c.expected) << c.paper;
    EXPECT_EQ(panel.templ().getResolution(), 400);
    EXPECT_EQ(panel.templ().getUnit(), 2);
  }
}

// The corrections live in the one template crop while a source is in force, and in that source's
// record while it is not. Each change of source has to save the one set and load the other.
TEST(ExtendModeSource, PlatenToFilmAndBackRestoresThePlatenCorrections) {
  Panel panel(allCorrections({{"FAU", true}}));
  AnsweringPort port;
  auto& m = panel.mode;
  panel.templ().setUnsharpMask(0);
  panel.templ().setDescreen(1);
  m.changeToFilm(1);
  // Film is scanned in mode 3 with thumbnails and in mode 2 without, so the expectation follows
  // the flag.
  EXPECT_EQ(m.getScanMode(), m.mFilmThumbnail ? 3 : 2);
  // Opposite to the platen's 0, so a value carried over from film to platen would show.
  panel.templ().setUnsharpMask(1);
  panel.templ().setGrainCorrect(2);
  m.changeToPlaten(0);
  EXPECT_EQ(m.getImageSource(), 0);
  EXPECT_EQ(panel.templ().getUnsharpMask(), 0);
  EXPECT_EQ(panel.templ().getDescreen(), 1);
  // The film record keeps what the film crop had.
  EXPECT_EQ(m.mImgSrcSetting[1].unsharpMask, 1);
  EXPECT_EQ(m.mImgSrcSetting[1].grain, 2);
  // Nothing in this test sets 1200; it is the resolution the mode itself gives to film.
  EXPECT_EQ(m.mImgSrcSetting[1].resolution, 1200);
}

TEST(ExtendModeSource, LeavingTheFeederGivesThePlatenAWholePlatenAt300) {
  Panel panel(allCorrections({{"ADF", true}}));
  AnsweringPort port;
  auto& m = panel.mode;
  m.changeToADF(5);
  // The platen's record is changed while the feeder is in force, so the return must replace both
  // the A4 and the 600 instead of loading them.
  m.mImgSrcSetting[0].paperSize = 10;
  m.mImgSrcSetting[0].resolution = 600;
  m.changeToPlaten(0);
  EXPECT_EQ(m.mImgSrcSetting[0].paperSize, 0);
  EXPECT_EQ(m.mImgSrcSetting[0].resolution, 300);
  EXPECT_EQ(panel.templ().getResolution(), 300);
  EXPECT_EQ(m.getScanMode(), 0);
}

// The change goes through the pop-up, since a No also has to move the pop-up back.
TEST(ExtendModeSource, NoToTheQuestionChangesNothing) {
  Panel panel(allCorrections({{"FAU", true}}));
  AnsweringPort port;
  port.answer = 0;
  auto& m = panel.mode;
  // Choosing a film source would cost the preview, so the question comes first.
  m.mHasPreview = true;
  // Taken before the choice, to be compared with the records after the No.
  const auto records = m.getImgSrcSettings();
  chooseSource(panel, 1);
  EXPECT_EQ(port.shown, std::vector<int>{1001});
  EXPECT_EQ(m.getImageSource(), 0);
  EXPECT_EQ(m.getImgSrcSettings(), records);
  EXPECT_TRUE(m.getHasPreview());
  EXPECT_EQ(m.mImgSrcPopup->getRepresentedNumber(), 0) << "the pop-up shows the old source again";
}

}  // namespace

// ---- Taking over from the basic tab -----------------------------------------------------------

namespace {

// The basic mode as the hand-over reads it: the scan-mode base's state only.
struct BasicSide {
  explicit BasicSide(const fnd::Dictionary& scanner) : mode(scanner) {
    mode.setDefaultUserLocaleUnits(UserLocaleUnits{1, 10, 3});
    // The tests write to the template crop before the hand-over, so it has to exist by then.
    mode.mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  }
  extend_rig::ValuesMode mode;
};

}  // namespace

// On these scanners the crop objects themselves pass to the advanced mode, and a frame's
// resolution depends on whether it has a named output size.
TEST(ExtendModeHandOver, OlderScannersTakeTheFramesSharedAndTheirViewsStay) {
  Panel panel(allCorrections({{"Ver1400Later", false}, {"Ver1500Later", false}}));
  BasicSide basic(fnd::Dictionary{});
  auto& b = basic.mode;
  b.mScanMode = 0;
  b.mHasPreview = true;
  b.mRotation = 1;
  b.mTemplateCrop->setImageSourceForStandard(1);
  // This frame gets no named output size, in contrast to the next one; that difference decides the
  // resolutions checked below.
  auto free = b.addCrop(true);
  free->setResolution(1200);
  auto named = b.addCrop(true);
  named->setOutputSize(4);
  named->setResolution(600);
  named->setFocus(true);
  named->setImageSource(0);
  // Switched off on the basic side to see that the choice is carried over, which
  // showLargePixelMsg() answers at the end.
  b.mLargePicMsg = false;

  panel.mode.setStandardModeData(&b);
  // The basic mode empties its own list right after.
  b.mCropList.clear();
  auto& a = panel.mode;
  ASSERT_EQ(a.mCropList.size(), 2u);
  // The same object, not a copy; the advanced mode's own share keeps it alive after the basic list
  // was cleared.
  EXPECT_EQ(a.mCropList[0].get(), free.get());
  EXPECT_NE(a.mCropList[0]->getCropView(), nullptr);
  EXPECT_NE(a.mCropList[1]->getCropView(), nullptr);
  EXPECT_EQ(free->getResolution(), 300) << "no output size: the platen's 300";
  EXPECT_EQ(named->getResolution(), 600) << "an output size keeps its own";
  EXPECT_EQ(panel.templ().getResolution(), 300);
  EXPECT_EQ(panel.templ().getDescreen(), 1) << "a basic source 1 hands over with descreening";
  EXPECT_TRUE(a.getHasPreview());
  EXPECT_EQ(a.getRotation(), 1);
  const SSizeDouble platen = a.getPaperSizeWH_Pixel96(0);
  // With rotation 1 the visible area lies on its side, so its width is the platen's height.
  EXPECT_EQ(panel.templ().getVisiblePreviewSize_Pixel96().width, platen.height) << "rotated: swapped";
  EXPECT_FALSE(a.showLargePixelMsg());
}

// The feeder's preview and frame are given up, so both preview flags end false and the list is
// empty although the basic side had all of them.
TEST(ExtendModeHandOver, AnOlderFeederComesOverEmptyOnSourceFive) {
  Panel panel(allCorrections({{"Ver1400Later", false}, {"Ver1500Later", false}}));
  BasicSide basic(fnd::Dictionary{});
  auto& b = basic.mode;
  // Scan mode 4 is the feeder; the source 5 expected below follows from it, as this test sets no
  // source on the basic template.
  b.mScanMode = 4;
  b.mHasPreview = true;
  b.mHasNonThumPreview = true;
  b.addCrop(true);
  panel.mode.setStandardModeData(&b);
  auto& a = panel.mode;
  EXPECT_TRUE(a.mCropList.empty());
  EXPECT_EQ(a.getImageSource(), 5);
  EXPECT_EQ(panel.templ().getImageSource(), 5);
  EXPECT_FALSE(a.getHasPreview());
  EXPECT_FALSE(a.getHasNonThumPreview());
  EXPECT_TRUE(a.getEnableThumbnailBtn());
  EXPECT_EQ(a.getScanMode(), 4);
}

TEST(ExtendModeHandOver, NewerScannersTakeTheSourceAndThePreviewAndAskForOne) {
  Panel panel(allCorrections({{"Ver1300Later", true}}));
  BasicSide basic(fnd::Dictionary{{"Ver1300Later", true}});
  auto& b = basic.mode;
  b.mScanMode = 0;
  b.mHasPreview = true;
  b.mTemplateCrop->setImageSource(0);
  // Added only to show that it is not taken over; on the older scanners above such a frame is.
  b.addCrop(true);
  panel.mode.setStandardModeData(&b);
  auto& a = panel.mode;
  EXPECT_TRUE(a.mCropList.empty()) << "the frames stay with the basic mode";
  EXPECT_EQ(a.getImageSource(), 0);
  EXPECT_TRUE(a.getHasPreview());
  // The resolution comes from the advanced mode's own platen record, not from the basic template.
  EXPECT_EQ(panel.templ().getResolution(), a.getImgSrcSettings()[0].resolution);
  // The preview asked again: no redraw on the platen, frames not made afresh.
  EXPECT_FALSE(a.getRedrawPreview());
  EXPECT_FALSE(a.getCreateFilmCrop());
}

// Both runs pick the other direction in the dialog, so the cancelled run shows that the pick alone
// has no effect.
TEST(ExtendModeInput, TheOrientationDialogTurnsThePaperOnOKAndKeepsItOnCancel) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    Panel panel(allCorrections({{"ADF", true}, {"TwoSidedADF", true}}));
    AnsweringPort port;
    auto& m = panel.mode;
    m.changeToADF(5);
    m.mImgSrcSetting[2].paperSize = 10;
    const SSizeDouble a4 = m.getPaperSizeWH_Pixel96(10);
    // With equal sides the exchange of width and height on OK could not be seen.
    ASSERT_NE(a4.width, a4.height);
    // Queued before the notification below, whose modal run it answers. It runs while the local
    // variables still exist, so capturing them by reference is enough.
    kit::Application::shared().onNextModalWindow([&](kit::Window&) {
      ASSERT_TRUE(m.mOrientationDlg);
      EXPECT_TRUE(m.isModal());
      m.mOrientationDlg->directionMatrix()->performClickOnCell(1, 0);
      if (ok)
        m.mOrientationDlg->okButton()->performClick();
      else
        m.mOrientationDlg->cancelButton()->performClick();
    });
    m.ntf_orientationDialogOpen(fnd::Notification{"", nullptr});
    EXPECT_FALSE(m.mOrientationDlg) << "released after its run";
    EXPECT_FALSE(m.isModal());
    EXPECT_EQ(m.getADFDirection(), ok ? 1 : 0);
    const SSizeDouble in = panel.templ().getInputSize_Pixel96();
    if (ok) {
      // Turning the paper exchanges its sides: the input is now as wide as the A4 page is high.
      EXPECT_EQ(in.width, a4.height);
      EXPECT_EQ(in.height, a4.width);
    }
  }
}

TEST(ExtendModeInput, APixelOutputSizeKeepsItsPixelsOverAResolutionChange) {
  Panel panel(allCorrections());
  auto& m = panel.mode;
  // One size in pixels and one in centimetres among the displayed ones.
  m.createOutputSizeObjects();
  // The crop refers to a size only by its number, so the two numbers must differ from each other
  // to be told apart in the displayed list.
  const int pixelSize = 901;
  const int otherSize = 902;
  // The last argument is the unit, 2 for pixels and 1 for centimetres; it decides whether a change
  // of resolution rescales the output.
  m.mDisplayArray->push_back(std::make_shared<Quirel_OutputSize>(pixelSize, 1, std::string("640 x 480"), 2));
  m.mDisplayArray->push_back(std::make_shared<Quirel_OutputSize>(otherSize, 1, std::string("10 x 15"), 1));
  Quirel_CropInfo& t = panel.templ();
  t.setInputSize_Pixel96(1000, 500);
  t.setOutputSize(pixelSize);
  t.setResolution(300);
  t.setOutputSize_Pixel96({640, 480});
  // The crop still holds 300 when the new 600 comes in, and the old value is needed for the
  // conversion: 640 x 300 / 600 = 320.
  m.updateCropByResolusion(600, t);
  // 640 x 480 pixels at 300 dpi are 320 x 240 platen pixels at 600 dpi: the same pixel count.
  EXPECT_DOUBLE_EQ(t.getOutputSize_Pixel96().width, 320);
  EXPECT_DOUBLE_EQ(t.getOutputSize_Pixel96().height, 240);
  // Taken from the widths: 320 of 1000 is 32 percent, while the heights, 240 of 500, would give
  // 48.
  EXPECT_EQ(t.getMagnification(), 32);
  // A crop of no width keeps its magnification instead of dividing by it.
  t.setInputSize_Pixel96(0, 500);
  // An unlikely value, so that a magnification worked out anew would be noticed.
  t.setMagnification(77);
  m.updateCropByResolusion(300, t);
  EXPECT_EQ(t.getMagnification(), 77);
  {
    t.setInputSize_Pixel96(1000, 500);
    t.setOutputSize(otherSize);
    t.setOutputSize_Pixel96({400, 300});
    // The centimetre size goes through the same call with a higher resolution; its 400 must stay,
    // as a printed length does not depend on the resolution.
    m.updateCropByResolusion(1200, t);
    EXPECT_DOUBLE_EQ(t.getOutputSize_Pixel96().width, 400) << "other units keep their length";
  }
}

namespace {

// In the platen thumbnail mode, a width typed for a thumbnail's crop that has no frame view yet
// gives it one, and the crop takes its automatic tone after the resize.
TEST(ExtendModeInput, AWidthTypedForAThumbnailsCropGivesItAFrameAndItsAutomaticTone) {
  Panel panel(allCorrections());
  AnsweringPort port;
  platenTemplate(panel, 0);
  panel.mode.mScanMode = 1;
  panel.mode.mPlatenThumbnail = true;
  panel.mode.mHasPreview = true;
  // Creating the thumbnail also makes its crop, which is why the list holds one entry right after.
  Quirel_ThumbnailInfo* thumbnail = panel.mode.createThumbnailWithIndex(0, std::nullopt, {{20, 30}, {400, 500}}, false);
  ASSERT_NE(thumbnail, nullptr);
  ASSERT_EQ(panel.mode.mCropList.size(), 1u);
  Quirel_CropInfo& crop = *panel.mode.mCropList[0];
  crop.setSelect(true);
  // The typed width goes to the crop in focus, so the thumbnail's crop is selected and focused
  // first.
  panel.mode.setFocus(&crop);
  // Starts from 0, so the 1 at the end shows that the tone was set by the resize.
  crop.setAutoTone(0);
  // The case depends on a crop without a view; if one were there already, the later check would
  // prove nothing.
  ASSERT_EQ(crop.getCropView(), nullptr);
  typeInputWidth(panel, "1.00");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_NE(crop.getCropView(), nullptr) << "the crop has its frame view";
  // 1.00 in unit 0 is one inch, so the width in pixels equals the platen's resolution.
  EXPECT_DOUBLE_EQ(crop.getInputWidth_Pixel96(), panel.mode.getPlatenResolution());
  EXPECT_EQ(crop.getAutoTone(), 1) << "its automatic tone was taken for the new area";
}

}  // namespace
