// The image source of the advanced mode: the change between platen, film and feeder, which
// keeps each kind's corrections in its record, and the defaults a crop takes on entering one.

#include "ui/controls/CTRLS_Preview.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/advanced/ExtendModeControls.h"

// Moves the advanced mode from one image source to another and gives the template crop the
// settings of the new one. imageSourceChange picks one of four paths from the source left and the
// source chosen. When the kind of source changes, the path writes the corrections in use into the
// record of the source being left, then calls enterSource, which puts defaults and then the new
// record into the template. Film to film bypasses enterSource and carries the focus crop over
// instead. Order matters: corrections are read before the crops go, and mImageSource is set before
// enterSource reads it.
void Quirel_ExtendMode::updateCropByImageSource(int imageSource, int paperSize, int colorMode, Quirel_CropInfo& crop) {
  const bool adf = imageSource == 5 || imageSource == 6;
  // The paper size comes back in preview pixels. With mADFDirection at 1 the sheet lies turned, so
  // a paper of 600 by 800 becomes an input area of 800 by 600.
  SSizeDouble paper = getPaperSizeWH_Pixel96(paperSize);
  if (adf && mADFDirection == 1) paper = {paper.height, paper.width};
  crop.setImageSource(imageSource);
  crop.setPaperSize(paperSize);
  crop.setColorMode(colorMode);
  // The condition groups as (platen or feeder), so source 0, 5 or 6 gets 300 and a film source
  // gets 1200.
  crop.setResolution(imageSource == 0 || adf ? 300 : 1200);
  crop.setOutputSize(0);
  crop.setUnit(mUserLocaleUnits.unit);
  crop.setInputSize_Pixel96(paper.width, paper.height);
  crop.setMagnification(100);
  crop.setOutputSize_Pixel96(paper);
  crop.setFixesRatio(false);
  crop.setRatio(1, 1);
  crop.setAutoTone(0);
  crop.setFadingCorrect(0);
  crop.setBackLightCorrect(0);
  crop.setColorAdjust(0);
  // For the feeder these eight settings keep what the crop already holds; a caller that wants
  // other values has to set them itself.
  if (!adf) {
    crop.setCopyGamma(mScannerInfo && mScannerInfo->useRACS2() ? 0 : 2);
    crop.setUnsharpMask(1);
    crop.setDescreen(0);
    crop.setReduceDust(0);
    crop.setRemoveDust(0);
    crop.setReduceDustFAU(0);
    crop.setGrainCorrect(0);
    crop.setBookCorrect(0);
  }
  crop.setAutoDocCorrect(0);
  crop.setExposure(false);
  crop.setExposureValue(100);
  updateCropByAllExposure(false, crop, crop);
  updateCropByResetToneSetting(crop, true);
}

// ---- The change of source ------------------------------------------------------------------------

namespace {

// Numbers of the messages that showMessage puts up. An answer of 0 is taken as a refusal and stops
// the change.
constexpr int kExtSourceChangeQuestion = 1001;
constexpr int kExtSameFilmZoomQuestion = 1414;

// Source numbers run from 0 for the platen over 1 to 4 for film to 5 and 6 for the feeder;
// getImgSrcSettingAtIndex is asked with the same numbers.
bool extIsFilmSource(int source) { return source >= 1 && source <= 4; }
bool extIsADFSource(int source) { return source == 5 || source == 6; }

}  // namespace

void Quirel_ExtendMode::imageSourceChange(const fnd::Notification&) {
  if (!mImgSrcPopup) return;
  const int source = mImgSrcPopup->getRepresentedNumber();
  if (source == mImageSource) return;
  const int from = mImageSource;
  if (source == 0)
    changeToPlaten(source);
  else if (extIsADFSource(source))
    changeToADF(source);
  else if ((from == 1 && source == 3) || (from == 3 && source == 1) || (from == 2 && source == 4) ||
           (from == 4 && source == 2))
    changeToSameFilm(source);
  else
    changeToFilm(source);
  updatePreviewArea();
  setHiddenToolbar(mScanMode, static_cast<int>(mCropList.size()));
  setEnabledToolbar();
  mFavorite = 0;
  setMenuItem_FavoritePopupBT();
  mToneCurve = 0;
  setValueOfSelectedCrop(0);
}

bool Quirel_ExtendMode::askSourceChange() {
  // Without a preview there is no question and the change goes ahead; the short circuit keeps the
  // message from showing.
  return !mHasPreview || showMessage(kExtSourceChangeQuestion) != 0;
}

// Falls back to the template, which is dereferenced unchecked, so callers test mTemplateCrop
// first. The reference may be to a crop that removeCropsForSourceChange drops, so it must be read
// before that call.
Quirel_CropInfo& Quirel_ExtendMode::sourceCropOfCorrections() {
  Quirel_CropInfo* focus = getFocusCrop();
  return focus ? *focus : *mTemplateCrop;
}

// Copies the corrections into the record of the source being left. The copy gamma is left out on
// purpose of the signature: each caller sets it afterwards by its own rule.
void Quirel_ExtendMode::saveSourceBeingLeft(int leaving, const Quirel_CropInfo& source) {
  ImgSrcSetting* record = getImgSrcSettingAtIndex(leaving);
  if (!record) return;
  // The record gets the fixed resolution of its kind, not the one the crop has: a film crop set to
  // 2400 is still recorded as 1200.
  record->resolution = extIsFilmSource(leaving) ? 1200 : 300;
  if (extIsADFSource(leaving)) record->paperSize = mUserLocaleUnits.paperSize;
  record->colorAdjust = source.getColorAdjust();
  record->unsharpMask = source.getUnsharpMask();
  record->descreen = source.getDescreen();
  record->reduceDust = source.getReduceDust();
  record->removeDust = source.getRemoveDust();
  record->reduceDustFAU = source.getReduceDustFAU();
  record->fading = source.getFadingCorrect();
  record->grain = source.getGrainCorrect();
  record->backlight = source.getBackLightCorrect();
  record->book = source.getBookCorrect();
}

// Callers that also change mScanMode do so after this call, so isThumbnailMode is asked while the
// mode of the source being left is still set.
void Quirel_ExtendMode::removeCropsForSourceChange() {
  mClickCrop = nullptr;
  if (isThumbnailMode()) {
    removeThumbnails();
    return;
  }
  // The views are reached through their crops, so they have to be detached before the list is
  // cleared.
  for (const auto& crop : mCropList)
    if (CropFrameViewLink* view = crop->getCropView()) view->removeFromSuperview();
  mCropList.clear();
}

// Expects mImageSource to hold the new source already; previous serves only to tell whether the
// source really changed.
void Quirel_ExtendMode::enterSource(int previous, bool keepResolutionAndUnit) {
  // A source without a record falls back to the platen, so the lines below work with source 0 and
  // its record.
  if (!getImgSrcSettingAtIndex(mImageSource)) mImageSource = 0;
  // Taken as a copy, so the values stay the same through the calls below even if one of them
  // changes the stored record.
  const ImgSrcSetting record = *getImgSrcSettingAtIndex(mImageSource);
  Quirel_CropInfo& templ = *mTemplateCrop;
  // Read now because updateCropByImageSource overwrites both, the resolution with 300 or 1200 and
  // the unit with the locale's.
  const int resolution = templ.getResolution();
  const int unit = templ.getUnit();
  updateCropByImageSource(mImageSource, record.paperSize, record.colorMode[colorModeSlot(mImageSource)], templ);
  if (keepResolutionAndUnit) {
    templ.setResolution(resolution);
    templ.setUnit(unit);
  } else {
    updateCropByResolusion(record.resolution, templ);
  }
  templ.setTempOutputSize(0);
  // The record goes in after the defaults; the other way round, updateCropByImageSource would set
  // its corrections back to 0.
  updateImageSettingFromImageSouceSetting(record, templ);
  if (mPreview) mPreview->setHidden(isThumbnailMode());
  showImageDialogs(record.colorMode[colorModeSlot(mImageSource)]);
  if (mImageSource != previous) inputSourceChangePostToSM();
}

void Quirel_ExtendMode::changeToPlaten(int source) {
  if (!mTemplateCrop || !askSourceChange()) return;
  const int from = mImageSource;
  Quirel_CropInfo& crop = sourceCropOfCorrections();
  // The platen takes over the colour mode used on the feeder. It is written into the platen's
  // record because enterSource builds the template from there.
  if (extIsADFSource(from)) {
    ImgSrcSetting& platen = *getImgSrcSettingAtIndex(0);
    platen.resolution = 300;
    platen.paperSize = 0;
    platen.colorMode[0] = crop.getColorMode();
  }
  if (from != 0) {
    saveSourceBeingLeft(from, crop);
    // saveSourceBeingLeft does not touch the copy gamma, so it is settled here: film gets a fixed
    // 0 or 2 by scanner version, the feeder the crop's own value from 1700 on and 2 before that.
    if (ImgSrcSetting* left = getImgSrcSettingAtIndex(from)) {
      if (extIsFilmSource(from))
        left->copyGamma = ver(&Quirel_UIScannerInfo::isVer1900Later) ? 0 : 2;
      else
        left->copyGamma = ver(&Quirel_UIScannerInfo::isVer1700Later) ? crop.getCopyGamma() : 2;
    }
  }
  if (extIsADFSource(from)) setADFControl(false, mADFDirection);
  if (extIsFilmSource(from)) removeCropsForSourceChange();
  mScanMode = mPlatenThumbnail ? 1 : 0;
  resetPreview(getPaperSizeWH_Pixel96(getImgSrcSettingAtIndex(0)->paperSize), true, false);
  // Has to come before enterSource, which looks up the record by mImageSource; from still carries
  // the old source for the comparison at its end.
  mImageSource = source;
  enterSource(from, false);
}

void Quirel_ExtendMode::changeToADF(int source) {
  if (!mTemplateCrop || !askSourceChange()) return;
  const int from = mImageSource;
  const bool adfToAdf = extIsADFSource(from);
  const bool racs2 = mScannerInfo && mScannerInfo->useRACS2();
  // Corrections for source 5 and source 6 are both written through the record fetched with index
  // 5.
  ImgSrcSetting& adf = *getImgSrcSettingAtIndex(5);
  Quirel_CropInfo& crop = sourceCropOfCorrections();
  if (adfToAdf) {
    // Going from 5 to 6 keeps paper sizes 10 and 17 and replaces any other by the locale's paper;
    // going from 6 to 5 leaves the paper size alone.
    if (from == 5 && source == 6 && adf.paperSize != 10 && adf.paperSize != 17)
      adf.paperSize = mUserLocaleUnits.paperSize;
    mImageSource = source;
    mTemplateCrop->setImageSource(source);
  }
  if (mMultiCrop) {
    updateCropsByEndMultiCrop();
    mMultiCrop = false;
  }
  mADFDirection = 0;
  if (mOrientationBtn) mOrientationBtn->changeImage(false);
  mADFBinding = 0;
  // Coming from film, the feeder's record stays as it was. From the platen it takes the colour
  // mode and the locale's paper; from the other feeder source it takes the crop's corrections too.
  if (!extIsFilmSource(from)) {
    adf.colorMode[0] = crop.getColorMode();
    if (!racs2)
      adf.colorAdjust = 0;
    else if (adfToAdf)
      adf.colorAdjust = crop.getColorAdjust();
    if (adfToAdf) {
      adf.copyGamma = crop.getCopyGamma();
      adf.unsharpMask = crop.getUnsharpMask();
      adf.descreen = crop.getDescreen();
      adf.reduceDust = crop.getReduceDust();
      adf.grain = crop.getGrainCorrect();
    } else {
      adf.paperSize = mUserLocaleUnits.paperSize;
      if (!ver(&Quirel_UIScannerInfo::isVer1700Later)) adf.copyGamma = 2;
    }
  }
  if (!adfToAdf) {
    saveSourceBeingLeft(from, crop);
    if (ImgSrcSetting* left = getImgSrcSettingAtIndex(from)) {
      // The platen's record goes back to paper size 0, so a later return to it does not find the
      // paper used before.
      if (from == 0) left->paperSize = 0;
      if (extIsFilmSource(from))
        left->copyGamma = 0;
      else
        left->copyGamma = racs2 ? crop.getCopyGamma() : 2;
    }
    removeCropsForSourceChange();
    setADFControl(true, mADFDirection);
  }
  mScanMode = 4;
  mImageSource = source;
  // Between the two feeder sources the resolution and the unit survive: a template at 200 is set
  // to 300 by the defaults and then put back to 200.
  enterSource(from, adfToAdf);
  if (mPreview) mPreview->setHidden(false);
  SSizeDouble size = getPaperSizeWH_Pixel96(adf.paperSize);
  if (mADFDirection == 1) size = {size.height, size.width};
  resetPreview(size, true, false);
}

void Quirel_ExtendMode::changeToFilm(int source) {
  if (!mTemplateCrop || !askSourceChange()) return;
  const int from = mImageSource;
  if (mMultiCrop) {
    updateCropsByEndMultiCrop();
    mMultiCrop = false;
  }
  if (extIsADFSource(from)) setADFControl(false, mADFDirection);
  ImgSrcSetting& film = *getImgSrcSettingAtIndex(1);
  Quirel_CropInfo& templ = *mTemplateCrop;
  // Film of the other pair, such as 1 to 2: the focus crop's settings move on through the
  // template, and no corrections are saved into a record.
  if (extIsFilmSource(from)) {
    Quirel_CropInfo* focus = getFocusCrop();
    if (mHasPreview && focus) templ.setTempOutputSize(focus->getOutputSize());
    resetPreview(getPaperSizeWH_Pixel96(film.paperSize), true, true);
    // The copy needs the focus crop, so it must run before the crops are removed.
    copyCropFromFocusToTemplate();
    removeCropsForSourceChange();
    mImageSource = source;
    templ.setImageSource(source);
    templ.setColorMode(film.colorMode[colorModeSlot(source)]);
    templ.setPaperSize(film.paperSize);
    updateCropByResolusion(film.resolution, templ);
    templ.setTempOutputSize(0);
    templ.setUnit(mUserLocaleUnits.unit);
    updateCropByMagnification(100, templ);
    templ.setExposure(false);
    templ.setExposureValue(100);
    updateCropByAllExposure(false, templ, templ);
    updateCropByResetToneSetting(templ, true);
    if (mPreview) mPreview->setHidden(isThumbnailMode());
    showImageDialogs(getCurrentColorMode());
    if (mImageSource != from) inputSourceChangePostToSM();
    return;
  }
  Quirel_CropInfo& crop = sourceCropOfCorrections();
  saveSourceBeingLeft(from, crop);
  const bool v1700 = ver(&Quirel_UIScannerInfo::isVer1700Later);
  const bool racs2 = mScannerInfo && mScannerInfo->useRACS2();
  // The crop's copy gamma is kept only from version 1700 on, and from the platen only if useRACS2
  // holds as well; otherwise the record gets 2.
  if (ImgSrcSetting* left = getImgSrcSettingAtIndex(from))
    left->copyGamma = v1700 && (extIsADFSource(from) || racs2) ? crop.getCopyGamma() : 2;
  removeCropsForSourceChange();
  mScanMode = mFilmThumbnail ? 3 : 2;
  resetPreview(getPaperSizeWH_Pixel96(film.paperSize), true, true);
  mImageSource = source;
  enterSource(from, false);
}

void Quirel_ExtendMode::changeToSameFilm(int source) {
  if (!mTemplateCrop) return;
  // The question comes up only for a zoomed film preview; in other cases the change goes ahead
  // unasked.
  if (isFilmMode() && mHasPreview && mZoomScan && showMessage(kExtSameFilmZoomQuestion) == 0) return;
  const int from = mImageSource;
  const ImgSrcSetting& film = *getImgSrcSettingAtIndex(1);
  const int colorMode = film.colorMode[colorModeSlot(source)];
  const int paperSize = film.paperSize;
  // Remembered before resetPreview, because the end of the method has to know whether there was a
  // preview when the change began.
  const bool hadPreview = mHasPreview;
  Quirel_CropInfo& templ = *mTemplateCrop;
  if (Quirel_CropInfo* focus = getFocusCrop()) templ.setTempOutputSize(focus->getOutputSize());
  resetPreview(getPaperSizeWH_Pixel96(paperSize), false, false);
  copyCropFromFocusToTemplate();
  mImageSource = source;
  templ.setImageSource(source);
  templ.setPaperSize(paperSize);
  updateCropByColorMode(colorMode, templ);
  templ.setExposure(false);
  templ.setExposureValue(100);
  if (!ver(&Quirel_UIScannerInfo::isVer1500Later)) updateCropByAllExposure(false, templ, templ);
  removeCropsForSourceChange();
  setValueOfSelectedCrop(0);
  updatePreviewArea();
  showImageDialogs(colorMode);
  if (mImageSource != from) inputSourceChangePostToSM();
  if (!hadPreview) return;
  // The image stays; a new preview makes the frames afresh in the other film type.
  setEnabledMainWindow(false);
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  // The main window was disabled just above. It is enabled again here only if the preview could
  // not be posted; once posted, it stays disabled when this method returns.
  if (!postPreviewWithScan(false, false, false, true, true, false, true, false, mEnableThumbnailBtn ? 0 : -1,
                           threshold))
    setEnabledMainWindow(true);
}
