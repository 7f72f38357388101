// The advanced panel brought in line with the crop in hand: every control's value, the data
// size, the floating dialogs and the scan-information panel. Nothing here changes a setting but
// the favourite and tone-setting numbers, which fall back to 0 when their entry is gone.

#include <array>
#include <cmath>
#include <cstdio>

#include "kit/Color.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/ThresholdDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneCurveDialog.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/PreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/settings/InfoDialog.h"

namespace {

// Sizes are counted in binary units: 1048576 is 1024 * 1024 bytes. The limit test and the
// displayed text divide by the same constant, so the red colour and the number shown agree.
constexpr double kExtMegabyte = 1048576.0;
constexpr double kExtGigabyte = 1073741824.0;

// The number fields the size setters share: text, format and state in one place.
template <typename Field>
void extShowSizeField(Field* field, bool blank, bool integer, int maxLength, bool enabled, const std::string& text) {
  // A control that was never made is passed over, so callers hand in the raw pointer without
  // checking it.
  if (!field) return;
  // The old text is cleared before the number format changes, so text typed under one unit never
  // meets the format of another. In the blank case this is also what leaves the field empty.
  field->setStringValue("");
  if (blank) {
    field->setEnabled(false);
    return;
  }
  // The format must be in place before the text arrives below. Callers ask for whole numbers when
  // the unit is 2, and for decimals otherwise.
  if (integer)
    field->setNumberFormatForInt(maxLength);
  else
    field->setNumberFormatForFloat(maxLength);
  field->setEnabled(enabled);
  field->setStringValue(text);
}

}  // namespace

// False without a main window or an inner window. The setters combine this with their own
// conditions, so a disabled window keeps those controls disabled whatever the crop says.
bool Quirel_ExtendMode::windowEnabled() const {
  const Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  return window && window->isEnabled();
}

int Quirel_ExtendMode::colorSettingFor(int colorMode) const {
  return mPreferenceInfo ? mPreferenceInfo->getColorSetting(colorMode) : 0;
}

// With multi-crop the last multi-crop entry in the list wins, then the template. Otherwise the
// order is clicked crop, focused crop, template. The result is a borrowed pointer and is null when
// there is no template to fall back on, so callers must test it.
Quirel_CropInfo* Quirel_ExtendMode::getCropInHand() const {
  if (mMultiCrop) {
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
      if ((*it)->isMultiCrop()) return it->get();
    return mTemplateCrop.get();
  }
  if (mClickCrop) return mClickCrop;
  if (Quirel_CropInfo* focus = getFocusCrop()) return focus;
  return mTemplateCrop.get();
}

std::string Quirel_ExtendMode::lengthText(double pixels, int unit, int resolution) const {
  // A platen resolution of zero or less would make the conversions meaningless, so 300 stands in.
  // setValueInfoDialog uses the same fallback, which keeps panel and dialog on the same scale.
  const double platen = mPlatenResolution > 0 ? mPlatenResolution : 300;
  switch (unit) {
    case 0:
      return roundDownForString(pixelToInch(pixels, platen), 2);
    case 1:
      // Scanners that pass this version test show tenths of a centimetre with one decimal: 5.08 cm
      // becomes 50.8. The others keep centimetres with two decimals.
      if (ver(&Quirel_UIScannerInfo::isVer1300Later)) return roundDownForString(pixelToCm(pixels, platen) * 10, 1);
      return roundDownForString(pixelToCm(pixels, platen), 2);
    default:
      // Any unit other than 0 or 1 lands here and gives whole pixels at the crop's resolution.
      // With a resolution of 0 the platen's own is used on both sides of the conversion.
      return roundDownForString(convertResolution(pixels, platen, resolution > 0 ? resolution : platen), 0);
  }
}

// The scanner's own limit counts only in scan mode 1, and only when it isn't 0. In the other cases
// the limit is 100 MB.
double Quirel_ExtendMode::dataSizeLimitMB(int colorMode) const {
  if (mScanMode == 1 && mScannerInfo) {
    const double limit = mScannerInfo->maxThumbnailDataSizeAtColorMode(colorMode);
    if (limit != 0) return limit;
  }
  return 100;
}

bool Quirel_ExtendMode::isDataSizeOver(std::uint64_t bytes, double limitMB) {
  // The extra 0.01 matches the two decimals of the displayed text. With a limit of 100, exactly
  // 100 MB is still accepted, and the first size counted as over is 104868086 bytes, just past
  // 100.01 MB.
  return static_cast<double>(bytes) / kExtMegabyte >= limitMB + 0.01;
}

std::string Quirel_ExtendMode::dataSizeText(std::uint64_t bytes) const {
  const double b = static_cast<double>(bytes);
  double value;
  const char* unitKey;
  // The comparison is strict, so exactly 1073741824 bytes still reads as 1024 MB. In the same way
  // exactly 1048576 bytes reads as 1024 KB.
  if (b > kExtGigabyte) {
    // Later versions add 0.01 before rounding down, so 1.5 GB is passed on as 1.51. The MB and KB
    // branches have no such addition.
    value = b / kExtGigabyte + (ver(&Quirel_UIScannerInfo::isVer1600Later) ? 0.01 : 0);
    unitKey = "IDS_GB";
  } else if (b > kExtMegabyte) {
    value = b / kExtMegabyte;
    unitKey = "IDS_MB";
  } else {
    // The floor of 0.01 keeps tiny sizes from showing as zero: 5 bytes is about 0.0049 KB and is
    // raised to 0.01. Zero bytes are raised too.
    value = std::max(b / 1024.0, 0.01);
    unitKey = "IDS_KB";
  }
  return roundDownForString(value, 2) + " " + uiText(unitKey);
}

// ---- The hub ---------------------------------------------------------------------------------

void Quirel_ExtendMode::setValueOfSelectedCrop(int quick) {
  // This runs before the crop is looked up, so it happens even when there is no crop and the rest
  // of the refresh is skipped.
  setFocusAllNumberF(true);
  Quirel_CropInfo* crop = getCropInHand();
  if (!crop) return;
  const int colorMode = crop->getColorMode();
  const int colorSetting = colorSettingFor(colorMode);
  // Zero means a free size and any other number a named output size. The size fields, ratio,
  // magnification and direction setters below all decide their state from this number.
  const int named = crop->getOutputSize();
  const int unit = crop->getUnit();
  const int resolution = crop->getResolution();
  const int selected = getSelectedCropCount();

  // The favourite and tone curve checks belong to the part that a quick refresh runs too, so a
  // vanished entry is noticed without waiting for a full refresh.
  setValueFavoritePopupBT();
  setValueToneCurzePopupBT(colorMode);
  setValueInputWidthTextF(named, unit, resolution, selected, crop->getInputWidth_Pixel96());
  setValueInputHeightTextF(named, unit, resolution, selected, crop->getInputHeight_Pixel96());
  setValueOutputWidthTextF(named, unit, resolution, selected, crop->getOutputWidth_Pixel96());
  setValueOutputHeightTextF(named, unit, resolution, selected, crop->getOutputHeight_Pixel96());
  setValueDataSizeTextF_DataSize(crop->getDataSize(mPlatenResolution), colorMode);
  // A quick refresh ends here with sizes and data size updated, and the information panel is told
  // to do only its sizes. Menus, corrections and the keyboard chain keep their last state.
  if (quick) {
    setValueInfoDialog(*crop, true, false);
    setEnabledToolTips();
    return;
  }

  setValueImageSourcePopupBT(mImageSource);
  setValuePaperSizePopupBT(crop->getPaperSize());
  setEnabledOrientationBT();
  setValueColorModePopupBT(colorMode);
  setValueFixesRatioBT(named, crop->isFixesRatio(), selected);
  setValueUnitPopupBT(unit);
  setValueResolutionComboBox(resolution);

  // The named output size shown: a film crop without a preview shows the template's own.
  const int tempSize = mTemplateCrop ? mTemplateCrop->getTempOutputSize() : 0;
  // Only the output size popup uses this number. The other setters go on using the crop's own
  // size, so the popup may show one size while the fields follow another.
  int shownSize = named;
  // For example, with a crop size of 3, a template size of 5 and no film, later versions show 5
  // and earlier ones show 3. In film mode without a preview both show the template's size, even
  // when it is 0.
  if (ver(&Quirel_UIScannerInfo::isVer1500Later)) {
    if (isFilmMode() && !mHasPreview)
      shownSize = tempSize;
    else if (!isFilmMode() && tempSize != 0)
      shownSize = tempSize;
  } else if (isFilmMode() && !mHasPreview) {
    shownSize = tempSize;
  }
  setValueOutputSizePopupBT(shownSize);
  setValueMagnificationTextFS(named, crop->getMagnification(), resolution);
  setValueDirectionBT(named);
  setEnabledImageSettings_ColorMode(colorMode, colorSetting);
  setValueCorrectionPopups(*crop);
  if (ver(&Quirel_UIScannerInfo::isVer1500Later))
    setValueExposureTextFS_Check(crop->isExposure(), crop->getExposureValue(), crop->isApplyToneValueToAll(),
                                 crop->isExposureOfApplyToneValueToAll(),
                                 crop->getExposureValueOfApplyToneValueToAll());
  else
    setValueExposureTextFS(crop->isExposure(), crop->getExposureValue(), crop->isApplyToneValueToAll(),
                           crop->isExposureOfApplyToneValueToAll(), crop->getExposureValueOfApplyToneValueToAll());
  setValueScanningSetting(crop->isApplyToneValueToAll());
  setValueCalibrationSetting();
  setEnabledToneCurveBT(colorMode);
  setEnabledScanBTs(selected);
  setEnabledToolbar();
  setValueColorSettingDialog();
  // This has to come after the popup setters, because the panel copies the titles the popups
  // currently show. Called earlier, it would display the previous crop's choices.
  setValueInfoDialog(*crop, false, false);
  setEnabledToolTips();
  setKeyboardLoop();
}

void Quirel_ExtendMode::setKeyboardLoop() {
  // Preview, then the typed fields in the panel's order, the exposure last; Tab passes over
  // whatever is hidden or disabled at the time. Every typed field is in the chain, not only the
  // two the panel started with, so Tab reaches each of them. The chain stays open: after the
  // exposure Tab goes on through the window's other controls in reading order.
  kit::View* preview = mPreview ? mPreview->getImageView() : nullptr;
  // The order of the entries is the Tab order. A control that doesn't exist leaves a null in its
  // place instead of shifting the others.
  const std::array<kit::View*, 8> loop{
      preview,
      mInSizeWTextF ? mInSizeWTextF->getNumberTxtF() : nullptr,
      mInSizeHTextF ? mInSizeHTextF->getNumberTxtF() : nullptr,
      mResComboBox ? mResComboBox->getNumberTxtF() : nullptr,
      mOutSizeWTextF ? mOutSizeWTextF->getNumberTxtF() : nullptr,
      mOutSizeHTextF ? mOutSizeHTextF->getNumberTxtF() : nullptr,
      mMagnification ? mMagnification->getNumberTxtF() : nullptr,
      mExposureField ? mExposureField->getNumberTxtF() : nullptr,
  };
  kit::View* last = nullptr;
  for (kit::View* v : loop) {
    // The previous view is kept when an entry is null, so the chain closes over the gap. Without a
    // resolution box, input height leads straight to output width.
    if (!v) continue;
    // The link is written only when it differs, so repeated refreshes leave a correct chain
    // untouched. The last view's own link isn't set here.
    if (last && last->nextKeyView() != v) last->setNextKeyView(v);
    last = v;
  }
}

// ---- The input box ---------------------------------------------------------------------------

void Quirel_ExtendMode::setValueFavoritePopupBT() {
  if (!mFavoritePopup) return;
  // The number is checked before it is selected, so the popup isn't asked for an entry it lacks.
  // Because the member itself is overwritten, the old choice doesn't return if the entry later
  // reappears.
  if (!mFavoritePopup->isExistAtRepresentedNumber(mFavorite)) mFavorite = 0;
  mFavoritePopup->selectAtRepresentedNumber(mFavorite);
  mFavoritePopup->setEnabled(windowEnabled() && !mMultiCrop && !mZoomScan);
}

void Quirel_ExtendMode::setValueToneCurzePopupBT(int colorMode) {
  if (!mToneCurvePopup) return;
  // Colour mode 6 drops the chosen tone curve even when its entry exists, and switching back to
  // another mode doesn't restore it. The enabled state is not touched here; the full refresh
  // handles it through setEnabledToneCurveBT.
  if (colorMode == 6 || !mToneCurvePopup->isExistAtRepresentedNumber(mToneCurve)) mToneCurve = 0;
  mToneCurvePopup->selectAtRepresentedNumber(mToneCurve);
}

void Quirel_ExtendMode::setValueImageSourcePopupBT(int imageSource) {
  if (!mImgSrcPopup) return;
  mImgSrcPopup->selectAtRepresentedNumber(imageSource);
  mImgSrcPopup->setEnabled(windowEnabled());
}

void Quirel_ExtendMode::setValuePaperSizePopupBT(int paperSize) {
  const bool enabled = windowEnabled();
  // The film and paper popups have separate views, and each branch hides one and shows the other.
  // The views are switched before the popup is tested, so the swap happens even if the popup is
  // missing.
  if (isFilmMode()) {
    if (mPaperSizeView) mPaperSizeView->setHidden(true);
    if (mFilmSizeView) mFilmSizeView->setHidden(false);
    if (!mFilmSizePopup) return;
    if (isThumbnailMode()) {
      mFilmSizePopup->setEnabled(false);
      mFilmSizePopup->changeCropTitle(false);
      mFilmSizePopup->selectAtRepresentedNumber(paperSize);
    } else {
      mFilmSizePopup->setEnabled(enabled && !mZoomScan);
      mFilmSizePopup->changeCropTitle(true);
      // When this holds, the popup shows entry 34 in place of the crop's paper size. The crop
      // itself keeps its value.
      const bool caps = ver(&Quirel_UIScannerInfo::isVer1600Later) && mUseCapsFilmSize;
      mFilmSizePopup->selectAtRepresentedNumber(caps ? 34 : paperSize);
    }
    return;
  }
  if (mFilmSizeView) mFilmSizeView->setHidden(true);
  if (mPaperSizeView) mPaperSizeView->setHidden(false);
  if (!mPaperSizePopup) return;
  if (isADFMode()) {
    const bool both = mImageSource == 6;
    // The menu is replaced only when its kind is wrong, either not a feeder menu or the wrong one
    // of its two variants. Image source 6 picks the both-sides variant.
    if (!mPaperSizePopup->isADFMenu() || mPaperSizePopup->isBothSideADFMenu() != both)
      mPaperSizePopup->setADFMenu(both);
  } else if (mPaperSizePopup->isADFMenu()) {
    mPaperSizePopup->setPlatenMenu();
  }
  // Selection follows the menu swap, so the number is looked up among the entries of the menu now
  // in place.
  mPaperSizePopup->selectAtRepresentedNumber(paperSize);
  mPaperSizePopup->setEnabled(!isThumbnailMode() && enabled);
}

void Quirel_ExtendMode::setValueColorModePopupBT(int colorMode) {
  if (!mColorModePopup) return;
  // Without preferences the bit choice counts as off. It reaches the film menu as it is, the
  // platen menu only when the scanner reports isSFS, and multi-crop not at all.
  const bool bitEnabled = mPreferenceInfo && mPreferenceInfo->getBitEnabled();
  if (isFilmMode())
    mColorModePopup->setFilmModeMenu(bitEnabled);
  else if (mMultiCrop)
    mColorModePopup->setPlatenModeMenu(false);
  else
    mColorModePopup->setPlatenModeMenu(mScannerInfo && mScannerInfo->isSFS() ? bitEnabled : false);
  mColorModePopup->selectAtRepresentedNumber(colorMode);
  // Zoom scanning locks the colour mode only for film outside thumbnail mode. In the other modes
  // the window's state alone decides.
  mColorModePopup->setEnabled(windowEnabled() && !(isFilmMode() && !isThumbnailMode() && mZoomScan));
}

// The rule the four size fields share: blank and disabled with multi-crop or a film crop
// without a preview; else usable only for one crop of free size.
#define QUIREL_EXT_SIZE_STATE(named, selected)                                                           \
  const bool blank = mMultiCrop || (isFilmMode() && !mHasPreview);                                       \
  const bool usable = windowEnabled() && !isADFMode() && !(mScanMode == 1 && !mHasPreview) && (named) == 0 && \
                      (selected) < 2

void Quirel_ExtendMode::setValueInputWidthTextF(int named, int unit, int resolution, int selected, double pixels) {
  // The macro declares blank and usable as locals from the arguments and the panel's state. Blank
  // wins inside extShowSizeField: the field is emptied and disabled before usable is looked at.
  QUIREL_EXT_SIZE_STATE(named, selected);
  // A named size leaves the input field empty and disabled. With a free size and two crops
  // selected, the length is still shown but can't be edited, since usable needs fewer than two.
  extShowSizeField(mInSizeWTextF.get(), blank, unit == 2, 6, usable,
                   named != 0 ? std::string() : lengthText(pixels, unit, resolution));
}

void Quirel_ExtendMode::setValueInputHeightTextF(int named, int unit, int resolution, int selected, double pixels) {
  QUIREL_EXT_SIZE_STATE(named, selected);
  extShowSizeField(mInSizeHTextF.get(), blank, unit == 2, 6, usable,
                   named != 0 ? std::string() : lengthText(pixels, unit, resolution));
}

void Quirel_ExtendMode::setValueOutputWidthTextF(int named, int unit, int resolution, int selected, double pixels) {
  QUIREL_EXT_SIZE_STATE(named, selected);
  // Unlike the input fields, the output fields keep their text for a named size, so the user sees
  // its dimensions though the field is disabled. They also allow 8 characters where the input
  // fields allow 6.
  extShowSizeField(mOutSizeWTextF.get(), blank, unit == 2, 8, usable, lengthText(pixels, unit, resolution));
}

void Quirel_ExtendMode::setValueOutputHeightTextF(int named, int unit, int resolution, int selected, double pixels) {
  QUIREL_EXT_SIZE_STATE(named, selected);
  extShowSizeField(mOutSizeHTextF.get(), blank, unit == 2, 8, usable, lengthText(pixels, unit, resolution));
}

#undef QUIREL_EXT_SIZE_STATE

void Quirel_ExtendMode::setValueFixesRatioBT(int named, bool fixed, int selected) {
  if (!mFixRatioBtn) return;
  // In these states the button is shown off whatever the crop's flag says, while the flag is left
  // alone. Several selected crops are handled differently below: the tick stays visible and only
  // the button is disabled.
  const bool off = (isFilmMode() && !mHasPreview) || mMultiCrop || isADFMode() || (mScanMode == 1 && !mHasPreview) ||
                   named != 0;
  if (off) {
    mFixRatioBtn->setOnState(false);
    mFixRatioBtn->setEnabled(false);
    return;
  }
  mFixRatioBtn->setOnState(fixed);
  mFixRatioBtn->setEnabled(windowEnabled() && selected < 2);
}

void Quirel_ExtendMode::setValueUnitPopupBT(int unit) {
  if (!mUnitPopup) return;
  mUnitPopup->selectAtRepresentedNumber(unit);
  mUnitPopup->setEnabled(windowEnabled() && !mMultiCrop);
}

void Quirel_ExtendMode::setValueResolutionComboBox(int resolution) {
  if (!mResComboBox) return;
  // The order of the tests sets the precedence: film, then feeder, then multi-crop, then platen.
  // Each menu is installed only if it isn't there already, and before the value is set, so the
  // value goes into the right menu.
  if (isFilmMode()) {
    if (!mResComboBox->isFilmModeMenu()) mResComboBox->setFilmModeMenu();
  } else if (isADFMode()) {
    if (!mResComboBox->isADFModeMenu()) mResComboBox->setADFModeMenu();
  } else if (mMultiCrop) {
    if (!mResComboBox->isMultiCropMenu()) mResComboBox->setMultiCropMenu();
  } else if (!mResComboBox->isPlatenModeMenu()) {
    mResComboBox->setPlatenModeMenu();
  }
  mResComboBox->setIntValue(resolution);
  mResComboBox->setEnabled(windowEnabled());
}

void Quirel_ExtendMode::setValueOutputSizePopupBT(int outputSize) {
  if (!mOutSizePopup) return;
  // Multi-crop has no single size to show, so -1 is passed in place of a size number.
  if (mMultiCrop)
    mOutSizePopup->select(-1);
  else
    mOutSizePopup->selectAtRepresentedNumber(outputSize);
  // Scan modes 1 to 3 need a preview before an output size can be chosen, and mode 4 never allows
  // it. Mode 0 allows it even without a preview.
  const bool usable = !(mScanMode >= 1 && mScanMode <= 3 && !mHasPreview) && mScanMode != 4 && !mMultiCrop;
  mOutSizePopup->setEnabled(windowEnabled() && usable);
}

void Quirel_ExtendMode::setValueMagnificationTextFS(int named, int magnification, int resolution) {
  if (!mMagnification) return;
  // This case comes first and shows a fixed 100, ignoring the crop's value. The scan mode 1 case
  // after it is also disabled, but shows the crop's own magnification.
  if (mMultiCrop || (isFilmMode() && !mHasPreview)) {
    mMagnification->setStringValue("100");
    mMagnification->setEnabled(false);
    return;
  }
  if (mScanMode == 1 && !mHasPreview) {
    mMagnification->setIntValue(magnification);
    mMagnification->setEnabled(false);
    return;
  }
  // A named size or a negative magnification empties the field. Only the named size also disables
  // it below, so a free-size crop with a negative value leaves an empty field that can still be
  // typed in.
  if (named < 0 || magnification < 0 || named != 0) {
    mMagnification->setStringValue("");
  } else {
    mMagnification->setIntValue(magnification);
    // The upper bound depends on the resolution, so it has to be renewed when the resolution
    // changes, not only when the magnification does.
    mMagnification->setMaxValue(getMaxMagnification(resolution));
  }
  mMagnification->setEnabled(windowEnabled() && !isADFMode() && named == 0);
}

void Quirel_ExtendMode::setValueDirectionBT(int named) {
  if (!mDirectionBtn) return;
  // Direction needs a named size, the reverse of the size fields, which need a free one. With a
  // given crop, at most one of the two groups is usable.
  mDirectionBtn->setEnabled(windowEnabled() && !isADFMode() && !mMultiCrop && named != 0);
}

void Quirel_ExtendMode::setValueDataSizeTextF_DataSize(std::uint64_t bytes, int colorMode) {
  if (!mDataSizeTextF) return;
  // The text is emptied under the same condition that blanks the size fields. The enabled state is
  // left as it was, since the function returns before setting it.
  if (mMultiCrop || (isFilmMode() && !mHasPreview)) {
    mDataSizeTextF->setTxtFValue("", kit::Color::black());
    return;
  }
  // The colour is decided from the byte count, not from the rounded text, so it works the same
  // whether the text is in KB, MB or GB.
  const bool red = isDataSizeOver(bytes, dataSizeLimitMB(colorMode));
  const std::string text = dataSizeText(bytes);
  mDataSizeTextF->setTxtFValue(text.c_str(), red ? kit::Color::red() : kit::Color::black());
  mDataSizeTextF->setEnabled(windowEnabled());
}

// ---- The corrections -------------------------------------------------------------------------

void Quirel_ExtendMode::setValueAutoTonePopupBT(int value) {
  if (!mAutoTonePopup) return;
  // Value 5 needs a menu of its own. The menu follows the crop's value even if another number is
  // selected below: value 5 without a preview installs that menu and then selects 0.
  if (value == 5) {
    if (!mAutoTonePopup->isDataPersistence()) mAutoTonePopup->setDataPersistenceMenu();
  } else if (mAutoTonePopup->isDataPersistence()) {
    mAutoTonePopup->setNormalMenu();
  }
  // A missing preview outranks multi-crop: without one the popup shows 0, with multi-crop it shows
  // 1, and only otherwise the crop's own value.
  mAutoTonePopup->selectAtRepresentedNumber(!mHasPreview ? 0 : mMultiCrop ? 1 : value);
}

void Quirel_ExtendMode::setValueColorAdjustmentPopupBT(int value) {
  if (!mColorAdjustPopup) return;
  const bool racs2 = mScannerInfo && mScannerInfo->useRACS2();
  // Film uses menu 1, the feeder menu 2 if the scanner has useRACS2, and the rest menu 0. The menu
  // is settled before the selection below, which looks its number up in it.
  const int menuMode = isFilmMode() ? 1 : (isADFMode() && racs2) ? 2 : 0;
  if (mColorAdjustPopup->nowMenuMode() != menuMode) mColorAdjustPopup->setMenuAtMode(menuMode);
  // Read as: film always, the platen once there is a preview, the feeder with the newer
  // correction. The cautious reading: the platen's choice means nothing before a preview.
  const bool shows = isFilmMode() || (!isADFMode() && mHasPreview) || (isADFMode() && racs2);
  mColorAdjustPopup->selectAtRepresentedNumber(shows ? value : 0);
}

void Quirel_ExtendMode::setValueCorrectionPopups(const Quirel_CropInfo& crop) {
  setValueAutoTonePopupBT(crop.getAutoTone());
  setValueColorAdjustmentPopupBT(crop.getColorAdjust());
  // Fading, backlight and book correction show 0 unless there is a preview and no multi-crop. The
  // crop's stored values stay as they are and reappear once the condition holds.
  const bool previewOnly = mHasPreview && !mMultiCrop;
  // The parameter is generic so that one helper serves popups of differing types, and a popup that
  // doesn't exist is skipped.
  auto show = [](auto& popup, int value) {
    if (popup) popup->selectAtRepresentedNumber(value);
  };
  show(mCopyGammaPopup, crop.getCopyGamma());
  show(mUnsharpPopup, crop.getUnsharpMask());
  show(mDescreenPopup, crop.getDescreen());
  show(mRdcDustPopup, crop.getReduceDust());
  show(mRemoveDustPopup, crop.getRemoveDust());
  show(mReduceDustFAUPopup, crop.getReduceDustFAU());
  show(mGrCorctPopup, crop.getGrainCorrect());
  show(mFdCorctPopup, previewOnly ? crop.getFadingCorrect() : 0);
  show(mBlCorctPopup, previewOnly ? crop.getBackLightCorrect() : 0);
  show(mBookCorctPopup, previewOnly ? crop.getBookCorrect() : 0);
}

// ---- The floating dialogs and the information panel -------------------------------------------

void Quirel_ExtendMode::setValueColorSettingDialog() {
  // With the window disabled the dialogs are neither refreshed nor closed, even if closeAll would
  // hold. They catch up at the next full refresh with the window enabled.
  if (!windowEnabled()) return;
  // Multi-crop closes the visible dialogs on any version. Film without a preview does so only on
  // later versions, and not during a scan loop.
  const bool closeAll = mMultiCrop || (ver(&Quirel_UIScannerInfo::isVer1600Later) && isFilmMode() && !mScanLoop &&
                                       !mHasPreview);
  // This is stricter than having a preview: during a scan loop or a thumbnail mode change, the
  // dialogs that take this flag are told there is none.
  const bool preview = mHasPreview && !mScanLoop && !mChangeThumbnailMode;
  Quirel_CropInfo* templ = mTemplateCrop.get();
  // Dialogs not made yet have nothing to show.
  if (mColorBalanceDialog && mColorBalanceDialog->isVisible()) {
    if (closeAll)
      mColorBalanceDialog->closeColorBalanceDialog();
    else
      mColorBalanceDialog->updateColorBalanceDialog(&mCropList, templ);
  }
  if (mToneBCDialog && mToneBCDialog->isVisible()) {
    if (closeAll)
      mToneBCDialog->close();
    else
      mToneBCDialog->updateToneBCDialog(&mCropList, templ);
  }
  if (mToneCurveDialog && mToneCurveDialog->isVisible()) {
    if (closeAll)
      mToneCurveDialog->close();
    else
      mToneCurveDialog->updateToneCurveDialog(&mCropList, templ);
  }
  if (mHistogramDialog && mHistogramDialog->isVisible()) {
    if (closeAll)
      mHistogramDialog->close();
    else
      mHistogramDialog->updateHistDialog(templ, &mCropList, preview);
  }
  if (mFinalReviewDialog && mFinalReviewDialog->isVisible()) {
    // This dialog needs two calls, one for the tone curve and one for the histogram, so both must
    // stay together or its two parts would show different crops.
    if (closeAll) {
      mFinalReviewDialog->close();
    } else {
      mFinalReviewDialog->updateToneCurve(&mCropList, preview, templ, mPreferenceInfo.get());
      mFinalReviewDialog->drawHistgram(&mCropList, preview, templ);
    }
  }
  if (mThresholdDialog && mThresholdDialog->isVisible()) {
    if (closeAll)
      mThresholdDialog->close();
    else
      mThresholdDialog->updateThresholdDialog(&mCropList, preview, templ);
  }
}

void Quirel_ExtendMode::setValueInfoDialog(const Quirel_CropInfo& crop, bool sizesOnly, bool evenWhenHidden) {
  Quirel_InfoDialog* info = mInfoDialog.get();
  if (!info) return;
  // A hidden panel is skipped to save work, unless the caller asks for it to be filled anyway, for
  // example ahead of showing it.
  if (!info->isVisible() && !evenWhenHidden) return;
  const int unit = crop.getUnit();
  const double platen = mPlatenResolution > 0 ? mPlatenResolution : 300;
  const double res = crop.getResolution() > 0 ? crop.getResolution() : platen;
  // Lengths are passed unrounded together with the unit number. Unit 1 stays in centimetres here,
  // without the tenfold step that lengthText makes on later versions.
  auto inUnit = [&](double pixels) {
    if (unit == 0) return pixelToInch(pixels, platen);
    if (unit == 1) return pixelToCm(pixels, platen);
    return convertResolution(pixels, platen, res);
  };
  info->setInputWidth(unit, inUnit(crop.getInputWidth_Pixel96()));
  info->setInputHeight(unit, inUnit(crop.getInputHeight_Pixel96()));
  info->setOutputWidth(unit, inUnit(crop.getOutputWidth_Pixel96()));
  info->setOutputHeight(unit, inUnit(crop.getOutputHeight_Pixel96()));
  // Both sides are converted to the crop's resolution before they are multiplied, and only the
  // product is rounded down: 100.5 by 10.5 gives 1055, not 1000.
  const double pixels = std::floor(convertResolution(crop.getOutputWidth_Pixel96(), platen, res) *
                                   convertResolution(crop.getOutputHeight_Pixel96(), platen, res));
  // Converting a negative or undefined double to an unsigned integer has no defined result in C++,
  // so anything not above zero becomes 0.
  info->setDataSize(crop.getDataSize(mPlatenResolution), pixels > 0 ? static_cast<std::uint64_t>(pixels) : 0);
  if (sizesOnly) return;

  // Titles come from the popups and not from the crop, so the panel repeats what the controls
  // show, including values forced to 0. A missing popup gives an empty string.
  auto titleOf = [](const Quirel_CTRLS_PopupButton* popup) {
    return popup ? popup->getTitleAtAtRepresentedNumber(popup->getRepresentedNumber()) : std::string();
  };
  info->setSourceStr(titleOf(mImgSrcPopup.get()).c_str());
  if (isFilmMode())
    info->setFilmSizeStr(titleOf(mFilmSizePopup.get()).c_str());
  else
    info->setPaperSizeStr(titleOf(mPaperSizePopup.get()).c_str());
  info->setColorModeStr(titleOf(mColorModePopup.get()).c_str());
  info->setOutputSizeStr(titleOf(mOutSizePopup.get()).c_str());
  info->setOutputScale(crop.getMagnification());
  info->setResolution(crop.getResolution());
  info->setAutoToneStr(titleOf(mAutoTonePopup.get()).c_str());
  info->setColorAdjustStr(titleOf(mColorAdjustPopup.get()).c_str());
  info->setCopyGammaStr(titleOf(mCopyGammaPopup.get()).c_str());
  info->setUnsharpStr(titleOf(mUnsharpPopup.get()).c_str());
  info->setDescreenStr(titleOf(mDescreenPopup.get()).c_str());
  info->setReduceDustStr(titleOf(mRdcDustPopup.get()).c_str());
  info->setRemoveDustStr(titleOf(mRemoveDustPopup.get()).c_str());
  info->setReduceDustFAUStr(titleOf(mReduceDustFAUPopup.get()).c_str());
  info->setFadingCorrectStr(titleOf(mFdCorctPopup.get()).c_str());
  info->setGrainCorrectStr(titleOf(mGrCorctPopup.get()).c_str());
  info->setBackLightStr(titleOf(mBlCorctPopup.get()).c_str());
  info->setBookCorrectStr(titleOf(mBookCorctPopup.get()).c_str());
  if (isFilmMode()) {
    const bool all = crop.isApplyToneValueToAll();
    info->setExposure(crop.isExposure());
    // The value is sent only when exposure is on. If tone values apply to all crops, the shared
    // exposure value replaces the crop's own.
    if (crop.isExposure())
      info->setExposureValue(all ? crop.getExposureValueOfApplyToneValueToAll() : crop.getExposureValue());
    info->setSaveTone(all, isThumbnailMode());
    if (mScannerInfo && mScannerInfo->highQualityMode())
      info->setHighQualityModeStr(titleOf(mHighQualityPopup.get()).c_str());
  }
  if (mScannerInfo && mScannerInfo->alwaysCalibration())
    info->setCalibrationEveryScanStr(titleOf(mCalibrationPopup.get()).c_str());
  info->setColorSetting(colorSettingFor(crop.getColorMode()));
  info->setSilentMode(mPreferenceInfo && mPreferenceInfo->getQuietMode());

  int count = static_cast<int>(mCropList.size());
  // Normally the whole list is counted. With multi-crop only entries marked as such count, so a
  // list of five with three marked shows 3.
  if (mMultiCrop) {
    count = 0;
    for (const auto& c : mCropList)
      if (c->isMultiCrop()) ++count;
  }
  // Scan mode 2 without a preview shows a dash, because a number would suggest crops had been
  // counted.
  if (mScanMode == 2 && !mHasPreview)
    info->setNumberCropStr("-");
  else
    info->setNumberCropStr(std::to_string(count).c_str());
  // The preferences are passed by reference, so the columns are set only when they exist.
  if (mPreferenceInfo)
    info->setColumn_UIMode(1, mScanMode, mHasPreview, mMultiCrop, *mPreferenceInfo, crop, isHiddenCopyGamma());
}
