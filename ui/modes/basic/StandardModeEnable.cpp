// The basic panel brought in line with one crop: the values shown, the rows visible, the
// controls usable; the whole window switched off while a request runs; the information panel.

#include "kit/Window.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_ColorPatternButton.h"
#include "ui/controls/CTRLS_DestinationPopup.h"
#include "ui/controls/CTRLS_ImageSourcePopup.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_OutputSizePopup.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_STDCheckBox.h"
#include "ui/controls/CTRLS_STDDirectionButton.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/NoFocusView.h"
#include "ui/controls/PreviewView.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"

// Brings the basic panel, the toolbar and the information panel in line with one frame, and
// switches the whole window off and on around a running request. setValueOfSelectedCrop picks the
// frame and passes its values to the row setters, which decide from scanner features, mode,
// panelVer and the presence of a preview whether a row is shown, ticked and usable. Those setters
// ask for the window's enabled state when they run, so setEnabledAllControl changes that state
// before it refreshes the panel. The information panel is filled last, because it takes titles
// from popups that were set just before.
bool Quirel_StandardMode::windowEnabled() const {
  const Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  return window && window->isEnabled();
}

// Without preferences the answer is 0, the value the correction rows require before they allow a
// tick, so missing preferences do not lock those rows.
int Quirel_StandardMode::colorSettingFor(int colorMode) const {
  return mPreferenceInfo ? mPreferenceInfo->getColorSetting(colorMode) : 0;
}

// A null row is accepted, so the setters can pass the pointer of a row without testing it first.
void Quirel_StandardMode::showRow(kit::View* row, bool shown) {
  if (row) row->setHidden(!shown);
}

// Counterpart of showModalDialog, here and around the film message of the end of preview. The flag
// is cleared even when there is no window to bring forward.
void Quirel_StandardMode::closeModalDialog() {
  mModal = false;
  if (Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr) window->makeKeyAndOrderFront();
}

// ---- The whole window -----------------------------------------------------------------------

void Quirel_StandardMode::setEnabledAllControl(bool enable) {
  // Once the window is marked as closing, neither direction does anything: the modal flag, the
  // mask and the controls all stay as they are.
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  if (window && window->getCloseFlg()) return;
  // The focused frame's timer runs only while the window is usable; in thumbnail mode it is left
  // alone.
  if (!isThumbnailMode()) {
    if (Quirel_CropInfo* focus = getFocusCrop())
      if (CropFrameViewLink* view = focus->getCropView()) view->runTimer(enable);
  }
  if (enable)
    closeModalDialog();
  else
    showModalDialog();
  if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->setEnabledAllControl(enable);
  // Has to come before setValueOfSelectedCrop below. The row setters read windowEnabled, and
  // setEnabledToolbar returns at once when it is false, so with the old state an enabling call
  // would leave the panel disabled.
  if (window) window->setEnabled(enable);
  if (mToolbar) mToolbar->setAllEnabledControl(enable, 0);
  if (mPreview) mPreview->getImageView()->setEnabled(enable);
  if (mPrefBtn) mPrefBtn->setEnabled(enable);
  if (mCloseWindowBtn) mCloseWindowBtn->setEnabled(enable);
  // Enabling is not a blanket switch: each control's state is worked out again from the frame and
  // the mode. The scan button, for example, stays disabled in film mode without a preview.
  // Disabling needs no such decision.
  if (enable)
    setValueOfSelectedCrop(false);
  else
    setDisableControlInTabview();
  setEnabledToolTips();
  // One overlay for the whole window, shared with the base's own disabling.
  if (window) window->placeMask(!enable, mWindowMaskView);
  // The overlay draws nothing, so laying it down or taking it away changes no pixel: only the
  // controls whose state changed draw themselves again (the whole window drawn again held the
  // preview's picture back behind about a hundred unchanged views). Disabling is drawn at the
  // loop's next turn (the work starts right after it); enabling at once, so that the ended
  // work's window shows at once rather than after whatever the loop has queued before it.
  if (enable && window) window->displayIfNeeded();
}

// Only usability is taken away here; ticks and selections stay visible during the work. There is
// no matching enable method, because setValueOfSelectedCrop decides each control's state again
// afterwards.
void Quirel_StandardMode::setDisableControlInTabview() {
  if (mImageSourcePopup) mImageSourcePopup->setEnabled(false);
  if (mPreviewBtn) mPreviewBtn->setEnabled(false);
  if (mDestinationPopup) mDestinationPopup->setEnabled(false);
  if (mOutputSizePopup) mOutputSizePopup->setEnabled(false);
  if (mDirectionBtn) mDirectionBtn->setEnabled(false);
  for (Quirel_CTRLS_STDCheckBox* box : {mRemoveDustCbx.get(), mReduceDustFAUCbx.get(), mFadingCorrectCbx.get(),
                                        mLightCorrectCbx.get(), mBookCorrectCbx.get(), mAutoDocCorrectCbx.get(),
                                        mAutoPhotoCorrectCbx.get()})
    if (box) box->setEnabled(false);
  if (mColorPatternBtn) mColorPatternBtn->setEnabled(false);
  if (mScanBtn) mScanBtn->setEnabled(false);
}

void Quirel_StandardMode::setEnabledMainWindow(bool enable) {
  // The information panel is switched before the base handles the main window, and a hidden one is
  // skipped, as in setEnabledAllControl.
  if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->setEnabledAllControl(enable);
  Quirel_BaseScanMode::setEnabledMainWindow(enable);
}

// ---- The panel from one crop ----------------------------------------------------------------

void Quirel_StandardMode::setValueOfSelectedCrop(bool infoOnly) {
  // A clicked frame wins over the focused one, and the template stands in when there is neither,
  // so the panel still has values to show with an empty list. mClickCrop is a raw pointer used
  // without looking it up in mCropList, so code that drops frames must clear it first.
  Quirel_CropInfo* crop = mClickCrop ? mClickCrop : getFocusCrop();
  if (!crop) crop = mTemplateCrop.get();
  if (!crop) return;
  // The short path refreshes only the measurements and the data size in the information panel; no
  // row, popup or toolbar button is touched.
  if (infoOnly) {
    setValueInfoDialog(*crop, true, false);
    return;
  }
  const bool enabled = windowEnabled();
  const int colorMode = crop->getColorMode();
  if (mImageSourcePopup) {
    mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
    mImageSourcePopup->setEnabled(enabled);
  }
  if (mPreviewBtn) mPreviewBtn->setEnabled(enabled && !isADFMode());
  setValueDestinationPopupBT(crop->getDestination());
  // Must be stored before setValueOutputSizePopupBT runs, since that method builds its menu from
  // mDestination rather than from an argument.
  mDestination = crop->getDestination();

  const bool film = isFilmMode();
  const int tempSize = mTemplateCrop ? mTemplateCrop->getTempOutputSize() : 0;
  int outputSize = crop->getOutputSize();
  // Chooses between the frame's size and the template's temporary one. Where panelVer(1500) holds,
  // film shows the frame's size with a preview and the temporary one without, while other modes
  // prefer a nonzero temporary size. With frame size 2 and temporary size 5, film with a preview
  // shows 2 and a non-film mode shows 5. Otherwise the temporary size counts only for film without
  // a preview.
  if (panelVer(1500)) {
    if (film)
      outputSize = mHasPreview ? crop->getOutputSize() : tempSize;
    else if (tempSize != 0)
      outputSize = tempSize;
  } else if (film && !mHasPreview) {
    outputSize = tempSize;
  }
  setValueOutputSizePopupBT(outputSize);
  // Depends on the frame's own size number, not on the outputSize chosen above for display.
  if (mDirectionBtn) mDirectionBtn->setEnabled(enabled && crop->getOutputSize() != 0);

  setValueRemoveDustBT(crop->getRemoveDust());
  setValueReduceDustFAUBT(crop->getReduceDustFAU());
  setValueFadingCorrectBT(colorMode, crop->getFadingCorrect());
  setValueBackLightCorrectBT(colorMode, crop->getBackLightCorrect());
  setValueBookCorrectBT(crop->getBookCorrect());
  setValueAutoDocumentCorrectBT_ColorMode(colorMode, crop->getAutoDocCorrect());
  setValueAutoPhotoCorrectBT(crop->getAutoPhotoCorrect());
  setValueColorPatternBT(colorMode);
  setFrameInImageCorrectView();

  // Film needs a preview before it can be scanned; the other modes may scan without one.
  if (mScanBtn) mScanBtn->setEnabled(enabled && !(film && !mHasPreview));
  setHiddenToolbar_CropCount(static_cast<int>(mCropList.size()));
  setEnabledToolbar();
  setEnabledToolTips();
  // Kept last: the information panel reads the titles of the source and output size popups, which
  // have to show their new selection by now.
  setValueInfoDialog(*crop, false, false);
}

void Quirel_StandardMode::setHiddenToolbar_CropCount(int count) {
  if (mToolbar) mToolbar->setHiddenToolbar(mScanMode, count);
}

void Quirel_StandardMode::setEnabledToolbar() {
  // While the window is off, the toolbar keeps the state setAllEnabledControl gave it, so a panel
  // refresh during a request cannot switch buttons back on.
  if (!mToolbar || !windowEnabled()) return;
  // The colour mode comes from the template, not from the frame whose values the panel shows.
  const int colorMode = mTemplateCrop ? mTemplateCrop->getColorMode() : 0;
  mToolbar->setEnabledToolbar_scanMode(mScanMode, mHasPreview, false, static_cast<int>(mCropList.size()), false,
                                       mZoomScan, colorMode);
  mToolbar->setThumbnailMode(isThumbnailMode(), isFilmMode());
  mToolbar->setEnabledThumbnailButton(mEnableThumbnailBtn, 0, isFilmMode());
}

void Quirel_StandardMode::setValueDestinationPopupBT(int destination) {
  if (!mDestinationPopup) return;
  // Image sources 4 and 5 use the film menu, the others the platen menu. The menu is replaced only
  // when the wrong kind is installed, and before the selection, so that the number is looked up
  // among the right entries.
  if (mImageSource == 4 || mImageSource == 5) {
    if (!mDestinationPopup->isFilmModeMenu()) mDestinationPopup->setFilmModeMenu();
  } else if (mDestinationPopup->isFilmModeMenu()) {
    mDestinationPopup->setPlatenModeMenu();
  }
  mDestinationPopup->selectAtRepresentedNumber(destination);
  mDestinationPopup->setEnabled(windowEnabled());
}

void Quirel_StandardMode::setValueOutputSizePopupBT(int outputSize) {
  if (!mOutputSizePopup) return;
  // The menu is set up for the current destination first, and only then is the entry selected in
  // it.
  setMenuItem_OutputSizePopupBT(mDestination);
  mOutputSizePopup->selectAtRepresentedNumber(outputSize);
  // Scan mode 0 is usable with or without a preview, modes 1 to 3 need one, and mode 4 is never
  // usable. Mode 2 without a preview therefore gives false even in an enabled window.
  const bool usable = !(mScanMode == 4 || (mScanMode >= 1 && mScanMode <= 3 && !mHasPreview));
  mOutputSizePopup->setEnabled(usable && windowEnabled());
}

namespace {

// A correction box: ticked and usable only when allowed, else unticked and disabled.
void stdSetBox(Quirel_CTRLS_STDCheckBox* box, bool allowed, bool ticked, bool enabled) {
  if (!box) return;
  // Only the display is unticked when the correction is not allowed. The frame keeps its value, so
  // the tick returns once the condition is met again.
  box->check(allowed && ticked);
  box->setEnabled(allowed && enabled);
}

}  // namespace

// The value 3 means ticked; any other number shows an empty box. Scanner feature and film mode
// decide only whether the row is visible, while the preview decides whether the box is usable.
void Quirel_StandardMode::setValueRemoveDustBT(int value) {
  const bool film = isFilmMode();
  showRow(mRemoveDustView.get(), mScannerInfo && mScannerInfo->VEXA() && film);
  stdSetBox(mRemoveDustCbx.get(), mHasPreview, value == 3, windowEnabled());
}

// Follows the same rule as the remove-dust row, with its own scanner feature.
void Quirel_StandardMode::setValueReduceDustFAUBT(int value) {
  const bool film = isFilmMode();
  showRow(mReduceDustFAUView.get(), mScannerInfo && mScannerInfo->ReduceDustForFAU() && film);
  stdSetBox(mReduceDustFAUCbx.get(), mHasPreview, value == 3, windowEnabled());
}

void Quirel_StandardMode::setValueFadingCorrectBT(int colorMode, int value) {
  const bool feature = mScannerInfo && mScannerInfo->FadingCorrect();
  // Where panelVer(1700) holds, the row is limited to film and to scan mode 0 with image source 0;
  // otherwise the scanner feature alone shows it. With mode 0 and source 1 outside film, the row
  // is thus hidden in the first case and visible in the second.
  const bool shown = panelVer(1700) ? feature && (isFilmMode() || (mScanMode == 0 && mImageSource == 0)) : feature;
  showRow(mFadingCorrectView.get(), shown);
  // Restricted to colour mode 3, and only while that mode's colour setting is 0.
  const bool allowed = mHasPreview && colorMode == 3 && colorSettingFor(3) == 0;
  stdSetBox(mFadingCorrectCbx.get(), allowed, value == 3, windowEnabled());
}

void Quirel_StandardMode::setValueBackLightCorrectBT(int colorMode, int value) {
  const bool feature = mScannerInfo && mScannerInfo->BackLightCorrect();
  const bool shown = panelVer(1700) ? feature && (isFilmMode() || (mScanMode == 0 && mImageSource == 0)) : feature;
  showRow(mLightCorrectView.get(), shown);
  // Wider than the fading rule: any colour mode except 0 will do, and the setting tested is that
  // of the current mode. Colour mode 1 with setting 0 and a preview allows this box but not the
  // fading one.
  const bool allowed = mHasPreview && colorMode != 0 && colorSettingFor(colorMode) == 0;
  stdSetBox(mLightCorrectCbx.get(), allowed, value == 3, windowEnabled());
}

void Quirel_StandardMode::setValueBookCorrectBT(int value) {
  const bool feature = mScannerInfo && mScannerInfo->BookCorrect();
  // With panelVer(1700), scan mode 0 shows this row for the nonzero image sources. Outside film it
  // therefore never appears together with the fading and backlight rows, which want source 0.
  const bool shown = panelVer(1700) ? feature && mScanMode == 0 && mImageSource != 0 : feature && !isFilmMode();
  showRow(mBookCorrectView.get(), shown);
  stdSetBox(mBookCorrectCbx.get(), mHasPreview, value == 3, windowEnabled());
}

void Quirel_StandardMode::setValueAutoDocumentCorrectBT_ColorMode(int colorMode, int value) {
  const bool shown = panelVer(1700) && mScannerInfo->AutoDocCorrect() &&
                     (isADFMode() || (mScanMode == 0 && mImageSource != 0));
  showRow(mAutoDocCorrectView.get(), shown);
  // In ADF mode the box is usable without a preview, unlike the other correction boxes. Its tick
  // stands for any nonzero value, not just 3.
  const bool allowed = (mHasPreview || isADFMode()) && colorSettingFor(colorMode) == 0;
  stdSetBox(mAutoDocCorrectCbx.get(), allowed, value != 0, windowEnabled());
}

// Visibility follows the scanner feature alone, in every scan mode, and any nonzero value counts
// as ticked.
void Quirel_StandardMode::setValueAutoPhotoCorrectBT(int value) {
  showRow(mAutoPhotoCorrectView.get(), mScannerInfo && mScannerInfo->AutoPhotoCorrect());
  stdSetBox(mAutoPhotoCorrectCbx.get(), mHasPreview, value != 0, windowEnabled());
}

void Quirel_StandardMode::setValueColorPatternBT(int colorMode) {
  const bool feature = mScannerInfo && mScannerInfo->colorPattern();
  showRow(mColorPatternView.get(), feature && !(panelVer(1700) && isADFMode()));
  if (!mColorPatternBtn) return;
  const bool colour = colorMode == 3 || colorMode == 4 || colorMode == 5;
  // Only colour setting 1 rules the button out, whereas the fading, backlight and document boxes
  // insist on 0. With setting 2 in colour mode 3 and a preview, the button is usable while those
  // boxes are not.
  mColorPatternBtn->setEnabled(windowEnabled() && mHasPreview && colorSettingFor(colorMode) != 1 && colour);
}

// ---- The information panel ------------------------------------------------------------------

void Quirel_StandardMode::setValueInfoDialog(const Quirel_CropInfo& crop, bool sizesOnly, bool force) {
  Quirel_InfoDialog* info = mInfoDialog.get();
  if (!info) return;
  // A hidden panel is not kept up to date, so whoever opens it has to fill it with force set.
  if (!force && !info->isVisible()) return;
  const int unit = crop.getUnit();
  const double platen = mPlatenResolution;
  const double resolution = crop.getResolution();
  // Frame measurements are held at the platen resolution. Unit 0 turns them into inches, unit 1
  // into centimetres, and any other unit into pixels at the frame's own resolution.
  auto length = [&](double pixels) {
    if (unit == 0) return pixelToInch(pixels, platen);
    if (unit == 1) return pixelToCm(pixels, platen);
    return convertResolution(pixels, platen, resolution);
  };
  info->setInputWidth(unit, length(crop.getInputWidth_Pixel96()));
  info->setInputHeight(unit, length(crop.getInputHeight_Pixel96()));
  info->setOutputWidth(unit, length(crop.getOutputWidth_Pixel96()));
  info->setOutputHeight(unit, length(crop.getOutputHeight_Pixel96()));
  // The pixel count ignores the display unit. Fractions are cut off, so 2479.9 counts as 2479, and
  // the 64-bit type leaves room for the product: 70000 by 70000 is 4900000000, more than 32 bits
  // hold.
  const auto pixelsW = static_cast<std::uint64_t>(convertResolution(crop.getOutputWidth_Pixel96(), platen, resolution));
  const auto pixelsH = static_cast<std::uint64_t>(convertResolution(crop.getOutputHeight_Pixel96(), platen, resolution));
  info->setDataSize(crop.getDataSize(platen), pixelsW * pixelsH);
  if (sizesOnly) return;

  if (mImageSourcePopup) {
    const int selected = mImageSourcePopup->selected();
    const std::string title =
        selected >= 0 ? mImageSourcePopup->getTitleAtAtRepresentedNumber(mImageSourcePopup->getRepresentedNumber())
                      : std::string();
    info->setSourceStr(title.c_str());
  }
  const bool film = isFilmMode();
  if (film) {
    int paper = crop.getPaperSize();
    // Only the number shown is replaced by 34; the frame keeps its own paper size.
    if (panelVer(1600) && !isThumbnailMode() && mUseCapsFilmSize) paper = 34;
    info->setFilmSize(paper);
  } else {
    info->setPaperSizeForStandard(crop.getPaperSize());
  }
  info->setColorMode(crop.getColorMode());
  info->setResolution(crop.getResolution());
  if (mOutputSizePopup) {
    const std::string title = mOutputSizePopup->selected() >= 0
                                  ? mOutputSizePopup->getTitleAtAtRepresentedNumber(mOutputSizePopup->getRepresentedNumber())
                                  : std::string();
    info->setOutputSizeStr(title.c_str());
  }
  info->setOutputScale(crop.getMagnification());

  const int colorSetting = colorSettingFor(crop.getColorMode());
  // Common condition for reporting document correction; the branches below add their own for the
  // case with and without a preview.
  const bool v17Doc = panelVer(1700) && mScannerInfo->AutoDocCorrect() && colorSetting == 0;
  const std::string undisplay = uiText("IDS_ADV_FLAG_UNDISPLAY");
  if (mHasPreview) {
    info->setAutoTone(crop.getAutoTone());
    const int doc = (v17Doc && !film && mImageSource != 0) ? crop.getAutoDocCorrect() : 0;
    info->setAutoDocCorrect(doc);
    // A document correction of 1 replaces colour adjustment and sharpening by the undisplay text.
    // With a preview the copy gamma still shows its value.
    if (doc == 1) {
      info->setColorAdjustStr(undisplay.c_str());
      info->setCopyGamma(crop.getCopyGamma());
      info->setUnsharpStr(undisplay.c_str());
    } else {
      info->setColorAdjust(crop.getColorAdjust());
      info->setCopyGamma(crop.getCopyGamma());
      info->setUnsharp(crop.getUnsharpMask());
    }
    info->setDescreen(crop.getDescreen());
    info->setReduceDust(crop.getReduceDust());
    info->setRemoveDust(crop.getRemoveDust());
    info->setReduceDustFAU(crop.getReduceDustFAU());
    const bool grayOrText = mImageSource == 1 || mImageSource == 3 || mImageSource == 12 || mImageSource == 13;
    // For these four sources fading and backlight correction are reported as 0 under
    // panelVer(1700), whatever the frame holds.
    const bool noTone = panelVer(1700) && grayOrText;
    info->setFadingCorrect(noTone ? 0 : crop.getFadingCorrect());
    info->setGrainCorrect(crop.getGrainCorrect());
    info->setBackLight(noTone ? 0 : crop.getBackLightCorrect());
    info->setBookCorrect(panelVer(1700) && mImageSource == 0 ? 0 : crop.getBookCorrect());
  } else {
    // Without a preview, tone, fading, backlight and book correction are reported as off, although
    // the frame may still carry values for them.
    info->setAutoTone(0);
    const int doc = (v17Doc && isADFMode()) ? crop.getAutoDocCorrect() : 0;
    info->setAutoDocCorrect(doc);
    // Here the copy gamma is replaced by the text as well, unlike in the branch with a preview.
    if (doc == 1) {
      info->setColorAdjustStr(undisplay.c_str());
      info->setCopyGammaStr(undisplay.c_str());
      info->setUnsharpStr(undisplay.c_str());
    } else {
      info->setColorAdjust(mScannerInfo && mScannerInfo->useRACS2() ? crop.getColorAdjust() : 0);
      info->setCopyGamma(crop.getCopyGamma());
      info->setUnsharp(crop.getUnsharpMask());
    }
    info->setDescreen(crop.getDescreen());
    info->setReduceDust(crop.getReduceDust());
    info->setRemoveDust(crop.getRemoveDust());
    info->setReduceDustFAU(crop.getReduceDustFAU());
    info->setGrainCorrect(crop.getGrainCorrect());
    info->setFadingCorrect(0);
    info->setBackLight(0);
    info->setBookCorrect(0);
  }
  if (film) {
    info->setExposure(crop.isExposure());
    if (crop.isExposure()) info->setExposureValue(crop.getExposureValue());
    info->setSaveTone(false, isThumbnailMode());
    info->setHighQualityMode(mHighQualityMode ? 1 : 0);
  }
  info->setCalibrationEveryScan(isCalibrationEveryScan() ? 1 : 0);
  info->setColorSetting(colorSetting);
  info->setSilentMode(mPreferenceInfo && mPreferenceInfo->getQuietMode());
  // Scan mode 2 without a preview shows a dash instead of the length of the frame list.
  if (mScanMode == 2 && !mHasPreview)
    info->setNumberCropStr("-");
  else
    info->setNumberCrop(static_cast<int>(mCropList.size()));
  if (mPreferenceInfo)
    info->setColumn_UIMode(0, mScanMode, mHasPreview, mMultiCrop, *mPreferenceInfo, crop, isHiddenCopyGamma());
}
