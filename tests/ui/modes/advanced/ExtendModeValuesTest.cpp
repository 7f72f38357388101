// The advanced panel showing the crop in hand and enabling its controls, in a real main window
// over the model's menus: lengths and data sizes as shown, the corrections each colour mode and
// preview state offers, the buttons by situation, the whole window switched off and on.

#include <gtest/gtest.h>

#include <filesystem>

#include "ExtendModePanelRig.h"
#include "TestEnvironment.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "kit/Color.h"
#include "kit/PopUpButton.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/IconBezelCGButton.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NoFocusTextField.h"
#include "ui/controls/NumberField.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/settings/InfoDialog.h"

namespace {

using extend_rig::Panel;
using extend_rig::ValuesMode;
using extend_rig::allCorrections;

// The tests set the mode's state fields by hand, call one display or enabling method, then read
// the texts and controls. Changing a field such as mHasPreview, mScanMode or mMultiCrop is
// followed by a fresh call before the controls are checked. A bare ValuesMode serves for pure
// calculations, while Panel adds the real window and its controls. Later tests follow the overlay
// that blocks the window, the messages sent to other parts and the settings written at the end.
// This helper counts a missing or hidden pop-up as not enabled.
bool popupEnabled(const Quirel_CTRLS_PopupButton* p) { return p && p->isEnabled() && !p->isHidden(); }

// ---- Value display ----------------------------------------------------------------------------

TEST(ExtendModeValues, LengthsAreCutNotRoundedInEachUnit) {
  struct Case {
    const char* name;
    bool ver1300;
    double pixels;  // at the platen's 300 dpi
    int unit;
    int resolution;
    const char* shown;
  };
  // Worked values: 2.999 inches would round to 3.00 but is cut to 2.99. 118 pixels are 118 / 300 *
  // 2.54 = 0.99907 cm, shown as 0.99, or as 9.9 in millimetres. In unit 2 the length is scaled to
  // the crop's resolution: 100 * 600 / 300 = 200, and 100 * 1000 / 300 = 333.33, shown as 333.
  const Case cases[] = {
      {"2.999 inches", false, 2.999 * 300, 0, 300, "2.99"},
      {"centimetres, 2 decimals", false, 118, 1, 300, "0.99"},
      {"millimetres from 1300 on, 1 decimal", true, 118, 1, 300, "9.9"},
      {"pixels at the crop's resolution", false, 100, 2, 600, "200"},
      {"pixels cut", false, 100, 2, 1000, "333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValuesMode mode(fnd::Dictionary{{"Ver1300Later", c.ver1300}});
    EXPECT_EQ(mode.lengthText(c.pixels, c.unit, c.resolution), c.shown);
  }
}

TEST(ExtendModeValues, DataSizeTextAndTheRedLimit) {
  const auto strings = std::make_shared<Quirel_PVLocalizedString>(fnd::Bundle::main().identifier());
  ValuesMode mode(fnd::Dictionary{});
  mode.setPVLocalizedString(strings);
  // Exactly 1,048,576 bytes still count as kilobytes; one byte more moves to megabytes.
  EXPECT_EQ(mode.dataSizeText(1048576), "1024.00 KB");
  EXPECT_EQ(mode.dataSizeText(1048577), "1.00 MB");
  // 100 / 1024 = 0.0977 is cut to 0.09. The 5 bytes below would be cut to 0.00, so the smallest
  // text shown is 0.01.
  EXPECT_EQ(mode.dataSizeText(100), "0.09 KB");
  EXPECT_EQ(mode.dataSizeText(5), "0.01 KB");
  EXPECT_EQ(mode.dataSizeText(1073741824ull * 3 / 2), "1.50 GB");
  ValuesMode newer(fnd::Dictionary{{"Ver1600Later", true}});
  newer.setPVLocalizedString(strings);
  // With this flag the same 1.5 GB shows 0.01 more than the older text.
  EXPECT_EQ(newer.dataSizeText(1073741824ull * 3 / 2), "1.51 GB");
  // The rule: red from B / 1,048,576 >= L + 0.01.
  EXPECT_FALSE(Quirel_ExtendMode::isDataSizeOver(104868085, 100));
  // For a limit of 100 the border is 100.01 * 1,048,576 = 104,868,085.76 bytes, so these two
  // neighbouring whole numbers fall on either side of it.
  EXPECT_TRUE(Quirel_ExtendMode::isDataSizeOver(104868086, 100));

  // Through the real field: a grayscale crop of one row, one byte a pixel.
  Panel panel(allCorrections());
  for (std::uint64_t bytes : {104868085ull, 104868086ull}) {
    panel.templ().setColorMode(1);
    panel.templ().setResolution(300);
    // The crop's resolution equals the platen's 300 dpi, so a width of this many units and a
    // height of 1 give exactly that many bytes in grayscale.
    panel.templ().setOutputSize_Pixel96({double(bytes), 1});
    panel.mode.setValueOfSelectedCrop(0);
    const kit::Color color = panel.mode.mDataSizeTextF->getTxtF()->textColor();
    EXPECT_EQ(color == kit::Color::red(), bytes == 104868086ull) << bytes;
    // The text and the colour change at the same byte: the lower count is 100.009999 MB and is cut
    // to 100.00, the higher one just reaches 100.01.
    EXPECT_EQ(panel.mode.mDataSizeTextF->getTxtF()->stringValue(), bytes == 104868086ull ? "100.01 MB" : "100.00 MB");
  }
}

TEST(ExtendModeValues, ANamedOutputSizeEmptiesAndDisablesTheInputFields) {
  Panel panel(allCorrections());
  panel.templ().setUnit(0);
  // At 300 dpi these are 2 by 3 inches, the numbers expected in the fields below.
  panel.templ().setInputSize_Pixel96(600, 900);
  panel.templ().setOutputSize_Pixel96({600, 900});
  panel.mode.setValueOfSelectedCrop(0);
  EXPECT_EQ(panel.mode.mInSizeWTextF->getStringValue(), "2.00");
  EXPECT_TRUE(panel.mode.mInSizeWTextF->getNumberTxtF()->isEnabled());

  // Naming an output size changes which fields may be edited, not the output size shown: the
  // output fields keep 2.00 and 3.00 while the input fields become empty and disabled.
  panel.templ().setOutputSize(3);
  panel.mode.setValueOfSelectedCrop(0);
  EXPECT_EQ(panel.mode.mInSizeWTextF->getStringValue(), "");
  EXPECT_EQ(panel.mode.mInSizeHTextF->getStringValue(), "");
  EXPECT_FALSE(panel.mode.mInSizeWTextF->getNumberTxtF()->isEnabled());
  EXPECT_FALSE(panel.mode.mInSizeHTextF->getNumberTxtF()->isEnabled());
  EXPECT_EQ(panel.mode.mOutSizeWTextF->getStringValue(), "2.00");
  EXPECT_EQ(panel.mode.mOutSizeHTextF->getStringValue(), "3.00");
}

TEST(ExtendModeValues, MultiCropLeavesTheOutputSizePopupUnselectedAndDisabled) {
  Panel panel(allCorrections());
  panel.mode.mHasPreview = true;
  panel.mode.setValueOfSelectedCrop(0);
  // The state before multi-crop is checked first, so that the later -1 is known to come from
  // mMultiCrop alone.
  EXPECT_GE(panel.mode.mOutSizePopup->selected(), 0);
  EXPECT_TRUE(panel.mode.mOutSizePopup->isEnabled());
  panel.mode.mMultiCrop = true;
  panel.mode.setValueOfSelectedCrop(0);
  EXPECT_EQ(panel.mode.mOutSizePopup->selected(), -1);
  EXPECT_FALSE(panel.mode.mOutSizePopup->isEnabled());
  // And the size fields stay empty.
  EXPECT_EQ(panel.mode.mOutSizeWTextF->getStringValue(), "");
}

TEST(ExtendModeValues, FilmWithoutPreviewShowsADashAsTheCropCountOnTheInformationPanel) {
  Panel panel(allCorrections());
  auto scanner = modes_test::scannerWith(allCorrections());
  panel.mode.mInfoDialog = std::make_shared<Quirel_InfoDialog>(scanner.get());
  panel.mode.mInfoDialog->createScanInfoDialog();
  // One crop exists throughout, so the dash in scan mode 2 comes from the mode and the absent
  // preview, not from an empty list.
  panel.mode.addCrop(true);
  panel.mode.mScanMode = 2;
  // The last argument asks for the update even though the panel is not on screen.
  panel.mode.setValueInfoDialog(panel.templ(), false, true);
  EXPECT_EQ(panel.mode.mInfoDialog->valueText(Quirel_InfoDialog::Row::NumberCrop), "-");
  panel.mode.mScanMode = 0;
  panel.mode.setValueInfoDialog(panel.templ(), false, true);
  EXPECT_EQ(panel.mode.mInfoDialog->valueText(Quirel_InfoDialog::Row::NumberCrop), "1");
  // Hidden and not asked for even when hidden: nothing changes.
  panel.mode.mScanMode = 2;
  // Film mode would turn the count into a dash, so the "1" that stays proves that the call left
  // the hidden panel alone.
  panel.mode.setValueInfoDialog(panel.templ(), false, false);
  EXPECT_EQ(panel.mode.mInfoDialog->valueText(Quirel_InfoDialog::Row::NumberCrop), "1");
}

// ---- Enabling ---------------------------------------------------------------------------------

TEST(ExtendModeEnable, TheCorrectionTableByGroupColourSettingAndPreview) {
  // Rows of the offer table: auto tone, unsharp, descreen, dust, fading, grain, backlight, book,
  // (unused), copy gamma.
  struct Row {
    int colorMode;
    int setting;
    bool preview;
    std::array<int, 10> flags;
  };
  // The colour modes fall into three groups: 3, 4, 5 and 7 behave as colour, 1 and 2 as gray, and
  // 0 and 6 offer at most the book correction. Before a preview, auto tone, fading, backlight and
  // book are not offered in any row. Mode 7 is expected to give the same flags as mode 4.
  const Row rows[] = {
      {3, 0, false, {0, 1, 1, 1, 0, 1, 0, 0, 0, 1}}, {4, 0, true, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
      {5, 1, false, {0, 1, 1, 1, 0, 1, 0, 0, 0, 0}}, {3, 1, true, {1, 1, 1, 1, 0, 1, 0, 1, 0, 0}},
      {3, 2, false, {0, 1, 1, 1, 0, 1, 0, 0, 0, 0}}, {3, 2, true, {0, 1, 1, 1, 0, 1, 0, 1, 0, 0}},
      {1, 0, false, {0, 1, 1, 1, 0, 1, 0, 0, 0, 1}}, {2, 0, true, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
      {1, 1, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {1, 1, true, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
      {2, 2, false, {0, 1, 1, 1, 0, 1, 0, 0, 0, 0}}, {2, 2, true, {0, 1, 1, 1, 0, 1, 0, 1, 0, 0}},
      {0, 0, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {6, 2, true, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
      {0, 1, true, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},  {7, 0, true, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
  };
  ValuesMode mode(fnd::Dictionary{});
  for (const Row& r : rows) {
    // The preview state is read from the mode, while colour mode, setting and item are passed as
    // arguments.
    mode.mHasPreview = r.preview;
    for (int item = 0; item < 10; ++item)
      EXPECT_EQ(mode.correctionOffered(r.colorMode, r.setting, item), r.flags[static_cast<std::size_t>(item)] != 0)
          << "mode " << r.colorMode << " setting " << r.setting << " preview " << r.preview << " item " << item;
  }
  // The size fits 3 colour groups * 3 settings * 2 preview states * 10 items = 180. A new item or
  // group must change the table and this number together.
  EXPECT_EQ(Quirel_ExtendMode::sPlatenPopupFlg.size(), 180u);
}

TEST(ExtendModeEnable, GrayWithColourSettingOneOffersOnlyBookAfterAPreview) {
  Panel panel(allCorrections());
  panel.mode.getPreferenceInfo()->setColorSetting(1, 1);
  // Without a preview even the book correction would be off, as the table's row for mode 1,
  // setting 1 shows.
  panel.mode.mHasPreview = true;
  panel.mode.setEnabledImageSettings_ColorMode(1, 1);
  // The cast gives the first pointer the same type as the others, which a braced list in a for
  // loop needs.
  for (const Quirel_CTRLS_PopupButton* p :
       {static_cast<Quirel_CTRLS_PopupButton*>(panel.mode.mAutoTonePopup.get()), panel.mode.mUnsharpPopup.get(),
        panel.mode.mDescreenPopup.get(), panel.mode.mRdcDustPopup.get(), panel.mode.mGrCorctPopup.get(),
        panel.mode.mFdCorctPopup.get(), panel.mode.mBlCorctPopup.get()})
    EXPECT_FALSE(popupEnabled(p));
  EXPECT_TRUE(popupEnabled(panel.mode.mBookCorctPopup.get()));
}

TEST(ExtendModeEnable, ModeSixHidesAllButBook) {
  Panel panel(allCorrections());
  panel.mode.mHasPreview = true;
  panel.mode.setEnabledImageSettings_ColorMode(6, 0);
  // Hidden is checked directly here because popupEnabled cannot tell a hidden pop-up from a
  // disabled one.
  EXPECT_TRUE(panel.mode.mUnsharpPopup->isHidden());
  EXPECT_TRUE(panel.mode.mAutoTonePopup->isHidden());
  EXPECT_TRUE(panel.mode.mGrCorctPopup->isHidden());
  EXPECT_FALSE(panel.mode.mBookCorctView->isHidden());
  EXPECT_TRUE(popupEnabled(panel.mode.mBookCorctPopup.get()));
}

TEST(ExtendModeEnable, BacklightIsOffUnderLargeScansAndAutoToneUnderMultiCrop) {
  Panel panel(allCorrections({{"EnableLargeScan", true}}));
  panel.mode.mHasPreview = true;
  // Mode 3 with setting 0 after a preview offers every correction checked here, so this first pass
  // shows that later losses come from the large-scan preference or multi-crop.
  panel.mode.getPreferenceInfo()->setEnableLargeScan(false);
  panel.mode.setEnabledImageSettings_ColorMode(3, 0);
  EXPECT_TRUE(popupEnabled(panel.mode.mBlCorctPopup.get()));
  EXPECT_TRUE(popupEnabled(panel.mode.mAutoTonePopup.get()));
  panel.mode.getPreferenceInfo()->setEnableLargeScan(true);
  panel.mode.setEnabledImageSettings_ColorMode(3, 0);
  EXPECT_FALSE(popupEnabled(panel.mode.mBlCorctPopup.get()));
  panel.mode.mMultiCrop = true;
  panel.mode.setEnabledImageSettings_ColorMode(3, 0);
  EXPECT_FALSE(popupEnabled(panel.mode.mAutoTonePopup.get()));
  EXPECT_FALSE(popupEnabled(panel.mode.mBookCorctPopup.get()));
  // Multi-crop takes away auto tone and book only; unsharp stays as a check that the whole group
  // was not switched off.
  EXPECT_TRUE(popupEnabled(panel.mode.mUnsharpPopup.get()));
}

TEST(ExtendModeEnable, ZoomPreviewAndScanBySituation) {
  struct Case {
    const char* name;
    int scanMode;
    bool preview;
    int crops;
    int thumbnails;
    bool multiCrop;
    int selected;
    bool zoom, prev, scan;
  };
  // On the platen, zoom needs a single target: it is on with one selected crop, but off with two
  // or under multi-crop. Film without a preview has nothing to zoom or scan yet, so only Preview
  // is on. The feeder is the reverse: only Scan is on.
  const Case cases[] = {
      {"film thumbnails with crops", 3, true, 1, 2, false, 1, true, true, true},
      {"film with crops, one selected", 2, true, 2, 0, false, 1, true, true, true},
      {"film without preview", 2, false, 0, 0, false, 0, false, true, false},
      {"feeder", 4, false, 0, 0, false, 0, false, false, true},
      {"platen thumbnails", 1, true, 0, 2, false, 0, true, true, true},
      {"platen multi-crop", 0, true, 2, 0, true, 1, false, true, true},
      {"platen, one crop selected", 0, true, 2, 0, false, 1, true, true, true},
      {"platen, two selected", 0, true, 2, 0, false, 2, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel panel(allCorrections());
    panel.mode.mScanMode = c.scanMode;
    panel.mode.mHasPreview = c.preview;
    for (int i = 0; i < c.crops; ++i) panel.mode.addCrop(true);
    panel.mode.mThumbnailCount = c.thumbnails;
    panel.mode.mMultiCrop = c.multiCrop;
    // The number of selected crops is an argument of its own, set apart from the crops added
    // above. The last two cases add the same two crops and differ only in this number, which alone
    // turns zoom off.
    panel.mode.setEnabledScanBTs(c.selected);
    EXPECT_EQ(panel.mode.mZoomBtn->getPushBT()->isEnabled(), c.zoom);
    EXPECT_EQ(panel.mode.mPrevBtn->getColorPushBT()->isEnabled(), c.prev);
    EXPECT_EQ(panel.mode.mScanBtn->getColorPushBT()->isEnabled(), c.scan);
    EXPECT_TRUE(panel.prefBtn.getPushBT()->isEnabled());
  }
}

TEST(ExtendModeEnable, DisablingLaysOneOverlayAndEnablingTakesItAway) {
  Panel panel(allCorrections());
  kit::View* content = panel.window->getWindow()->contentView();
  // Counted before disabling, so the overlay can be found as exactly one extra view and its
  // removal as a return to this number.
  const std::size_t views = content->subviews().size();
  panel.mode.setEnabledAllControl(false);
  EXPECT_FALSE(panel.window->getWindow()->isEnabled());
  EXPECT_TRUE(panel.mode.hasDisabledOverlay());
  EXPECT_TRUE(panel.mode.mModal);
  EXPECT_FALSE(panel.prefBtn.getPushBT()->isEnabled());
  EXPECT_FALSE(panel.closeBtn.getPushBT()->isEnabled());
  EXPECT_FALSE(panel.mode.mScanBtn->getColorPushBT()->isEnabled());
  EXPECT_EQ(content->subviews().size(), views + 1);
  // The second disabling (the data source's) leaves the window as the first drew it.
  EXPECT_TRUE(content->needsDisplay());
  // The redraw mark is cleared by hand; if the second disabling drew the window again, the mark
  // would be back.
  content->setNeedsDisplay(false);
  panel.mode.setEnabledAllControl(false);
  EXPECT_EQ(content->subviews().size(), views + 1) << "one overlay only";
  EXPECT_FALSE(content->needsDisplay()) << "the whole window drawn again";
  // Disabling is not counted: one enabling undoes both calls, removes the overlay and clears
  // mModal.
  panel.mode.setEnabledAllControl(true);
  EXPECT_TRUE(panel.window->getWindow()->isEnabled());
  EXPECT_FALSE(panel.mode.hasDisabledOverlay());
  EXPECT_FALSE(panel.mode.mModal);
  EXPECT_EQ(content->subviews().size(), views);
  EXPECT_TRUE(panel.mode.mScanBtn->getColorPushBT()->isEnabled());

  // While the window closes nothing changes.
  panel.window->getWindow()->setCloseFlg(true);
  // With the close flag set the call is ignored, so the window stays enabled and gets no overlay.
  panel.mode.setEnabledAllControl(false);
  EXPECT_TRUE(panel.window->getWindow()->isEnabled());
  EXPECT_FALSE(panel.mode.hasDisabledOverlay());
}

// ---- The window's life --------------------------------------------------------------------------

TEST(ExtendModeLife, TheInputSourceToldToTheScanModule) {
  // Indexed by image source: source 1 gives 3 and source 4 gives 6, so the two numberings must not
  // be mixed.
  const int expected[] = {0, 3, 4, 5, 6, 1, 2};
  for (int source = 0; source < 7; ++source)
    EXPECT_EQ(Quirel_ExtendMode::inputSourceForImageSource(source), expected[source]);
  // A source past the end of the table falls back to 0, the same answer as source 0.
  EXPECT_EQ(Quirel_ExtendMode::inputSourceForImageSource(7), 0);
  modes_test::PostLog log({Quirel_PostNotification::kOverrideNotification});
  ValuesMode mode(fnd::Dictionary{});
  mode.setImageSource(4);
  mode.inputSourceChangePostToSM();
  ASSERT_EQ(log.posts.size(), 1u);
  EXPECT_EQ(log.posts[0].name, "changeInputSourcePost");
  // Source 4 was set above, and the message carries the translated 6, not the 4.
  EXPECT_EQ(log.posts[0].info.intValue("InputSource"), 6);
}

TEST(ExtendModeLife, ClosingAThumbnailModeWithOnlyAKeptPreviewClearsItOnce) {
  modes_test::PostLog log({Quirel_PostNotification::kOverrideNotification});
  Panel panel(allCorrections());
  panel.mode.getPreferenceInfo()->setPrevStart(1);
  panel.mode.mScanMode = 1;
  // The current mode has no preview of its own, only the one kept from outside the thumbnail
  // modes, so a close that looked at mHasPreview alone would send no clear message.
  panel.mode.mHasPreview = false;
  panel.mode.mHasNonThumPreview = true;
  panel.mode.willCloseWindow();
  int clears = 0;
  // Each comparison adds 1 or 0. Other messages may be posted while closing, so only this name is
  // counted.
  for (const auto& p : log.posts) clears += p.name == "Clear_Preview";
  EXPECT_EQ(clears, 1);
  // Both flags must be down after closing, so that neither preview is taken as still present.
  EXPECT_FALSE(panel.mode.getHasPreview());
  EXPECT_FALSE(panel.mode.getHasNonThumPreview());
}

// The entry written back is the mode's own: keys it does not know are not carried along.
TEST(ExtendModeLife, TheLastSettingIsWrittenFromTheModeWithItsOwnKeysOnly) {
  ValuesMode mode(fnd::Dictionary{});
  // Neither of these keys is expected in what the mode writes back, and one holds an array, so
  // nested values are covered too.
  mode.setLastSetting(fnd::Dictionary{{"Private", "kept"}, {"Numbers", fnd::Array{1, 2}}});
  const fnd::Dictionary written = mode.getLastSetting();
  // Without this check an empty result would pass the loop below without testing a single key.
  EXPECT_FALSE(written.empty());
  const auto& keys = Quirel_ExtendMode::lastSettingKeys();
  for (const auto& [key, value] : written)
    EXPECT_NE(std::find(keys.begin(), keys.end(), std::string_view(key)), keys.end()) << key;
}

}  // namespace
