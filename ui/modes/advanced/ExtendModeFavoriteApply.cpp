// The advanced mode's default settings and the application of a stored favourite to the
// platen, the feeder or a film source, ending in a recomputed or a freshly scanned preview.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/adjust/ToneBCDialog.h"
#include "ui/base/FileManager.h"
#include "ui/base/PostNotification.h"
#include "ui/controls/CTRLS_CalibrationOpenButton.h"
#include "ui/controls/CTRLS_ExposureOpenButton.h"
#include "ui/controls/CTRLS_FavoritePopup.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PaperSizePopup.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_ScanSettingOpenButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/OutputSize.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ProfileManager.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace {

fnd::Rect favApplyIntegralRect(const fnd::Rect& r) {
  const double left = std::floor(r.origin.x);
  const double bottom = std::floor(r.origin.y);
  const double right = std::ceil(r.origin.x + r.size.width);
  const double top = std::ceil(r.origin.y + r.size.height);
  return fnd::Rect(left, bottom, right - left, top - bottom);
}

// Both limits belong to the range: a resolution of 25 passes below and 24 does not.
bool favApplyIn(int v, int low, int high) { return v >= low && v <= high; }

}  // namespace

// Paper and output sizes are only tested for being negative, as their upper end depends on lists
// looked up elsewhere. Output size 0 is valid and means none.
bool Quirel_ExtendMode::isUsableFavorite(const Quirel_FavoriteSetting& f) {
  return favApplyIn(f.getImageSource(), 0, kImageSourceCount - 1) && favApplyIn(f.getColorMode(), 0, 6) &&
         f.getPaperSize() >= 0 && f.getOutputSize() >= 0 && favApplyIn(f.getResolution(), 25, 19200) &&
         favApplyIn(f.getUnit(), 0, 2);
}

void Quirel_ExtendMode::favoriteSettingChangeToInit() {
  // The source is kept because the defaults may change it; the comparison at the end decides
  // whether the change is announced.
  const int sourceBefore = mImageSource;
  // The question differs when a preview would be lost. Only the answer 1 resets anything.
  const std::int32_t answer = showMessage(mHasPreview ? 1601 : 1600);
  if (answer == 1) {
    // The pointer is dropped before the crops are removed, so it cannot be left pointing at one of
    // them.
    mClickCrop = nullptr;
    if (isADFMode()) {
      // The feeder announces nothing: its layout reset must not report a cleared preview.
      mHasPreview = false;
      mHasNonThumPreview = false;
      setADFControl(false, mADFDirection);
    } else {
      if (isThumbnailMode()) {
        removeThumbnails();
        if (mPreview) mPreview->removeImage();
        mCenter.post("removeThumbnailImagePost", selfIdentity());
      } else {
        // The views are reached through the crops, so they have to leave the window before the
        // list is cleared.
        for (const auto& crop : mCropList)
          if (CropFrameViewLink* view = crop->getCropView()) view->removeFromSuperview();
        mCropList.clear();
        if (mPreview) mPreview->removeImage();
      }
      Quirel_PostNotification(mCenter).postExternalNotificationName("Clear_Preview", outwardObject(), nullptr);
    }
    // Announced once above: the preview reset below has nothing left to tell.
    mHasPreview = false;
    mHasNonThumPreview = false;

    setDefaultSetting(nullptr);
    mCenter.post("setDefaultSettingFromExtendModePost", selfIdentity());

    // The old lamp time is read before the defaults overwrite it, so the outside is told only of a
    // real change. With no preferences yet, 0 is the value compared.
    const int lampBefore = mPreferenceInfo ? mPreferenceInfo->getLampTime() : 0;
    // The defaults are assembled in a local object and then copied into the existing one. The
    // shared object itself stays in place, so other holders of it see the new values.
    Quirel_PreferenceInfo defaults;
    defaults.setTempPath(mDefaultTempPath);
    defaults.setTempPathBookmarkURL(mDefaultTempPath);
    defaults.setSavePath(mDefaultSavePath);
    defaults.setSavePathBookmarkURL(mDefaultSavePath);
    defaults.setSaveName(mDefaultSaveName);
    if (mScannerInfo && (mScannerInfo->isMFP() || !mScannerInfo->closeSelect())) defaults.setAutoExit(0);
    if (ver(&Quirel_UIScannerInfo::isVer1600Later)) defaults.setPrevStart(mScannerInfo->defaultAtStartUpPreview());
    if (!mPreferenceInfo) mPreferenceInfo = std::make_shared<Quirel_PreferenceInfo>();
    mPreferenceInfo->copy(defaults);
    // The profile list is held as const here while the profile manager wants a modifiable one,
    // hence the cast.
    if (mPreferenceInfo->getColorSetting(3) == 1 && mProfileCMList)
      Quirel_ProfileManager().checkAndSetProfilesData(*std::const_pointer_cast<Quirel_ProfileCMList>(mProfileCMList),
                                                      *mPreferenceInfo);
    if (mPreferenceInfo->getLampTime() != lampBefore)
      Quirel_PostNotification(mCenter).postExternalNotificationName(
          "Set_ShutOffLampTime", outwardObject(),
          fnd::makeShared(fnd::Dictionary{{"ShutOffLampTime", mPreferenceInfo->getLampTime()}}));

    if (mTemplateCrop) resetPreview(mTemplateCrop->getPreviewSize_Pixel96(), true, false);
    initModelessDialogs();

    if (mMainWindow && mMainWindow->getWindow()) {
      Quirel_MainWindow* window = mMainWindow->getWindow();
      // The frame is made whole before use, and the same rectangle serves as the window's stored
      // default and its current frame.
      const fnd::Rect frame = favApplyIntegralRect(mDisplays.getDefaultWindowFrame(window->minSize()));
      mMainWindow->setDefaultRect(frame);
      window->setFrame(frame, true);
    }

    setHiddenToolbar(mScanMode, static_cast<int>(mCropList.size()));
    setEnabledToolbar();
    if (mPreview) mPreview->setHidden(isThumbnailMode());
    updatePreviewArea();

    // Restoring the defaults is an action, not a lasting choice. With the number back at 0, entry
    // 1 can be picked again; favoriteSettingChange would ignore it if 1 were stored.
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
    setMenuItem_ToneCurvePopupBT(3);
    mBookCorrectMsg = mClearThumbnailMsg = mLargePicMsg = mColorBitMsg = true;
    mFavoriteMsg = mToneSettingMsg = mColorModeAndDataFormatMsg = true;
    setExposureSettingViewState(false, true);
    setScanSettingViewState(false, true);
    setCalibrationSettingViewState(false, true);
  }
  // This refresh also runs after a refusal, when the earlier favourite is still the one in
  // mFavorite.
  setValueOfSelectedCrop(0);
  updateMouseCursorRects();
  if (mImageSource != sourceBefore) inputSourceChangePostToSM();
}

// Reads the stored favourites afresh on each call and hands the match to the caller, who owns it.
// If several entries share an index, fromLast picks the last one, otherwise the first: the platen
// path asks for the last, the film path for the first. Null covers no settings path, no match and
// a match that cannot be used here.
std::unique_ptr<Quirel_FavoriteSetting> Quirel_ExtendMode::findFavorite(int index, bool fromLast) const {
  if (!mSettingFilePath) return nullptr;
  std::vector<std::unique_ptr<Quirel_FavoriteSetting>> all = Quirel_FavoriteSetting::readFromFolder(*mSettingFilePath);
  const auto matches = [index](const std::unique_ptr<Quirel_FavoriteSetting>& f) { return f->getIndex() == index; };
  std::unique_ptr<Quirel_FavoriteSetting> found;
  if (fromLast) {
    for (auto it = all.rbegin(); it != all.rend() && !found; ++it)
      if (matches(*it)) found = std::move(*it);
  } else {
    for (auto it = all.begin(); it != all.end() && !found; ++it)
      if (matches(*it)) found = std::move(*it);
  }
  // An entry with a value out of range counts as not found: applying it would put the value
  // into every crop and the scan request.
  if (found && !isUsableFavorite(*found)) found.reset();
  // Nor is one made on another scanner for a source this one lacks.
  if (found && !offersImageSource(found->getImageSource())) found.reset();
  // Nor one whose resolution this scanner cannot give on that source: the resolution box
  // would refuse it.
  if (found && found->getResolution() > getMaxResolution(mMultiCrop || isFeederSource(found->getImageSource())))
    found.reset();
  // A match rejected by one of the tests above is not replaced by another entry with the same
  // index.
  return found;
}

// The choice falls back to none and the menu is rebuilt. No preference or crop has been touched by
// then, because both callers look the favourite up first.
void Quirel_ExtendMode::favoriteNotFound() {
  mFavorite = 0;
  mToneCurve = 0;
  setMenuItem_FavoritePopupBT();
  setValueOfSelectedCrop(0);
}

void Quirel_ExtendMode::takeFavoritePreferences(const Quirel_FavoriteSetting& f, bool film) {
  if (!mPreferenceInfo) mPreferenceInfo = std::make_shared<Quirel_PreferenceInfo>();
  // A snapshot taken before the favourite is written in; each test below compares against it to
  // act only on what changed.
  Quirel_PreferenceInfo before;
  before.copy(*mPreferenceInfo);
  mPreferenceInfo->setDataFromFavorite(f);
  if (mPreferenceInfo->getColorSetting(3) == 1 && mProfileCMList)
    Quirel_ProfileManager().checkAndSetProfilesData(*std::const_pointer_cast<Quirel_ProfileCMList>(mProfileCMList),
                                                    *mPreferenceInfo);
  // Equal preferences end the work here, and the scan flags stay as the caller set them.
  if (before.compare(*mPreferenceInfo)) return;
  if (before.getLampTime() != mPreferenceInfo->getLampTime())
    Quirel_PostNotification(mCenter).postExternalNotificationName(
        "Set_ShutOffLampTime", outwardObject(),
        fnd::makeShared(fnd::Dictionary{{"ShutOffLampTime", mPreferenceInfo->getLampTime()}}));
  const Quirel_FileManager files;
  // Only a path the favourite changed is tested. One that is missing or refused gives way to the
  // default, and path and bookmark are replaced together so that they keep naming the same folder.
  if (before.getTempPath() != mPreferenceInfo->getTempPath()) {
    const std::optional<std::string> temp = mPreferenceInfo->getTempPath();
    if (!temp || !files.isEnabledFile(*temp, false, false)) {
      mPreferenceInfo->setTempPath(mDefaultTempPath);
      mPreferenceInfo->setTempPathBookmarkURL(mDefaultTempPath);
    }
  }
  if (before.getSavePath() != mPreferenceInfo->getSavePath()) {
    const std::optional<std::string> save = mPreferenceInfo->getSavePath();
    if (!save || !files.isEnabledFile(*save, false, false)) {
      mPreferenceInfo->setSavePath(mDefaultSavePath);
      mPreferenceInfo->setSavePathBookmarkURL(mDefaultSavePath);
    }
  }
  // The flags are only ever raised in this method, so the callers have to lower them beforehand.
  if (before.needPreview(*mPreferenceInfo, isThumbnailMode())) mOriginalScan = true;
  if (!isThumbnailMode()) return;
  // Only the thumbnail size that belongs to the current kind of source counts: a changed film size
  // does not force a scan on the platen, nor a platen size on film.
  if (!film && before.getPlatenThumbnailSize() != mPreferenceInfo->getPlatenThumbnailSize()) {
    mOriginalScan = true;
    mCreateFilmCrop = true;
    mChangeThumbnailSize = true;
  }
  if (film && before.getFilmThumbnailSize() != mPreferenceInfo->getFilmThumbnailSize()) {
    mOriginalScan = true;
    mCreateFilmCrop = true;
  }
}

// Corrects the favourite in memory so that its size number is valid here, and tells whether a size
// was found. The film path ignores the result and calls it for the correction alone.
bool Quirel_ExtendMode::lookUpFavoriteOutputSize(Quirel_FavoriteSetting& f) {
  if (f.getOutputSize() == 0) return false;
  std::shared_ptr<Quirel_OutputSize> size;
  if (ver(&Quirel_UIScannerInfo::isVer1700Later)) {
    // On these versions name and dimensions decide, not the stored number. A favourite stored with
    // 7 whose name and dimensions match entry 9 continues with 9.
    size = getOutputSizeObjectAtName(f.getOutputSizeName(), f.getOutputSizeWidth(), f.getOutputSizeHeight());
    if (size) f.setOutputSize(size->getIndex());
  } else {
    size = getOutputSizeObject(f.getOutputSize());
  }
  // An unknown size becomes 0, so the crops are not given a number that leads to no size.
  if (!size) f.setOutputSize(0);
  return size != nullptr;
}

void Quirel_ExtendMode::finishFavorite(const Quirel_FavoriteSetting& f, int index) {
  // Large scans leave no room for the backlight correction.
  if ((mScannerInfo && mScannerInfo->enableLargeScan() && mPreferenceInfo && mPreferenceInfo->getEnableLargeScan()) ||
      (mScannerInfo && mScannerInfo->largeScanFromApplication() == 2)) {
    // Both the record of each image source and the existing crops are cleared, so that neither
    // brings the correction back.
    for (ImgSrcSetting& r : mImgSrcSetting) r.backlight = 0;
    for (Quirel_CropInfo* crop : getAllCrops()) crop->setBackLightCorrect(0);
  }
  if (mToneBCDialog) mToneBCDialog->setOpend(f.getToneBC_OpenState());
  // The dialogs are closed before the stored states are put in place.
  closeModelessDialogs(false);
  if (const fnd::SharedDictionary states = f.getDialogState()) setImageDialogStates(*states);

  mFavorite = index;
  // The tone menu has to match the favourite's colour mode first, because the next line asks
  // whether the entry exists in it.
  setMenuItem_ToneCurvePopupBT(f.getColorMode());
  const bool toneKnown = mToneCurvePopup && mToneCurvePopup->isExistAtRepresentedNumber(f.getToneSettingNo());
  // The tone setting is shown as chosen only if its stored values still equal the favourite's. If
  // setting 5 was edited after the favourite was saved, the result is 0, though the favourite's
  // own values stay applied.
  mToneCurve = toneKnown && compareFavoriteToneWithTone(f) ? f.getToneSettingNo() : 0;
}

void Quirel_ExtendMode::finishFavoriteSectionsAndMessages(const Quirel_FavoriteSetting& f) {
  setExposureSettingViewState(f.getExposureOpen(), true);
  setScanSettingViewState(f.getScanSettingOpen(), true);
  setCalibrationSettingViewState(f.getCalibrationOpen(), true);
  // The three sections above open or close on every version; the message flags are taken over on
  // later ones only.
  if (!ver(&Quirel_UIScannerInfo::isVer1700Later)) return;
  mBookCorrectMsg = f.getShowBookCorrectMessage();
  mClearThumbnailMsg = f.getShowClearThumbnailMessage();
  mLargePicMsg = f.getShow100MBOverScanMessage();
  mColorBitMsg = f.getShow48or16BitScanMessage();
  mFavoriteMsg = f.getShowSaveFavoriteMessage();
  mToneSettingMsg = f.getShowSaveToneSettingMessage();
  mColorModeAndDataFormatMsg = f.getShowColorModeAndDataFormatMessage();
  // These two flags are not kept in this mode, so they are posted for their holder to take over,
  // the counterpart of the request made when the manager opens.
  mCenter.post("setChangeTabMessageStateFromExtendModePost", selfIdentity(),
               fnd::makeShared(fnd::Dictionary{{"changeTabMessageState", f.getShowChangeTabMessage()},
                                               {"multiPDFScanEndMessageState", f.getShowMultiPDFScanEndMessage()}}));
}

void Quirel_ExtendMode::favoriteSettingChangeToOther(int index) {
  // The steps below can only raise these flags, so a value left from an earlier favourite would
  // cause a needless scan.
  mOriginalScan = false;
  mCreateFilmCrop = false;
  mChangeThumbnailSize = false;
  const int sourceBefore = mImageSource;
  ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
  // Without a record for the source or a template crop nothing is applied.
  if (!record || !mTemplateCrop) return;
  const int slot = colorModeSlot(mImageSource);
  // The old colour mode is needed further down, where the record is overwritten with the
  // favourite's.
  const int colorBefore = record->colorMode[slot];

  std::unique_ptr<Quirel_FavoriteSetting> found = findFavorite(index, true);
  if (!found) {
    favoriteNotFound();
    return;
  }
  Quirel_FavoriteSetting& f = *found;
  // A favourite made for another paper size is refused with a message. This comes before anything
  // is taken from it, so preferences and crops stay as they were.
  if (f.getPaperSize() != record->paperSize) {
    const std::string paper =
        mPaperSizePopup ? mPaperSizePopup->getTitleAtAtRepresentedNumber(f.getPaperSize()) : std::string();
    showMessage(1615, "%s%s", fnd::Array{fnd::Value(f.getName().value_or(std::string())), fnd::Value(paper)});
    if (ver(&Quirel_UIScannerInfo::isVer1700Later)) mFavorite = 0;
    setValueOfSelectedCrop(0);
    return;
  }

  takeFavoritePreferences(f, false);
  mHighQualityMode = f.getHighQualityMode();
  const bool hasSize = lookUpFavoriteOutputSize(f);
  // A named size needs a crop to act on. If there is none, one is made from the template, selected
  // and focused, so that the loop over selected crops below reaches it.
  if (hasSize && mCropList.empty()) {
    if (Quirel_CropInfo* made = createCropWithView(fnd::Rect())) {
      copyCrop(*mTemplateCrop, *made, false);
      made->setSelect(true);
      setFocus(made);
      made->setLineStyle(1);
      // A colour mode without fixed automatic tone makes the new crop call for a new scan.
      if (!isAlwaysAutoTone(made->getColorMode())) mOriginalScan = true;
    }
  }
  // The colour mode goes to all crops, selected or not, and a change requires a new scan. The
  // other values go to the selected ones only.
  if (f.getColorMode() != colorBefore) {
    for (Quirel_CropInfo* crop : getAllCrops()) updateCropByColorMode(f.getColorMode(), *crop);
    mOriginalScan = true;
  }
  // With no crops the template takes the settings, and crops copied from it later start with them.
  if (mCropList.empty()) {
    updateCropByFavoriteSetting(f, *mTemplateCrop);
  } else {
    // The loop runs over a copy of the list, so a change to mCropList during an update cannot
    // upset it.
    const CropList crops = mCropList;
    for (const auto& crop : crops)
      if (crop->isSelected()) updateCropByFavoriteSetting(f, *crop);
  }
  finishFavorite(f, index);
  // Stored last, for the current source's slot, so that the source keeps the favourite's mode.
  record->colorMode[slot] = f.getColorMode();
  finishFavoriteSectionsAndMessages(f);

  showImageDialogs(f.getColorMode());
  setValueOfSelectedCrop(0);
  updatePreviewArea();
  if (mImageSource != sourceBefore) inputSourceChangePostToSM();
  // Without a reason to scan, the preview already there is recomputed for the selected crops and
  // the work ends here.
  if (!mOriginalScan) {
    if (isThumbnailMode())
      updateImageSetSelectByThumbnailPreview(1);
    else
      updateImageSetSelectByPreview(1);
    setValueOfSelectedCrop(0);
    return;
  }
  // The window is locked before the scan is requested. It is released here only if the request
  // fails; otherwise it stays locked when this method returns.
  setEnabledMainWindow(false);
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  if (!postPreviewWithScan(false, false, false, false, true, false, mCreateFilmCrop, mChangeThumbnailSize, 0,
                           threshold, true))
    setEnabledMainWindow(true);
}

void Quirel_ExtendMode::favoriteSettingChangeToOtherForFilm(int index) {
  mOriginalScan = false;
  mCreateFilmCrop = false;
  const int sourceBefore = mImageSource;
  ImgSrcSetting* current = getImgSrcSettingAtIndex(mImageSource);
  if (!current || !mTemplateCrop) return;
  const int colorBefore = current->colorMode[colorModeSlot(mImageSource)];

  std::unique_ptr<Quirel_FavoriteSetting> found = findFavorite(index, false);
  if (!found) {
    favoriteNotFound();
    return;
  }
  Quirel_FavoriteSetting& f = *found;
  takeFavoritePreferences(f, true);
  mHighQualityMode = f.getHighQualityMode();
  lookUpFavoriteOutputSize(f);
  // The colour mode is written to the record of the favourite's source, which may differ from the
  // current one, before that source is switched to.
  if (ImgSrcSetting* target = getImgSrcSettingAtIndex(f.getImageSource()))
    target->colorMode[colorModeSlot(f.getImageSource())] = f.getColorMode();
  // Crops of one film source are not carried over to another: a change of source asks for a new
  // scan and new crops.
  if (f.getImageSource() != mImageSource) {
    mOriginalScan = true;
    mCreateFilmCrop = true;
  }

  // True after a change of source, but also after a changed film thumbnail size found by
  // takeFavoritePreferences.
  if (mCreateFilmCrop) {
    resetPreview(getPaperSizeWH_Pixel96(current->paperSize), false, false);
    setImageSource(f.getImageSource());
    mTemplateCrop->setImageSource(f.getImageSource());
    updateCropByFavoriteSetting(f, *mTemplateCrop);
    mTemplateCrop->setTempOutputSize(f.getOutputSize());
    mClickCrop = nullptr;
    if (isThumbnailMode()) {
      removeThumbnails();
    } else {
      // As in the reset to defaults, the views are detached while the crops that lead to them
      // still exist.
      for (const auto& crop : mCropList)
        if (CropFrameViewLink* view = crop->getCropView()) view->removeFromSuperview();
      mCropList.clear();
    }
  } else {
    if (f.getColorMode() != colorBefore) {
      for (Quirel_CropInfo* crop : getAllCrops()) updateCropByColorMode(f.getColorMode(), *crop);
      mOriginalScan = true;
    }
    // The template is updated even when crops exist, unlike on the platen, where it is used only
    // if there are none.
    updateCropByFavoriteSetting(f, *mTemplateCrop);
    const CropList crops = mCropList;
    // The settings that apply to all crops go to each one, selected or not. The selected crops
    // then receive the whole favourite in the loop below.
    for (const auto& crop : crops) {
      crop->setApplyToneValueToAll(f.isApplyToneValueToAll());
      crop->setExposureOfApplyToneValueToAll(f.isExposureOfApplyToneValueToAll());
      crop->setExposureValueOfApplyToneValueToAll(f.getExposureValueOfApplyToneValueToAll());
      crop->setBaseCropOfApplyToneValueToAll(f.getBaseCropOfApplyToneValueToAll());
    }
    for (const auto& crop : crops)
      if (crop->isSelected()) updateCropByFavoriteSetting(f, *crop);
  }
  finishFavorite(f, index);
  finishFavoriteSectionsAndMessages(f);

  showImageDialogs(f.getColorMode());
  setValueOfSelectedCrop(0);
  updatePreviewArea();
  if (mImageSource != sourceBefore) inputSourceChangePostToSM();
  // For film the recomputation covers all crops, as the shared tone settings may have changed the
  // unselected ones too.
  if (!mOriginalScan) {
    if (isThumbnailMode())
      updateImageSetAllSelectByThumbnailPreview(1);
    else
      updateImageSetAllSelectByPreview(1, mMultiCrop, mHasPreview, true);
    setValueOfSelectedCrop(0);
    return;
  }
  setEnabledMainWindow(false);
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  // A failed request unlocks the window at once, as on the platen.
  if (!postPreviewWithScan(false, false, false, true, true, false, mCreateFilmCrop, false,
                           mEnableThumbnailBtn ? 0 : -1, threshold, true))
    setEnabledMainWindow(true);
}
