// What the advanced mode adds around the base's end of a platen, film, zoom or multi-crop
// preview: the film size chosen, the frames fitted to their output sizes, automatic tone
// refreshed, and the scan loop ended.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/View.h"
#include "kit/Window.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/MainWindow.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/toolbar/Toolbar.h"

namespace {

// A frame without a view is accepted and left alone.
void extShowFrame(Quirel_CropInfo& crop) {
  if (CropFrameViewLink* view = crop.getCropView()) view->setHidden(false);
}

// One corner of a multi-crop entry; false when "X" or "Y" is missing or not a number.
bool extMultiCropPoint(const fnd::Value& v, SPointDouble& point) {
  if (!v.isDictionary()) return false;
  const fnd::Dictionary& d = v.toDictionary();
  const fnd::Value* x = d.find("X");
  const fnd::Value* y = d.find("Y");
  const auto number = [](const fnd::Value* v) { return v && (v->isInteger() || v->isReal()); };
  if (!number(x) || !number(y)) return false;
  // The point is written only once both numbers are known to be good, so a failed call leaves the
  // caller's value unchanged. Integers are accepted and converted.
  point = {x->toReal(), y->toReal()};
  return true;
}

}  // namespace

void Quirel_ExtendMode::endScan() { mScanLoop = false; }

// ---- platen ----------------------------------------------------------------------------------

void Quirel_ExtendMode::endPreview_previewInfo(Quirel_PreviewInfo* preview, const SRectDouble& autoCropRect,
                                               const fnd::Array* mcPoints) {
  // The loop flag is cleared before anything else, so the refreshes below already see the scan as
  // ended.
  mScanLoop = false;
  mIgnoreKey = false;
  // The flag is copied before the base runs, so the test below depends on its value at the start
  // even if the base changes it.
  const bool createCrop = mCreateFilmCrop;
  Quirel_BaseScanMode::endPreview_previewInfo(preview, autoCropRect, mcPoints);
  // A zoomed scan, or a preview that made no new frames, leaves the toolbar and the favourites
  // menu as they were; the crop values and preview area are refreshed in either case.
  if (!mZoomScan && createCrop) {
    setHiddenToolbar(mScanMode, static_cast<int>(mCropList.size()));
    setEnabledToolbar();
    setMenuItem_FavoritePopupBT();
  }
  setValueOfSelectedCrop(0);
  updatePreviewArea();
}

void Quirel_ExtendMode::endPreviewClearImage() {
  mScanLoop = false;
  clearPreviewWithMessageID(-1, false);
  // This reset of the template's output size is what sets the method apart from
  // endFilmPreviewClearImage, which keeps the size.
  if (mTemplateCrop) mTemplateCrop->setTempOutputSize(0);
}

void Quirel_ExtendMode::endFilmPreviewClearImage() {
  mScanLoop = false;
  clearPreviewWithMessageID(-1, false);
}

// ---- film ------------------------------------------------------------------------------------

int Quirel_ExtendMode::filmSizeAtEndOfPreview(bool ver1600, bool detected, bool thumbnail, bool useCapsFilmSize,
                                              int detectedSize, int currentSize) {
  // Before ver1600 a detected size wins and otherwise the current one stays. From ver1600 on,
  // thumbnails take the detected size or 21, and whole-film previews do so only with
  // useCapsFilmSize; without it, a current size of 5 stays 5 even if 7 was detected.
  if (!ver1600) return detected ? detectedSize : currentSize;
  if (thumbnail) return detected ? detectedSize : 21;
  if (!useCapsFilmSize) return currentSize;
  return detected ? detectedSize : 21;
}

void Quirel_ExtendMode::endFilmPreview_previewInfo(Quirel_PreviewInfo* preview, const fnd::Array* capsPoints,
                                                   int capsFilmSize) {
  mScanLoop = false;
  if (preview)
    mPreviewDataSize = {static_cast<double>(preview->getPreviewWidth()),
                        static_cast<double>(preview->getPreviewHeight())};
  const bool v1600 = ver(&Quirel_UIScannerInfo::isVer1600Later);
  if (v1600) setCapsFilmSizeRects(capsPoints);
  // Both flags are raised early so that the steps below run as with a preview. mHasPreview is
  // withdrawn further down if no frame came out of it.
  mHasPreview = true;
  mHasNonThumPreview = true;

  if (mCreateFilmCrop && mTemplateCrop) {
    // The size is read before the template is overwritten, because the comparison below needs the
    // old one.
    const int current = mTemplateCrop->getPaperSize();
    // Detection is judged by whether any points arrived, not by the size code, which is converted
    // only if there are some.
    const bool detected = capsPoints && !capsPoints->empty();
    const int detectedSize = detected ? convFilmSizeCapsToUIM(capsFilmSize) : 21;
    const bool thumbnail = isThumbnailMode();
    const int film = filmSizeAtEndOfPreview(v1600, detected, thumbnail, mUseCapsFilmSize, detectedSize, current);
    if (v1600 && !thumbnail) mFilmSizeWithoutCaps = film;
    if (ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource)) record->paperSize = film;
    mTemplateCrop->setPaperSize(film);
    // A chosen output size was fitted to the old film size, so a changed film drops it:
    // magnification returns to 100 and the output size to 0 before the template is recomputed.
    if (film != current && mTemplateCrop->getTempOutputSize() != 0) {
      mTemplateCrop->setMagnification(100);
      mTemplateCrop->setTempOutputSize(0);
      updateCropByResolusion(1200, *mTemplateCrop);
    }
    if (mScanMode != 2)
      endFilmThumbnailPreview_capsPointArray(capsPoints);
    else if (v1600)
      endFilmPlatenPreview_capsPointArray(capsPoints, detectedSize, film);
    else
      endFilmPlatenPreview_capsPointArray(capsPoints);
    if (getProgressStatus() != -1) mEnableThumbnailBtn = true;

    const bool v1500 = ver(&Quirel_UIScannerInfo::isVer1500Later);
    for (const auto& crop : mCropList) {
      if (mChangeThumbnailSize) {
        if (crop->getOutputSize() != 0) {
          // The resolution is saved first and applied again after the output size, since fitting
          // the frame to that size may alter it.
          const int resolution = crop->getResolution();
          updateCropByOutputSize(v1500 ? crop->getOutputSize() : 0, *crop, true);
          updateCropByResolusion(resolution, *crop);
        }
      } else if (mTemplateCrop->getTempOutputSize() != 0) {
        // Without a thumbnail size change, every frame takes the template's output size and
        // resolution instead of its own.
        updateCropByOutputSize(mTemplateCrop->getTempOutputSize(), *crop, true);
        updateCropByResolusion(mTemplateCrop->getResolution(), *crop);
      }
      extShowFrame(*crop);
    }
    const bool save = ver(&Quirel_UIScannerInfo::isVer1700Later) && mChangeFavoriteSetting;
    // Tones are refreshed only after the frames have their final sizes, the template first and
    // then each frame.
    updateAutoToneByPreviewUpdate(*mTemplateCrop, save);
    for (const auto& crop : mCropList) updateAutoToneByPreviewUpdate(*crop, save);
    const bool noFrame = thumbnail && mThumbnailList.empty();
    // A thumbnail preview that found nothing counts as no preview. The flag must drop before the
    // menu and crop refreshes below so that they see that state; the message follows them.
    if (noFrame) mHasPreview = false;
    setMenuItem_FavoritePopupBT();
    setValueOfSelectedCrop(0);
    setFrameInImageSettings();
    updatePreviewArea();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->contentView()->setNeedsDisplay(true);
    if (noFrame) showMessage(1500);
  }
  if (mCropList.empty()) mHasPreview = false;
  // Both requests are used up by this preview. Clearing them after the block that reads them keeps
  // the next preview from building or resizing frames again.
  mCreateFilmCrop = false;
  mChangeThumbnailSize = false;
  setHiddenToolbar(mScanMode, static_cast<int>(mCropList.size()));
  if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->contentView()->setNeedsDisplay(true);
}

// ---- thumbnails, automatic crop and multi-crop ---------------------------------------------------

void Quirel_ExtendMode::setThumbnailRectFromCropCorRect() {
  if (mCreateFilmCrop) {
    Quirel_BaseScanMode::setThumbnailRectFromCropCorRect();
    // The unit is kept before ver1600 and again from ver1700 on. Only versions in between let the
    // size and resolution updates decide it.
    const bool keepUnit =
        !ver(&Quirel_UIScannerInfo::isVer1600Later) || ver(&Quirel_UIScannerInfo::isVer1700Later);
    for (const auto& crop : mCropList) {
      // Resolution and unit are noted before the size update, which could change them; the
      // resolution then goes through convEnableResolution before it is applied again.
      const int resolution = crop->getResolution();
      const int unit = crop->getUnit();
      if (crop->getOutputSize() != 0) updateCropByOutputSize(crop->getOutputSize(), *crop, true);
      updateCropByResolusion(convEnableResolution(resolution), *crop);
      if (keepUnit) crop->setUnit(unit);
      extShowFrame(*crop);
    }
  }
  setValueOfSelectedCrop(0);
}

void Quirel_ExtendMode::setThumbnailImage(Quirel_PreviewInfo* preview) {
  Quirel_BaseScanMode::setThumbnailImage(preview);
  setValueOfSelectedCrop(0);
}

void Quirel_ExtendMode::setAutoCropRect(Quirel_PreviewInfo* preview) {
  const SRectDouble rect = preview ? preview->getAutoCropRect() : SRectDouble{{0, 0}, {0, 0}};
  // The rectangle is in the preview's pixels: the mode's own preview size places it (the model
  // learns that size only when a request is built, and before one it is empty).
  const SSizeDouble size = getPreviewDataSize();
  // A side under 12 pixels counts as nothing found, so a 300 by 10 rectangle removes the crop.
  // Zoomed scans and models before ver1700 skip this test and carry on with the rectangle.
  if (ver(&Quirel_UIScannerInfo::isVer1700Later) && !mZoomScan && !mCropList.empty() &&
      (rect.size.width < 12 || rect.size.height < 12)) {
    deleteCropByAutoCrop();
  } else {
    Quirel_CropInfo* focus = getFocusCrop();
    // A frame already visible has its tone updated before it moves. A hidden one waits until it
    // has been placed and shown, and the flag makes sure the update runs once.
    const bool toneFirst = focus && !focus->isHidden();
    if (toneFirst) updateAutoToneByCropViewUpdate(*focus, focus);
    Quirel_BaseScanMode::setAutoCropRect(size, rect);
    // The focus is fetched again because the base call may have created or replaced the focused
    // frame.
    if ((focus = getFocusCrop())) {
      const int n = focus->getOutputSize();
      const std::shared_ptr<Quirel_OutputSize> named = n != 0 ? getOutputSizeObject(n) : nullptr;
      // A named output size fixes how the frame is fitted. Size 0, or a number with no matching
      // object, leaves it flexible.
      if (named)
        updateCropForFixedAutoCrop(*named, *focus, true);
      else
        updateCropForFlexibleAutoCrop(*focus);
      extShowFrame(*focus);
      if (!toneFirst) updateAutoToneByCropViewUpdate(*focus, focus);
    }
  }
  setValueOfSelectedCrop(0);
  updatePreviewArea();
}

void Quirel_ExtendMode::setMultiCropPoints(Quirel_PreviewInfo* preview) {
  if (mPreview && preview) mPreview->setImage(getPreviewImage(preview));
  const double W = preview ? preview->getPreviewWidth() : 0;
  const double H = preview ? preview->getPreviewHeight() : 0;
  const fnd::Array* entries = preview ? &preview->getMultiCropPoints() : nullptr;
  if (entries && mTemplateCrop) {
    const fnd::Size view = mPreview ? mPreview->getImageViewRect().size : fnd::Size{W, H};
    // At most ten entries are looked at. Malformed ones count toward the ten, so fewer frames may
    // result.
    const std::size_t count = std::min<std::size_t>(entries->size(), 10);
    for (std::size_t i = 0; i < count; ++i) {
      const fnd::Value& entry = (*entries)[i];
      if (!entry.isDictionary()) continue;
      const fnd::Value* pointsValue = entry.toDictionary().find("points");
      if (!pointsValue || !pointsValue->isArray() || pointsValue->toArray().size() < 4) continue;
      // A frame needs four corners that are numbers; anything less is skipped.
      SPointDouble raw[4];
      bool whole = true;
      for (int k = 0; k < 4 && whole; ++k) whole = extMultiCropPoint(pointsValue->toArray()[k], raw[k]);
      if (!whole) continue;
      SPointDouble turned[4];
      // The corners are measured from the opposite edge to the view's, so y is flipped: with H =
      // 1000, a y of 200 becomes 800.
      for (int k = 0; k < 4; ++k) turned[k] = {raw[k].x, H - raw[k].y};
      // The angle is that of the edge from corner 0 to corner 1, brought into 0 up to but not
      // including 360. An edge pointing straight down gives -90 and becomes 270.
      double angle = std::atan2(turned[1].y - turned[0].y, turned[1].x - turned[0].x) * 180.0 / std::numbers::pi;
      if (angle < 0) angle += 360;
      // Needed after the addition above as well: a tiny negative angle plus 360 can round to
      // exactly 360, which becomes 0 here.
      if (angle >= 360) angle -= 360;
      const double width = std::hypot(turned[1].x - turned[0].x, turned[1].y - turned[0].y);
      const double height = std::hypot(turned[3].x - turned[0].x, turned[3].y - turned[0].y);
      // The origin is corner 3, and the sides are true edge lengths and not a bounding box,
      // because the rotation is set separately on the frame.
      const fnd::Rect rect{calcRatio(W, turned[3].x, view.width), calcRatio(H, turned[3].y, view.height),
                           calcRatio(W, width, view.width), calcRatio(H, height, view.height)};
      Quirel_CropInfo* frame = createMultiCropWithView(rect);
      if (!frame) continue;
      frame->setCropViewRotation(angle);
      const Quirel_CropInfo* focus = getFocusCrop();
      // New frames inherit the focused frame's settings, or the template's if none has focus. The
      // limits and resets below must follow, or this copy would overwrite them.
      copyCrop(focus ? *focus : *mTemplateCrop, *frame, false);
      // The multi-crop frames take no more than the resolution box does in that mode.
      if (const int highest = getMaxResolution(true); frame->getResolution() > highest) frame->setResolution(highest);
      updateCropByMagnification(100, *frame);
      updateCropByResetToneSetting(*frame, true);
      frame->setSelect(false);
      frame->setLineStyle(1);
      frame->setMultiCrop(true);
      // The corners are stored as they came, in preview pixels and without the flip used for
      // drawing.
      frame->setMultiCropCorPoints(raw);
      updateCropFromCropRect(*frame);
    }
    remakeMultiCropButtonByPreview();
  }
  // Frames that are not multi-crop make way for the new ones: a preference of 1 hides them, and
  // any other value deletes them. Multi-crop frames from before are kept.
  const int cropAfterPreview = mPreferenceInfo ? mPreferenceInfo->getCropAfterPrev() : 0;
  for (auto it = mCropList.begin(); it != mCropList.end();) {
    if ((*it)->isMultiCrop()) {
      ++it;
    } else if (cropAfterPreview == 1) {
      if (CropFrameViewLink* view = (*it)->getCropView()) view->setHidden(true);
      ++it;
    } else {
      // mClickCrop points into the list without owning the frame, so it is cleared before the
      // erase would leave it dangling.
      if (mClickCrop == it->get()) mClickCrop = nullptr;
      it = mCropList.erase(it);
    }
  }
}

// ---- redraw pass and threshold -----------------------------------------------------------------

void Quirel_ExtendMode::updateImageSetEndPreview() {
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  postPreviewWithScan(false, false, false, false, true, mPreviewAtStart, false, false, 0, threshold);
}

int Quirel_ExtendMode::getForcusThreshold() {
  // With no frames the template stands in. Otherwise the search runs from the end, so the last
  // focused frame wins, and with none focused the scanner's own threshold is returned.
  if (mCropList.empty()) return mTemplateCrop ? mTemplateCrop->getThreshold() : 0;
  for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
    if ((*it)->isFocus()) return (*it)->getThreshold();
  return mScannerInfo ? mScannerInfo->thresholdValue() : 0;
}
