// Which controls of the advanced panel are shown and usable: the whole window switched off
// while the scan module works, the corrections each colour mode and preview state offers, the
// toolbar, the Zoom, Preview and Scan buttons and the three fold-out groups.

#include "kit/Window.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/ThresholdDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneCurveDialog.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/PreviewView.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"

// Rows: group 0 (colour 3, 4, 5), 1 (grayscale 1, 2), 2 (black and white 0 and mode 6); within a
// group colour settings 0, 1, 2, each without and with a preview. Columns: auto tone, unsharp,
// descreen, dust, fading, grain, backlight, book, (unused), copy gamma.
const std::array<std::uint8_t, 180> Quirel_ExtendMode::sPlatenPopupFlg = {
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 0, 1,  //
    0, 1, 1, 1, 0, 1, 0, 0, 0, 0,  1, 1, 1, 1, 0, 1, 0, 1, 0, 0,  //
    0, 1, 1, 1, 0, 1, 0, 0, 0, 0,  0, 1, 1, 1, 0, 1, 0, 1, 0, 0,  //
    0, 1, 1, 1, 0, 1, 0, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 0, 1,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 1, 0, 0,  //
    0, 1, 1, 1, 0, 1, 0, 0, 0, 0,  0, 1, 1, 1, 0, 1, 0, 1, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 1, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 1, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 1, 0, 0,  //
};

namespace {

// The values are column offsets that correctionOffered adds straight into its table index, so
// their order must match the columns; kExtUnused holds column 8 and keeps copy gamma at 9.
enum ExtCorrectionItem { kExtAutoTone = 0, kExtUnsharp, kExtDescreen, kExtDust, kExtFading, kExtGrain,
                         kExtBacklight, kExtBook, kExtUnused, kExtCopyGamma };

// A control that was never created is skipped, which lets callers run through long lists of
// controls without testing each one.
template <typename Control>
void extEnable(Control& control, bool enabled) {
  if (control) control->setEnabled(enabled);
}

void extShow(kit::View* view, bool shown) {
  if (view) view->setHidden(!shown);
}

// Locks the exposure group without touching the tick, the number or the Apply state, so whatever
// was last shown stays readable.
template <typename Box, typename Field, typename Buttons>
void extDisableExposure(Box& box, Field& field, Buttons& buttons) {
  extEnable(box, false);
  extEnable(field, false);
  extEnable(buttons, false);
}

// The exposure group shows the exposure applied to all (box and field locked, Apply on) or the
// crop's own (box free, the field only while the box is ticked).
template <typename Box, typename Field, typename Buttons>
void extShowExposure(Box& box, Field& field, Buttons& buttons, bool applyAll, bool applyCheck, int applyFieldValue,
                     bool check, int value) {
  // With one exposure for everything, the crop's own check and value are ignored and the shared
  // pair is shown instead. Whether the Apply buttons are enabled is left to the caller; here only
  // their on state changes.
  if (applyAll) {
    if (box) {
      box->setCheck(applyCheck);
      box->setEnabled(false);
    }
    if (field) {
      field->setIntValue(applyFieldValue);
      field->setEnabled(false);
    }
    if (buttons) buttons->setOnState(true);
  } else {
    if (buttons) buttons->setOnState(false);
    if (box) {
      box->setEnabled(true);
      box->setCheck(check);
    }
    if (field) {
      // An unticked box shows 100 whatever the crop holds: check false with value 140 displays 100
      // in a locked field, and ticking it brings 140 back at the next refresh that passes the same
      // value.
      field->setIntValue(check ? value : 100);
      field->setEnabled(check);
    }
  }
}

}  // namespace

// Maps a colour mode to one of the three 60-entry blocks of the table. Modes without a case of
// their own fall into group 0, so the result stays within 0 to 2 and the index built from it stays
// inside the table.
int Quirel_ExtendMode::correctionGroup(int colorMode) {
  switch (colorMode) {
    case 1: case 2:
      return 1;
    case 0: case 6:
      return 2;
    default:
      return 0;
  }
}

// The index is group, then setting, then preview state, then item. Grayscale mode 1 with setting
// 1, a preview and dust gives 60 + 20 + 10 + 3 = 93, which holds 0, so dust is not offered; book
// at 97 holds 1. The largest index, 120 + 40 + 10 + 9 = 179, is the last entry.
bool Quirel_ExtendMode::correctionOffered(int colorMode, int colorSetting, int item) const {
  // A setting outside 0 to 2 is read as setting 0, which keeps the index within its group's block.
  const int setting = colorSetting >= 0 && colorSetting <= 2 ? colorSetting : 0;
  const int index = correctionGroup(colorMode) * 60 + setting * 20 + (mHasPreview ? 10 : 0) + item;
  return sPlatenPopupFlg[static_cast<std::size_t>(index)] != 0;
}

bool Quirel_ExtendMode::hasDisabledOverlay() const { return mWindowMaskView != nullptr; }

// ---- The whole window ------------------------------------------------------------------------

void Quirel_ExtendMode::setEnabledAllControl(bool enable) {
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  // A window already marked as closing is left alone: the return comes before any timer, dialog or
  // control has been touched.
  if (window && window->getCloseFlg()) return;
  if (!isThumbnailMode()) {
    for (const auto& crop : mCropList) {
      // The frame timers that stop and restart are those of the selected multi-crop frames in
      // multi-crop mode, and otherwise that of the focused frame. Thumbnail mode skips this step
      // altogether.
      const bool marching = mMultiCrop ? crop->isMultiCrop() && crop->isSelected() : crop->isFocus();
      if (marching && crop->getCropView()) crop->getCropView()->runTimer(enable);
    }
  }
  if (enable)
    closeModalDialog();
  else
    showModalDialog();
  // The adjustment dialogs carry their own controls and are switched along with the panel; those
  // that do not exist are passed over.
  if (mToneBCDialog) mToneBCDialog->setEnabledAllControl(enable);
  if (mHistogramDialog) mHistogramDialog->setEnabledAllControl(enable);
  if (mToneCurveDialog) mToneCurveDialog->setEnabledAllControl(enable);
  if (mFinalReviewDialog) mFinalReviewDialog->setEnabledAllControl(enable);
  if (mThresholdDialog) mThresholdDialog->setEnabledAllControl(enable);
  if (mInfoDialog) mInfoDialog->setEnabledAllControl(enable);
  if (mColorBalanceDialog) mColorBalanceDialog->setEnabledAllControl(enable);
  if (window) window->setEnabled(enable);
  if (mPreview && mPreview->getImageView()) mPreview->getImageView()->setEnabled(enable);
  // The two directions are not mirror images. Disabling switches the controls off one by one,
  // while enabling names none of them and leaves their state to the refresh for the selected crop,
  // since which ones are usable depends on mode and preview.
  if (enable) {
    if (window) window->placeMask(false, mWindowMaskView);
    setValueOfSelectedCrop(0);
  } else {
    setDisableControlInTabview();
    if (mPrefBtn) mPrefBtn->setEnabled(false);
    if (mCloseWindowBtn) mCloseWindowBtn->setEnabled(false);
    if (mToolbar) mToolbar->setAllEnabledControl(false, 1);
    setEnabledToolTips();
    // One overlay for the whole window, shared with the base's own disabling.
    if (window) window->placeMask(true, mWindowMaskView);
  }
  // The overlay draws nothing, so laying it down or taking it away changes no pixel: only the
  // controls whose state changed draw themselves again (the whole window drawn again held the
  // preview's picture back behind about a hundred unchanged views). Disabling is drawn at the
  // loop's next turn (the work starts right after it); enabling at once, so that the ended
  // work's window shows at once rather than after whatever the loop has queued before it.
  if (enable && window) window->displayIfNeeded();
}

// Switches the panel's controls off without hiding them or changing their values. Nothing here
// remembers the earlier states, so they have to be worked out afresh when the window is enabled
// again.
void Quirel_ExtendMode::setDisableControlInTabview() {
  extEnable(mFavoritePopup, false);
  extEnable(mImgSrcPopup, false);
  extEnable(mPaperSizePopup, false);
  extEnable(mFilmSizePopup, false);
  extEnable(mOrientationBtn, false);
  extEnable(mColorModePopup, false);
  extEnable(mInSizeWTextF, false);
  extEnable(mFixRatioBtn, false);
  extEnable(mInSizeHTextF, false);
  extEnable(mUnitPopup, false);
  extEnable(mResComboBox, false);
  extEnable(mOutSizePopup, false);
  extEnable(mOutSizeWTextF, false);
  extEnable(mOutSizeHTextF, false);
  extEnable(mMagnification, false);
  extEnable(mDirectionBtn, false);
  extEnable(mDataSizeTextF, false);
  // The popups can be used without a null test because correctionRows leaves out rows whose popup
  // is missing.
  for (const auto& row : correctionRows()) row.first->setEnabled(false);
  extEnable(mExposureOpenBtn, false);
  extEnable(mExposureCbx, false);
  extEnable(mExposureField, false);
  extEnable(mExposureBtns, false);
  if (mScannerInfo && mScannerInfo->highQualityMode()) {
    extEnable(mScanSettingOpenBtn, false);
    extEnable(mHighQualityPopup, false);
  }
  // Film mode on an isVer310 model has no usable calibration group, so its controls are left
  // untouched here. setCalibrationSettingViewState and setValueCalibrationSetting apply the same
  // condition, and the three should change together.
  if (mScannerInfo && mScannerInfo->calibration() && !(mScannerInfo->isVer310() && isFilmMode())) {
    extEnable(mCalibrationOpenBtn, false);
    if (mScannerInfo->manualCalibration()) extEnable(mCalibrationBtn, false);
    if (mScannerInfo->alwaysCalibration()) extEnable(mCalibrationPopup, false);
  }
  extEnable(mColorBalanceBtn, false);
  extEnable(mContrastBtn, false);
  extEnable(mHistogramBtn, false);
  extEnable(mToneCurveBtn, false);
  extEnable(mFinalReviewBtn, false);
  extEnable(mThresholdBtn, false);
  extEnable(mToneCurvePopup, false);
  extEnable(mToneResetBtn, false);
  extEnable(mZoomBtn, false);
  extEnable(mPrevBtn, false);
  extEnable(mScanBtn, false);
}

// Pairs each correction popup with the view of its row. The pointers are borrowed from the mode's
// own members, so the list is meant for immediate use and not for keeping. A popup in it is never
// null, but its view may be.
std::vector<std::pair<Quirel_CTRLS_PopupButton*, kit::View*>> Quirel_ExtendMode::correctionRows() const {
  std::vector<std::pair<Quirel_CTRLS_PopupButton*, kit::View*>> rows;
  auto add = [&](Quirel_CTRLS_PopupButton* popup, kit::View* view) {
    if (popup) rows.emplace_back(popup, view);
  };
  add(mAutoTonePopup.get(), mAutoToneView.get());
  add(mColorAdjustPopup.get(), mColorAdjustView.get());
  add(mCopyGammaPopup.get(), mCopyGammaView.get());
  add(mUnsharpPopup.get(), mUnsharpView.get());
  add(mDescreenPopup.get(), mDescreenView.get());
  add(mRdcDustPopup.get(), mRdcDustView.get());
  add(mRemoveDustPopup.get(), mRemoveDustView.get());
  add(mReduceDustFAUPopup.get(), mReduceDustFAUView.get());
  add(mFdCorctPopup.get(), mFdCorctView.get());
  add(mGrCorctPopup.get(), mGrCorctView.get());
  add(mBlCorctPopup.get(), mBlCorctView.get());
  add(mBookCorctPopup.get(), mBookCorctView.get());
  return rows;
}

// ---- The toolbar ----------------------------------------------------------------------------

void Quirel_ExtendMode::setHiddenToolbar(int scanMode, int cropCount) {
  if (!mToolbar) return;
  // Models before this version get the toolbar change alone; the preview frame is not resized for
  // them.
  if (!ver(&Quirel_UIScannerInfo::isVer1300Later)) {
    mToolbar->setHiddenToolbar(scanMode, cropCount);
    return;
  }
  kit::View* tool = mToolbar->getToolbarView() ? mToolbar->getToolbarView()->getToolView() : nullptr;
  // The frame has to be read before the toolbar changes, or there would be nothing to compare
  // with. Without a tool view both rectangles are empty, compare equal and end the method before
  // any resizing.
  const fnd::Rect before = tool ? tool->frame() : fnd::Rect();
  mToolbar->setHiddenToolbar(scanMode, cropCount);
  const fnd::Rect after = tool ? tool->frame() : fnd::Rect();
  if (before == after || !mPreviewFrame || !mMainWindow || !mMainWindow->getWindow()) return;
  kit::View* content = mMainWindow->getWindow()->contentView();
  kit::View* frameView = mPreviewFrame->getFrameView();
  if (!content || !frameView) return;
  const fnd::Rect c = content->frame();
  fnd::Rect f = frameView->frame();
  // The preview frame keeps its origin and takes the height left over by the toolbar and a gap of
  // 10. With a content view at 0 of height 700, a toolbar of 40 and a frame origin of 60, the new
  // height is 700 - 40 - 10 - 60 = 590.
  f.size.height = (c.origin.y + c.size.height) - after.size.height - 10 - f.origin.y;
  frameView->setFrame(f);
  // The preview area is updated last, once the frame view has its new size.
  updatePreviewArea();
}

void Quirel_ExtendMode::setEnabledToolbar() {
  // Leaving early while the window is disabled keeps a refresh made during a scan from switching
  // toolbar buttons back on.
  if (!mToolbar || !windowEnabled()) return;
  int count = static_cast<int>(mCropList.size());
  // In multi-crop mode the toolbar is told how many multi-crop frames are selected, not how many
  // frames exist: five frames with two selected give 2.
  if (mMultiCrop) {
    count = 0;
    for (const auto& crop : mCropList)
      if (crop->isMultiCrop() && crop->isSelected()) ++count;
  }
  mToolbar->setEnabledToolbar_scanMode(mScanMode, mHasPreview, mZoomRate > 0, count, mMultiCrop, mZoomScan,
                                       getCurrentColorMode());
  mToolbar->setThumbnailMode(isThumbnailMode(), isFilmMode());
  mToolbar->setEnabledThumbnailButton(mEnableThumbnailBtn, 1, isFilmMode());
  // Crop, hand and zoom exclude one another, so each case sets all three. Mode 3 leaves none of
  // them pressed, and a value outside 0 to 3 keeps the buttons as they were.
  switch (mToolMode) {
    case 0: mToolbar->setCropMode(true); mToolbar->setHandMode(false); mToolbar->setZoomMode(false); break;
    case 1: mToolbar->setCropMode(false); mToolbar->setHandMode(true); mToolbar->setZoomMode(false); break;
    case 2: mToolbar->setCropMode(false); mToolbar->setHandMode(false); mToolbar->setZoomMode(true); break;
    case 3: mToolbar->setCropMode(false); mToolbar->setHandMode(false); mToolbar->setZoomMode(false); break;
    default: break;
  }
  mToolbar->setMultiCropMode(mMultiCrop);
}

// ---- The colour settings --------------------------------------------------------------------

void Quirel_ExtendMode::setEnabledToneCurveBT(int m) {
  // Visibility is settled first, from the colour mode alone, and usability afterwards. Mode 0
  // shows the threshold button and no tone buttons, modes 1 and 2 show the tone buttons without
  // colour balance, modes 3 to 5 add colour balance if the scanner has it, and mode 6 shows none
  // of these.
  const bool balance = mScannerInfo && mScannerInfo->colorBalance();
  const bool gray = m == 1 || m == 2;
  const bool color = m >= 3 && m <= 5;
  auto place = [m](auto& button, bool shown) {
    if (!button) return;
    button->setHidden(!shown);
    // Only a button that is shown learns the new mode; a hidden one keeps its previous mode until
    // it appears again.
    if (shown) button->setColorMode(m);
  };
  place(mColorBalanceBtn, color && balance);
  place(mContrastBtn, gray || color);
  place(mHistogramBtn, gray || color);
  place(mToneCurveBtn, gray || color);
  place(mFinalReviewBtn, gray || color);
  if (mThresholdBtn) mThresholdBtn->setHidden(m != 0);
  setFrameInColorSettings();

  // One flag serves every tone control. Multi-crop, mode 6 and colour setting 1 each switch the
  // whole set off, even where the buttons stay visible.
  bool enabled = windowEnabled() && !mMultiCrop && m != 6 && colorSettingFor(m) != 1;
  // From this version on, film needs a preview before tones can be adjusted; earlier models allow
  // it without one.
  if (ver(&Quirel_UIScannerInfo::isVer1600Later) && isFilmMode() && !mHasPreview) enabled = false;
  extEnable(mColorBalanceBtn, enabled);
  extEnable(mContrastBtn, enabled);
  extEnable(mHistogramBtn, enabled);
  extEnable(mToneCurveBtn, enabled);
  extEnable(mFinalReviewBtn, enabled);
  extEnable(mThresholdBtn, enabled);
  extEnable(mToneCurvePopup, enabled);
  extEnable(mToneResetBtn, enabled);
  if (mToneCurveSetBox && mToneCurveSetBox->getBox()) mToneCurveSetBox->getBox()->setNeedsDisplay(true);
}

// ---- The image corrections ------------------------------------------------------------------

void Quirel_ExtendMode::setEnabledImageSettings_ColorMode(int m, int c) {
  // While the window is disabled nothing is changed, not even visibility, so the rows must be
  // refreshed again after enabling.
  if (!windowEnabled() || !mScannerInfo) return;
  const Quirel_UIScannerInfo& s = *mScannerInfo;
  const bool film = isFilmMode();
  const bool adf = isADFMode();
  const bool v1400 = s.isVer1400Later();
  // Keeps a row's view and popup in step. A hidden popup is disabled as well, whatever the table
  // says, so visibility decides first and the table only chooses between enabled and greyed out.
  auto row = [](auto& popup, auto& view, bool shown, bool enabled) {
    extShow(view.get(), shown);
    if (popup) {
      popup->setHidden(!shown);
      popup->setEnabled(shown && enabled);
    }
  };
  // Looks up the table for the mode and setting passed in, combined with the current preview
  // state.
  auto T = [&](int item) { return correctionOffered(m, c, item); };

  if (m != 0 && m != 6) {
    // Auto tone.
    if (!s.AutoTone()) {
      row(mAutoTonePopup, mAutoToneView, false, false);
    } else if (s.isVer310() || v1400) {
      // On these models auto tone appears for setting 0 only, and from isVer1400Later on it also
      // disappears in ADF mode.
      row(mAutoTonePopup, mAutoToneView, !(adf && v1400) && c == 0, T(kExtAutoTone));
    } else {
      // Other models show auto tone for setting 1 too. In mode 3 with setting 1 the table holds 0
      // at index 20 and 1 at index 30, so the row is visible but greyed out until there is a
      // preview.
      row(mAutoTonePopup, mAutoToneView, c == 0 || c == 1, T(kExtAutoTone));
    }
    // Colour adjustment.
    if (!s.ColorAdjust())
      row(mColorAdjustPopup, mColorAdjustView, false, false);
    else if (s.useRACS2())
      row(mColorAdjustPopup, mColorAdjustView, !isHiddenColorAdjust(), mHasPreview || adf);
    else
      row(mColorAdjustPopup, mColorAdjustView, c == 0 && !adf, mHasPreview);
    // Copy gamma.
    if (!s.CopyGamma())
      row(mCopyGammaPopup, mCopyGammaView, false, false);
    else if (s.useRACS2())
      row(mCopyGammaPopup, mCopyGammaView, !isHiddenCopyGamma(), true);
    else
      row(mCopyGammaPopup, mCopyGammaView, adf && c == 0, T(kExtCopyGamma));
    row(mUnsharpPopup, mUnsharpView, s.Unsharp(), T(kExtUnsharp));
    row(mDescreenPopup, mDescreenView, s.Descreen() && !film, T(kExtDescreen));
    // Three different dust rows share the table's single dust column. This one is for sources
    // other than film, and the next two are for film.
    row(mRdcDustPopup, mRdcDustView, s.ReduceDust() && !film, T(kExtDust));
    // This film dust row also requires image source 1 or 2; the FAU row below asks only for film
    // and for the scanner's support.
    row(mRemoveDustPopup, mRemoveDustView, s.VEXA() && film && (mImageSource == 1 || mImageSource == 2),
        T(kExtDust));
    row(mReduceDustFAUPopup, mReduceDustFAUView, s.ReduceDustForFAU() && film, T(kExtDust));
    // The table also offers fading for grayscale setting 0 with a preview, so the mode test here
    // is what keeps the row out of grayscale.
    row(mFdCorctPopup, mFdCorctView, s.FadingCorrect() && m >= 3 && m <= 5 && c == 0 && !(adf && v1400),
        T(kExtFading));
    row(mGrCorctPopup, mGrCorctView, s.GrainCorrect(), T(kExtGrain));
    // A large scan greys the backlight row out but leaves it visible, because that test belongs to
    // the enabled part.
    row(mBlCorctPopup, mBlCorctView, s.BackLightCorrect() && c == 0 && !(adf && v1400),
        T(kExtBacklight) && !isEnableLargeScan());
    // The book column is 0 in every table row without a preview and 1 in every one with it, so
    // this row, where shown, waits for a preview.
    row(mBookCorctPopup, mBookCorctView, s.BookCorrect() && !film && !adf, T(kExtBook));
  } else {
    // Modes 0 and 6 offer no correction except book. The other rows are hidden explicitly, because
    // they may still be visible from the mode before.
    row(mAutoTonePopup, mAutoToneView, false, false);
    row(mColorAdjustPopup, mColorAdjustView, false, false);
    row(mCopyGammaPopup, mCopyGammaView, false, false);
    row(mUnsharpPopup, mUnsharpView, false, false);
    row(mDescreenPopup, mDescreenView, false, false);
    row(mRdcDustPopup, mRdcDustView, false, false);
    row(mRemoveDustPopup, mRemoveDustView, false, false);
    row(mReduceDustFAUPopup, mReduceDustFAUView, false, false);
    row(mFdCorctPopup, mFdCorctView, false, false);
    row(mGrCorctPopup, mGrCorctView, false, false);
    row(mBlCorctPopup, mBlCorctView, false, false);
    row(mBookCorctPopup, mBookCorctView, s.BookCorrect() && !film && !adf, T(kExtBook));
  }

  if (mExposureView) mExposureView->setHidden(!film);
  if (mScanSettingView) {
    // The scan setting group needs the high quality popup to live in its own view, not in the
    // exposure view. Before isVer1400Later it is further limited to colour modes 3 to 5.
    bool shown = s.highQualityMode() && mScanSettingView->hasHighQualityPopup() && film;
    if (!s.isVer1400Later()) shown = shown && m >= 3 && m <= 5;
    mScanSettingView->setHidden(!shown);
  }
  if (mCalibrationView) {
    // Calibration is never shown from isVer1400Later on. That test comes first, so the film
    // condition matters for isVer310 models alone.
    bool shown = s.calibration();
    if (s.isVer1400Later())
      shown = false;
    else if (s.isVer310())
      shown = shown && !film;
    mCalibrationView->setHidden(!shown);
  }
  // The layout runs after the last visibility change, so it works from the final set of hidden and
  // shown rows.
  setFrameInImageSettings();
  // Multi-crop overrides what the rows decided above, so this block must stay after them. The four
  // popups are greyed out but their rows remain in place.
  if (mMultiCrop) {
    extEnable(mAutoTonePopup, false);
    extEnable(mFdCorctPopup, false);
    extEnable(mBlCorctPopup, false);
    extEnable(mBookCorctPopup, false);
  }
}

// ---- Zoom, Preview and Scan -------------------------------------------------------------------

void Quirel_ExtendMode::setEnabledScanBTs(int n) {
  // The button shows the zoom state even while the window is disabled; only its usability is
  // decided below.
  if (mZoomBtn) mZoomBtn->setState(mZoomScan);
  // These defaults are the flatbed case without a preview: Preview and Scan are on and Zoom is
  // off. The branches below only record what differs, so multi-crop, which matches none of them,
  // keeps the defaults.
  bool zoom = false, preview = true, scan = true;
  const bool enabled = windowEnabled();
  const int crops = static_cast<int>(mCropList.size());
  if (!enabled) {
    zoom = preview = scan = false;
  } else if (isFilmMode()) {
    // Film cannot be scanned until there is a preview with at least one frame, while Preview stays
    // available to get there. Zoom then needs more than one thumbnail, or n equal to 1 outside
    // thumbnail mode.
    if (mHasPreview && crops > 0)
      zoom = isThumbnailMode() ? mThumbnailCount > 1 : n == 1;
    else
      scan = false;
  } else if (isADFMode()) {
    // The document feeder has no preview to make or to zoom into, so Scan is the one button left
    // on.
    preview = false;
  } else if (isThumbnailMode()) {
    zoom = mHasPreview && mThumbnailCount > 1;
  } else if (!mMultiCrop) {
    // Zoom needs n to be exactly 1: with three frames, n = 1 enables it, while n = 0 or n = 2
    // leaves it off.
    zoom = mHasPreview && crops >= 1 && n == 1;
  }
  extEnable(mZoomBtn, zoom);
  extEnable(mPrevBtn, preview);
  extEnable(mScanBtn, scan);
  if (mPrefBtn) mPrefBtn->setEnabled(enabled);
  if (mCloseWindowBtn) mCloseWindowBtn->setEnabled(enabled);
}

void Quirel_ExtendMode::setEnabledOrientationBT() {
  // Outside ADF mode the button is left as it is, neither enabled nor disabled.
  if (isADFMode() && mOrientationBtn) mOrientationBtn->setEnabled(windowEnabled());
}

// ---- The fold-out groups ----------------------------------------------------------------------

void Quirel_ExtendMode::setExposureSettingViewState(bool open, bool onlyIfNeeded) {
  if (!mExposureOpenBtn) return;
  // The open button's on state is the record of whether the group is unfolded. With onlyIfNeeded
  // set, a request for the current state ends here; without it the hidden flags are applied again.
  if (onlyIfNeeded && mExposureOpenBtn->isOnState() == open) return;
  mExposureOpenBtn->setOnState(open);
  if (mExposureCbx) mExposureCbx->setHidden(!open);
  if (mExposureField) mExposureField->setHidden(!open);
  if (mExposureBtns) mExposureBtns->setHidden(!open);
  // The high quality popup can sit in the exposure view or in the scan setting view. It follows
  // this group only when the exposure view holds it; setScanSettingViewState covers the other
  // case.
  if (mHighQualityPopup && mScannerInfo && mScannerInfo->highQualityMode() && mExposureView &&
      mExposureView->hasHighQualityPopup())
    mHighQualityPopup->setHidden(!open);
}

void Quirel_ExtendMode::setScanSettingViewState(bool open, bool onlyIfNeeded) {
  if (!mScanSettingOpenBtn || !mScannerInfo || !mScannerInfo->highQualityMode() || !mScanSettingView ||
      !mScanSettingView->hasHighQualityPopup())
    return;
  if (onlyIfNeeded && mScanSettingOpenBtn->isOnState() == open) return;
  mScanSettingOpenBtn->setOnState(open);
  if (mHighQualityPopup) mHighQualityPopup->setHidden(!open);
}

void Quirel_ExtendMode::setCalibrationSettingViewState(bool open, bool onlyIfNeeded) {
  if (!mCalibrationOpenBtn || !mScannerInfo || !mScannerInfo->calibration()) return;
  if (mScannerInfo->isVer310() && isFilmMode()) return;
  if (onlyIfNeeded && mCalibrationOpenBtn->isOnState() == open) return;
  mCalibrationOpenBtn->setOnState(open);
  // Opening reveals only the controls the scanner supports, while closing hides both whatever the
  // support.
  if (mCalibrationBtn) mCalibrationBtn->setHidden(!(open && mScannerInfo->manualCalibration()));
  if (mCalibrationPopup) mCalibrationPopup->setHidden(!(open && mScannerInfo->alwaysCalibration()));
}

// ---- Exposure, scan setting, calibration values ------------------------------------------------

void Quirel_ExtendMode::setValueExposureTextFS(bool check, int value, bool applyAll, bool applyCheck, int applyValue) {
  // There are three stages: everything off outside film mode or in a disabled window, a locked
  // default before the preview, and the real values once there is one. The first two untick the
  // box, so an old tick does not linger.
  if (!windowEnabled() || !isFilmMode()) {
    extEnable(mExposureOpenBtn, false);
    if (mExposureCbx) {
      mExposureCbx->setCheck(false);
      mExposureCbx->setEnabled(false);
    }
    extEnable(mExposureField, false);
    extEnable(mExposureBtns, false);
    return;
  }
  if (mExposureBtns) mExposureBtns->changeCropTitle(!isThumbnailMode());
  extEnable(mExposureOpenBtn, true);
  if (!mHasPreview) {
    // Before a preview the field shows 100 and stays locked, but the group can still be folded
    // open because its open button was enabled just above.
    if (mExposureField) mExposureField->setIntValue(100);
    if (mExposureCbx) {
      mExposureCbx->setCheck(false);
      mExposureCbx->setEnabled(false);
    }
    extEnable(mExposureField, false);
    extEnable(mExposureBtns, false);
    return;
  }
  // extShowExposure sets the buttons' on state but not their usability, so they have to be enabled
  // here.
  extEnable(mExposureBtns, true);
  extShowExposure(mExposureCbx, mExposureField, mExposureBtns, applyAll, applyCheck, applyValue, check, value);
  // This comes after the values are filled in, so a zoomed scan shows the exposure but does not
  // let it be changed. Thumbnail mode is exempt.
  if (!isThumbnailMode() && mZoomScan) extDisableExposure(mExposureCbx, mExposureField, mExposureBtns);
}

void Quirel_ExtendMode::setValueExposureTextFS_Check(bool check, int value, bool applyAll, bool applyCheck,
                                                     int applyValue) {
  // Unlike setValueExposureTextFS, this variant keeps the tick when the group is unusable and
  // never enables the Apply buttons; it only locks them.
  if (!windowEnabled() || !isFilmMode()) {
    extEnable(mExposureOpenBtn, false);
    extDisableExposure(mExposureCbx, mExposureField, mExposureBtns);
    return;
  }
  if (mExposureBtns) mExposureBtns->changeCropTitle(!isThumbnailMode());
  extEnable(mExposureOpenBtn, true);
  // An unticked shared exposure is displayed as 100: applyValue 150 with applyCheck false puts 100
  // in the field.
  extShowExposure(mExposureCbx, mExposureField, mExposureBtns, applyAll, applyCheck, applyCheck ? applyValue : 100,
                  check, value);
  // A missing preview locks the group only when the crop's own exposure is shown; with the shared
  // one, the box and field are already locked by extShowExposure.
  if (!applyAll && !mHasPreview) extDisableExposure(mExposureCbx, mExposureField, mExposureBtns);
  if (!isThumbnailMode() && mZoomScan) extDisableExposure(mExposureCbx, mExposureField, mExposureBtns);
}

void Quirel_ExtendMode::setValueScanningSetting(bool applyAll) {
  if (!mScannerInfo || !mScannerInfo->highQualityMode()) return;
  if (mHighQualityPopup) mHighQualityPopup->selectAtRepresentedNumber(mHighQualityMode ? 1 : 0);
  const bool enabled = windowEnabled() && isFilmMode();
  extEnable(mScanSettingOpenBtn, enabled);
  // The popup is stricter than the button that unfolds it: settings applied to all, or a zoomed
  // scan outside thumbnail mode, lock the choice while the group can still be opened.
  extEnable(mHighQualityPopup, enabled && (!mZoomScan || isThumbnailMode()) && !applyAll);
}

void Quirel_ExtendMode::setValueCalibrationSetting() {
  if (!mScannerInfo || !mScannerInfo->calibration()) return;
  if (mScannerInfo->isVer310() && isFilmMode()) return;
  const bool enabled = windowEnabled();
  // The comparison yields the popup's number directly, 1 for calibration at every scan and 0
  // otherwise, including when there are no preferences. The choice is updated even while the
  // window is disabled.
  if (mScannerInfo->alwaysCalibration() && mCalibrationPopup)
    mCalibrationPopup->selectAtRepresentedNumber(mPreferenceInfo && mPreferenceInfo->getCalibrationEveryScan() == 1);
  extEnable(mCalibrationOpenBtn, enabled);
  if (mScannerInfo->manualCalibration()) extEnable(mCalibrationBtn, enabled);
  if (mScannerInfo->alwaysCalibration()) extEnable(mCalibrationPopup, enabled);
}
