// Auto-tone values of the frames, one rule per kind of change, and the preview canvas: redraw,
// size, reset and its picture.

#include <algorithm>
#include <cmath>

#include "kit/Application.h"
#include "kit/Image.h"
#include "ui/base/PostNotification.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/PreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"

namespace {

// Stores the value; a frame whose value is not "kept" (5) drops its reference copy, which tells
// the preview model through the record's own post.
void canvasStoreAutoTone(Quirel_CropInfo& crop, int value) {
  crop.setAutoTone(value);
  // Five is the one value that leaves a reference in place, so a caller that wants one kept has to
  // set it on the frame before storing 5.
  if (value != 5) crop.removeBaseCropOfDataPersistence();
}

// When tone values apply to the whole set, the shared exposure flag decides and the frame's own
// flag is ignored.
bool canvasExposureLocked(const Quirel_CropInfo& crop) {
  return crop.isApplyToneValueToAll() ? crop.isExposureOfApplyToneValueToAll() : crop.isExposure();
}

}  // namespace

// The first matching rule wins, so the order of the tests matters: scanner, then colour mode and
// exposure, then the preference, then the frame's present value. A null base is allowed and means
// that only a reference already on the frame can be used.
void Quirel_BaseScanMode::updateAutoToneByCropViewUpdate(Quirel_CropInfo& crop, const Quirel_CropInfo* base) {
  if (!mHasPreview) return;
  // These scanners get 1 before colour mode, exposure lock or preference are looked at.
  if (mScannerInfo && mScannerInfo->isVer1500Later()) {
    canvasStoreAutoTone(crop, 1);
    return;
  }
  if (!isEnabledAlwaysAutoTone(crop.getColorMode()) || canvasExposureLocked(crop)) {
    canvasStoreAutoTone(crop, 0);
    return;
  }
  if (mPreferenceInfo && mPreferenceInfo->getAlwaysAutoTone()) {
    canvasStoreAutoTone(crop, 1);
    updateCropByResetToneSetting(crop, false);
    return;
  }
  const int value = crop.getAutoTone();
  // Both 1 and 5 end as 5. A reference already held is not replaced, so after a first change turns
  // 1 into 5, a second change finds 5 and keeps the earlier reference instead of taking the new
  // base.
  if (value == 1 || value == 5) {
    if (!crop.getBaseCropOfDataPersistence() && base) crop.setBaseCropOfDataPersistence(base);
    canvasStoreAutoTone(crop, 5);
    return;
  }
  canvasStoreAutoTone(crop, 0);
}

// The keepTone flag only holds back the reset of the tone setting; the auto-tone value is
// rewritten either way.
void Quirel_BaseScanMode::updateAutoToneByPreviewUpdate(Quirel_CropInfo& crop, bool keepTone) {
  if (!isEnabledAlwaysAutoTone(crop.getColorMode())) {
    canvasStoreAutoTone(crop, 0);
    if (!keepTone) updateCropByResetToneSetting(crop, true);
    return;
  }
  // A locked frame gets 0 but its tone setting is left as it is, even when keepTone is false.
  if (canvasExposureLocked(crop)) {
    canvasStoreAutoTone(crop, 0);
    return;
  }
  if (mPreferenceInfo && mPreferenceInfo->getAlwaysAutoTone()) {
    canvasStoreAutoTone(crop, 1);
    if (!keepTone) updateCropByResetToneSetting(crop, true);
    return;
  }
  canvasStoreAutoTone(crop, 0);
}

void Quirel_BaseScanMode::updateAutoToneByChangeColorMode(Quirel_CropInfo& crop) {
  canvasStoreAutoTone(crop, isAlwaysAutoTone(crop.getColorMode()) ? 1 : 0);
  updateCropByResetToneSetting(crop, true);
}

void Quirel_BaseScanMode::updateAutoToneByChangeAutoTone(int value, Quirel_CropInfo& crop) {
  canvasStoreAutoTone(crop, value);
  // Only a switch to 1 resets the tone setting; other values leave the tones as they stand.
  if (value == 1) updateCropByResetToneSetting(crop, true);
}

void Quirel_BaseScanMode::updateAutoToneByChangeManualExposure(Quirel_CropInfo& crop) {
  // The present value survives when the exposure flag is off and the colour mode is not one of
  // auto tone.
  int value = crop.getAutoTone();
  if (crop.isExposure())
    value = 0;
  else if (isAlwaysAutoTone(crop.getColorMode()))
    value = 1;
  canvasStoreAutoTone(crop, value);
}

// The exposure flag comes from the source frame, but the colour mode is the receiving frame's own.
void Quirel_BaseScanMode::updateAutoToneByChangeAllExposure(Quirel_CropInfo& crop, const Quirel_CropInfo& source) {
  if (source.isExposure()) {
    canvasStoreAutoTone(crop, 0);
  } else if (isAlwaysAutoTone(crop.getColorMode())) {
    canvasStoreAutoTone(crop, 1);
    updateCropByResetToneSetting(crop, false);
  } else {
    // Writing the same value back still has an effect: unless it is 5, a reference left on the
    // frame is dropped.
    canvasStoreAutoTone(crop, crop.getAutoTone());
  }
}

void Quirel_BaseScanMode::updateAutoToneByZoomScan(Quirel_CropInfo& crop) {
  // With no scanner info the scanner counts as older.
  const bool older = !(mScannerInfo && mScannerInfo->isVer1500Later());
  if (older && isEnabledAlwaysAutoTone(crop.getColorMode()) && crop.getAutoTone() == 1) {
    // The frame becomes its own reference before its value turns to 5. The store that follows then
    // leaves the reference alone, whereas a frame at 0 goes through the same store and loses its
    // reference.
    crop.setBaseCropOfDataPersistence(&crop);
    crop.setAutoTone(5);
  }
  canvasStoreAutoTone(crop, crop.getAutoTone());
}

void Quirel_BaseScanMode::updateAutoToneByClearPreview(Quirel_CropInfo& crop) {
  canvasStoreAutoTone(crop, 0);
  crop.removeBaseCropOfDataPersistence();
  updateCropByResetToneSetting(crop, true);
}

// ---- the canvas -----------------------------------------------------------------------------

void Quirel_BaseScanMode::updatePreview() {
  resizePreviewSize(getSZoomRate(mZoomRate));
  // Read after the resize, because the transform is built from the image size that the resize has
  // just set.
  const fnd::Rect image = mPreview ? mPreview->getImageViewRect() : fnd::Rect();
  const double angle = getSRotationRate(mRotation);
  if (mPreview) mPreview->setTransform(makeTransform(angle, mMirror, image.size), static_cast<int>(angle));
  if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

// Fits the visible area into the frame view less 40 points in each direction, trying full height
// first and falling back to full width when that is too wide. Zoom is applied only after the fit,
// so a rate of 1.0 shows the whole area.
void Quirel_BaseScanMode::resizePreviewSize(double zoom) {
  const fnd::Rect frame = mPreviewFrame ? mPreviewFrame->getFrameViewRect() : fnd::Rect();
  const double W = frame.size.width, H = frame.size.height;
  const fnd::Size visible = mPreview ? mPreview->getVisiblePreviewSize_Pixel96() : fnd::Size();
  double h = H - 40;
  double w = calcRatio(visible.height, h, visible.width);
  if (w > W - 40) {
    w = W - 40;
    h = calcRatio(visible.width, w, visible.height);
  }
  const fnd::Rect image = fnd::Rect(0, 0, w * zoom, h * zoom).integral();
  const double contentWidth = image.size.width + 1, contentHeight = image.size.height + 1;
  double sw = contentWidth, sh = contentHeight;
  // At exactly 1.0 the picture already fits, so the scroll area follows the content and needs no
  // scrollers.
  const bool scrollers = zoom != 1.0;
  if (scrollers) {
    sw = std::min(W - 40, contentWidth);
    sh = std::min(H - 40, contentHeight);
  }
  // Centres the scroll area. With a frame 640 wide and a zoomed image 1200 wide, sw is min(600,
  // 1201) = 600, so the area starts at 20 and is 601 wide.
  const fnd::Rect scroll = fnd::Rect((W - sw) * 0.5, (H - sh) * 0.5, sw + 1, sh + 1).integral();
  if (mPreview) {
    mPreview->setHasVerticalScroller(scrollers);
    mPreview->setHasHorizontalScroller(scrollers);
    mPreview->setScrollViewRect(scroll);
    mPreview->setImageViewRect(image);
  }
  if (mTemplateCrop) mTemplateCrop->setPreviewViewSize(image.size);
  // Two passes, so that each frame knows the new view size before the first rectangle is
  // recomputed from it.
  for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) (*it)->setPreviewViewSize(image.size);
  for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) updateCropRectFromCrop(**it, false);
}

// With clearImage false the picture and the preview flags stay, but zoom, rotation, mirror and the
// state of the mouse tools are reset all the same.
void Quirel_BaseScanMode::resetPreview(const SSizeDouble& size, bool clearImage, bool hideFrames) {
  auto reset = [this, &size](Quirel_CropInfo& crop) {
    setNonConvertedRect(crop);
    crop.setPreviewSize_Pixel96(size);
    crop.setVisiblePreviewSize_Pixel96(size);
    crop.setPreviewStartPoint_Pixel96({0, 0});
  };
  if (mTemplateCrop) reset(*mTemplateCrop);
  for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
    reset(**it);
    (*it)->setHidden(hideFrames);
  }
  if (clearImage) {
    if (mPreview) {
      // The picture is saved before it is removed. If none is shown, the one saved earlier is
      // kept.
      if (const std::optional<kit::Image>& shown = mPreview->getImageView()->getPreviewImage()) mClearedPicture = shown;
      mPreview->removeImage();
    }
    // Tests the flags before they are cleared below, so clearing a preview that is already empty
    // posts nothing.
    if (mHasPreview || mHasNonThumPreview) {
      if (inThumbnailMode()) {
        mCenter.post("removeThumbnailImagePost", selfIdentity());
        mThumbnailCount = 0;
      }
      Quirel_PostNotification(mCenter).postExternalNotificationName("Clear_Preview", outwardObject(), nullptr);
    }
    mHasPreview = false;
    mHasNonThumPreview = false;
    mEnableThumbnailBtn = true;
  }
  mZoomRate = 0;
  mRotation = 0;
  mMirror = false;
  mMouseStart = {0, 0};
  // Ends a press in progress; the pointer refers to a frame in the list and should not outlive the
  // reset.
  mClickCrop = nullptr;
  mCommndKey = false;
  mOptionKey = false;
  mOnlyClick = false;
  mToolMode = 0;
  mSpoitMode = -1;
  mZoomScan = false;
  // Out of the zoom for good: the unzoomed picture kept for zooming out goes too.
  mTempImage.reset();
  mMultiCrop = false;
  // Has to come before updatePreview, which fits the picture by this visible size.
  if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({size.width, size.height});
  updatePreview();
}

SSizeDouble Quirel_BaseScanMode::getPreviewViewSize() {
  if (!mPreview) return {0, 0};
  const fnd::Rect r = mPreview->getImageViewRect();
  return {r.size.width, r.size.height};
}

std::optional<kit::Image> Quirel_BaseScanMode::getPreviewImage() const {
  if (!mPreview) return std::nullopt;
  return mPreview->getImageView()->getPreviewImage();
}

std::optional<kit::Image> Quirel_BaseScanMode::getPreviewImage(const Quirel_PreviewInfo* preview) const {
  if (!mHasPreview || !preview) return std::nullopt;
  const int width = preview->getPreviewWidth(0);
  const int height = preview->getPreviewHeight(0);
  const std::uint8_t* pixels = preview->getOriginalPixel24(0);
  // Only whole pixels of a positive size are copied; a buffer shorter than the size is refused.
  if (width <= 0 || height <= 0 || !pixels) return std::nullopt;
  // Three bytes per pixel, widened before multiplying: 30000 by 30000 needs 2,700,000,000 bytes,
  // more than a 32-bit int holds.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (preview->getOriginalPixel24Size(0) < bytes) return std::nullopt;
  return kit::Image::fromRGB(pixels, width, height);
}

void Quirel_BaseScanMode::updatePreviewArea() {
  if (inThumbnailMode())
    updateThumbnail();
  else
    updatePreview();
}

bool Quirel_BaseScanMode::isEnteredInPreview() const {
  if (!mPreview) return false;
  Quirel_PreviewView* view = mPreview->getImageView();
  // A view on no window is under no mouse, wherever the mouse was last seen.
  if (!view || !view->window()) return false;
  const kit::Window* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  const fnd::Point origin = window ? window->frame().origin : fnd::Point{};
  const fnd::Point screen = kit::Application::shared().mouseLocation();
  // The mouse is given in screen coordinates, so the window's origin is taken off first: a mouse
  // at (500, 400) over a window at (100, 50) becomes (400, 350).
  const fnd::Point p = view->convertPointFromView({screen.x - origin.x, screen.y - origin.y}, nullptr);
  // Both must hold: the point lies in the visible part and the view itself reports the mouse as
  // entered.
  return view->visibleRect().contains(p) && view->isEntered();
}

// Sets fields only: no redraw and no post happen here, and the frames are untouched. Without
// scanner info both thumbnail flags become false and the scan mode 0.
void Quirel_BaseScanMode::resetModeStateToDefaults(bool selectAllThumbnail) {
  const bool platenThumbnail = mScannerInfo && mScannerInfo->defaultPlatenThumbnail();
  mScanMode = platenThumbnail ? 1 : 0;
  mPlatenThumbnail = platenThumbnail;
  mFilmThumbnail = mScannerInfo && mScannerInfo->defaultFilmThumbnail();
  mZoomScan = false;
  mMultiCrop = false;
  mADFDirection = 0;
  mADFBinding = 0;
  mHasPreview = false;
  mHasNonThumPreview = false;
  mEnableThumbnailBtn = true;
  mHighQualityMode = false;
  mUseCapsFilmSize = true;
  mToolMode = 0;
  mZoomRate = 0;
  mRotation = 0;
  mMirror = false;
  mSpoitMode = -1;
  mThumbnailCount = 0;
  mSelectAllThumbnail = selectAllThumbnail;
  mBookCorrectMsg = mClearThumbnailMsg = mLargePicMsg = mColorBitMsg = true;
  mFavoriteMsg = mToneSettingMsg = mColorModeAndDataFormatMsg = true;
}
