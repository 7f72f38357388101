// Taking over from the basic mode when the user changes to the advanced tab: the advanced mode
// starts from its defaults and takes the source and the preview, and on older scanners the
// frames, of the basic mode.

#include "ui/controls/CTRLS_Preview.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

// Sets up the advanced mode from the state of the basic mode when the user changes tabs. A null
// basic mode leaves everything as it was. Otherwise one of three paths runs, chosen by scanner
// version and by whether the basic mode is showing film thumbnails. Each path first resets this
// mode to its defaults and then lays the basic mode's values over them, so the reset has to stay
// ahead of the copying. Only the two paths for older scanners carry over thumbnails or frames; the
// newer one rebuilds its template crop from the source's stored settings. The message flags and
// the preview data size are copied last, whichever path ran.
void Quirel_ExtendMode::setStandardModeData(Quirel_BaseScanMode* basic) {
  if (!basic) return;
  if (ver(&Quirel_UIScannerInfo::isVer1300Later))
    resetAndSetStandardModeData(*basic);
  else if (basic->isFilmMode() && basic->isThumbnailMode())
    setStandardModeThumbnailData(*basic);
  else
    setStandardModePlatenData(*basic);
  mBookCorrectMsg = basic->showBookCorrectMsg();
  mClearThumbnailMsg = basic->showClearThumbnailMsg();
  mLargePicMsg = basic->showLargePixelMsg();
  mColorBitMsg = basic->showBitEnableMsg();
  mFavoriteMsg = basic->showFavoriteDlgMsg();
  mToneSettingMsg = basic->showToneSettingDlgMsg();
  mColorModeAndDataFormatMsg = basic->showColorModeAndDataFormatMsg();
  mPreviewDataSize = basic->getPreviewDataSize();
}

// Takes no frames from the basic mode: only the source, scan mode and preview state come across,
// and the template crop is filled from the settings stored for that source. If a preview exists,
// it is then requested again under the new settings.
void Quirel_ExtendMode::resetAndSetStandardModeData(Quirel_BaseScanMode& basic) {
  setDefaultSetting(nullptr);
  const Quirel_CropInfo* basicTemplate = basic.getTemplateCrop();
  setImageSource(basicTemplate ? basicTemplate->getImageSource() : 0);
  mScanMode = basic.getScanMode();
  mPlatenThumbnail = basic.getPlatenThumbnail();
  mFilmThumbnail = basic.getFilmThumbnail();

  // A source without stored settings falls back to source 0, so the record read next belongs to
  // the source this mode really ends up with.
  if (!getImgSrcSettingAtIndex(mImageSource)) mImageSource = 0;
  // Copied by value, so every update below works from the same settings even if one of the calls
  // changes the stored record.
  const ImgSrcSetting record = *getImgSrcSettingAtIndex(mImageSource);
  // The colour mode of the source's own slot (slot 1 for the negative films), by the one rule
  // every per-source read follows, rather than always slot 0.
  const int colorMode = record.colorMode[colorModeSlot(mImageSource)];
  const bool autoTone = isAlwaysAutoTone(colorMode);
  resetPreview(getPaperSizeWH_Pixel96(record.paperSize), true, false);
  setADFControl(isADFMode(), mADFDirection);
  mProgressStatus = basic.getProgressStatus();
  mHasPreview = basic.getHasPreview();
  mHasNonThumPreview = basic.getHasNonThumPreview();
  mEnableThumbnailBtn = basic.getEnableThumbnailBtn();

  if (mTemplateCrop) {
    Quirel_CropInfo& templ = *mTemplateCrop;
    updateCropByImageSource(mImageSource, record.paperSize, colorMode, templ);
    updateCropByResolusion(record.resolution, templ);
    updateAutoToneByChangeAutoTone(autoTone ? 1 : 0, templ);
    updateImageSettingFromImageSouceSetting(record, templ);
  }
  // Without a preview there is nothing to process again, and the main window must not be disabled
  // for it.
  if (!mHasPreview) return;
  setValueOfSelectedCrop(0);
  // The window is disabled before the request and enabled here only if the request is refused.
  // When it is accepted, this method returns with the window still disabled.
  Quirel_BaseScanMode::setEnabledMainWindow(false);
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  if (!postPreviewWithScan(false, false, false, isFilmMode(), true, false, mScanMode != 0, false, mProgressStatus,
                           threshold))
    Quirel_BaseScanMode::setEnabledMainWindow(true);
}

// Rebuilds this mode's thumbnails from the basic mode's list. The old ones are removed first, and
// the image source is settled only after the new ones exist, because it comes from the focused
// crop.
void Quirel_ExtendMode::setStandardModeThumbnailData(Quirel_BaseScanMode& basic) {
  setDefaultSetting(nullptr);
  mScanMode = basic.getScanMode();
  mPlatenThumbnail = basic.getPlatenThumbnail();
  mFilmThumbnail = basic.getFilmThumbnail();
  mZoomScan = basic.getZoomScan();
  const Quirel_CropInfo* basicTemplate = basic.getTemplateCrop();
  if (basicTemplate && mTemplateCrop) {
    copyCrop(*basicTemplate, *mTemplateCrop, true);
    mTemplateCrop->setTempOutputSize(basicTemplate->getTempOutputSize());
  }
  removeThumbnails();
  if (mPreview && basicTemplate) {
    const SSizeDouble size = getPaperSizeWH_Pixel96(basicTemplate->getPaperSize());
    mPreview->setVisiblePreviewSize_Pixel96({size.width, size.height});
  }
  const ThumbnailList& thumbnails = basic.getThumbnailList();
  mThumbnailCount = static_cast<int>(thumbnails.size());
  createThumbnailsFromThumbnailInfos(&thumbnails);

  Quirel_CropInfo* focus = getFocusCrop();
  // Without a focused crop the template decides the source; with neither, the source keeps its
  // default.
  const Quirel_CropInfo* source = focus ? focus : mTemplateCrop.get();
  if (source) setImageSource(source->getImageSource());
  mHasPreview = basic.getHasPreview();
  mHasNonThumPreview = basic.getHasNonThumPreview();
  mEnableThumbnailBtn = basic.getEnableThumbnailBtn();

  if (mTemplateCrop) {
    // Magnification goes first because updateCropByResolusion reads it and lowers it to the
    // maximum allowed at the new resolution.
    updateCropByMagnification(100, *mTemplateCrop);
    updateCropByResolusion(1200, *mTemplateCrop);
  }
  for (const auto& thumbnail : mThumbnailList) {
    Quirel_CropInfo* crop = thumbnail ? thumbnail->getCropInfo().get() : nullptr;
    if (!crop) continue;
    updateCropByMagnification(100, *crop);
    // A crop with a named output size keeps its own resolution; one without is set to 1200. At
    // 600, for example, the first stays at 600 and the second moves to 1200.
    updateCropByResolusion(crop->getOutputSize() != 0 ? crop->getResolution() : 1200, *crop);
    // In a zoom scan only the focused crop may stay selected.
    if (mZoomScan && !crop->isFocus()) crop->setSelect(false);
  }
  updateThumbnail();
}

void Quirel_ExtendMode::setStandardModePlatenData(Quirel_BaseScanMode& basic) {
  // Read first: the defaults below reset this mode only, but the frames are the basic mode's,
  // shared from here on, so its emptying its own list afterwards leaves them with this mode.
  const std::optional<kit::Image> image = basic.getPreviewImage();
  const int rotation = basic.getRotation();
  const bool mirror = basic.getMirror();
  const Quirel_CropInfo* basicTemplate = basic.getTemplateCrop();
  const CropList frames = basic.getCropList();

  setDefaultSetting(nullptr);
  mScanMode = basic.getScanMode();
  mPlatenThumbnail = basic.getPlatenThumbnail();
  mFilmThumbnail = basic.getFilmThumbnail();
  mADFDirection = 0;
  mADFBinding = 0;
  const bool film = isFilmMode();

  // The feeder takes no preview or frames along: the flags are cleared, the list is emptied and
  // the source becomes 5. Only the template's settings are kept.
  if (isADFMode()) {
    setADFControl(true, 0);
    mHasPreview = false;
    mHasNonThumPreview = false;
    mEnableThumbnailBtn = true;
    if (basicTemplate && mTemplateCrop) copyCrop(*basicTemplate, *mTemplateCrop, true);
    // Set after copyCrop, so the template ends with source 5 whatever the copy brought.
    if (mTemplateCrop) mTemplateCrop->setImageSource(5);
    mImageSource = 5;
    mClickCrop = nullptr;
    mCropList.clear();
    if (mPreview && mTemplateCrop) {
      const SSizeDouble size = getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize());
      mPreview->setVisiblePreviewSize_Pixel96({size.width, size.height});
    }
  } else {
    setADFControl(false, mADFDirection);
    mRotation = rotation;
    mMirror = mirror;
    SSizeDouble visible = getPaperSizeWH_Pixel96(film && basicTemplate ? basicTemplate->getPaperSize() : 0);
    // Rotations 1 and 3 exchange the sides, so a visible area of 800 by 1000 becomes 1000 by 800.
    if (rotation == 1 || rotation == 3) visible = {visible.height, visible.width};
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({visible.width, visible.height});
    mHasPreview = basic.getHasPreview();
    mHasNonThumPreview = basic.getHasNonThumPreview();
    if (mPreview && basic.getHasPreview() && image) mPreview->setImage(image);
    mEnableThumbnailBtn = basic.getEnableThumbnailBtn();
    if (basicTemplate && mTemplateCrop) {
      copyCrop(*basicTemplate, *mTemplateCrop, true);
      if (basicTemplate->getImageSourceForStandard() == 1) mTemplateCrop->setDescreen(1);
      if (film) mTemplateCrop->setTempOutputSize(basicTemplate->getTempOutputSize());
      mTemplateCrop->setVisiblePreviewSize_Pixel96(visible);
    }
    mClickCrop = nullptr;
    mCropList = frames;
    Quirel_CropInfo* focus = nullptr;
    for (const auto& crop : mCropList) {
      // The loop does not stop at the first focused frame, because every frame's view still has to
      // be added to the preview.
      if (crop->isFocus()) focus = crop.get();
      if (mPreview)
        if (auto* view = dynamic_cast<kit::View*>(crop->getCropView())) mPreview->addCrop(view);
    }
    // The focused frame decides the source, and the template does so only when there are no
    // frames. Frames without a focus leave the source at its default.
    if (focus)
      mImageSource = focus->getImageSource();
    else if (mCropList.empty() && mTemplateCrop)
      mImageSource = mTemplateCrop->getImageSource();
  }
  const int defaultResolution = film ? 1200 : 300;
  if (mTemplateCrop) {
    updateCropByMagnification(100, *mTemplateCrop);
    updateCropByResolusion(defaultResolution, *mTemplateCrop);
  }
  // In feeder mode the list is empty by now, so only the template above is adjusted.
  for (const auto& crop : mCropList) {
    updateCropByMagnification(100, *crop);
    updateCropByResolusion(crop->getOutputSize() != 0 ? crop->getResolution() : defaultResolution, *crop);
  }
}
