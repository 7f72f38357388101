// The basic mode's end of preview: what the base's end of preview leaves to it (the panel
// refreshed, the frames that survive a cleared preview, the output sizes of new film frames,
// the film message 1500) and the automatic crop with the refusal of a tiny one.

#include <algorithm>

#include "kit/Window.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/windows/MessageFunctions.h"

namespace {

// Completes a preview in the basic mode: settles which frames remain, gives them their output size
// and tone, and refreshes the panel. Film frames are sized and toned after the template has
// received the detected film size, and the preview counts as absent again if no frame results. An
// automatic crop either fits the focused frame to the rectangle found or, when that is tiny,
// removes the frame and carries its settings into a replacement or the template. A frame leaving
// the list is held by a shared pointer until its settings have been copied.
void stdShowView(Quirel_CropInfo& crop) {
  if (CropFrameViewLink* view = crop.getCropView()) view->setHidden(false);
}

}  // namespace

// Needs mTemplateCrop to exist; callers check that beforehand.
void Quirel_StandardMode::takeCropIntoTemplate(const Quirel_CropInfo& crop) {
  copyCrop(crop, *mTemplateCrop, false);
  const SRectDouble input = mTemplateCrop->getInputRect_Pixel96();
  mTemplateCrop->setInputRect_Pixel96(input);
  // The output size is worked out from the input and the magnification in percent: an input of 300
  // by 400 at 200 gives 600 by 800. The ratio then follows the input.
  const double magnification = mTemplateCrop->getMagnification();
  mTemplateCrop->setOutputSize_Pixel96(
      {magnification * input.size.width / 100.0, magnification * input.size.height / 100.0});
  mTemplateCrop->setRatio(input.size);
}

// The base frame matters only where panelVer(1500) holds. Otherwise it is ignored, and tone is
// reset only for a colour mode that always uses automatic tone.
void Quirel_StandardMode::refreshAutoToneOfCrop(Quirel_CropInfo& crop, const Quirel_CropInfo& base) {
  if (panelVer(1500))
    updateAutoToneByCropViewUpdate(crop, &base);
  else if (isAlwaysAutoTone(crop.getColorMode()))
    updateCropByResetToneSetting(crop, true);
}

void Quirel_StandardMode::markContentForRedisplay() {
  if (Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr)
    if (kit::View* content = window->contentView()) content->setNeedsDisplay(true);
}

// ---- Platen ---------------------------------------------------------------------------------

void Quirel_StandardMode::endPreview_previewInfo(Quirel_PreviewInfo* preview, const SRectDouble& autoCropRect,
                                                 const fnd::Array* mcPoints) {
  // The base goes first, because the panel refresh and the title below depend on the preview state
  // and the frames it leaves.
  Quirel_BaseScanMode::endPreview_previewInfo(preview, autoCropRect, mcPoints);
  setValueOfSelectedCrop(false);
  if (mPreview) mPreview->setHiddenTitle(mHasPreview);
  updatePreviewArea();
}

void Quirel_StandardMode::endPreviewClearImage() {
  resetPreview(getPaperSizeWH_Pixel96(0), true, true);
  mHasPreview = false;
  mHasNonThumPreview = false;
  mEnableThumbnailBtn = true;
  if (isThumbnailMode()) {
    mClickCrop = nullptr;
    removeThumbnails();
  } else {
    // With 0 only the focused frame is treated: it is rebuilt or moved into the template. With 2
    // the frames get no further handling here, and any other value shows all of them again.
    const int cropAfterPreview = mPreferenceInfo ? mPreferenceInfo->getCropAfterPrev() : 0;
    if (cropAfterPreview == 0) {
      // The focused frame is held here while it leaves the list.
      std::shared_ptr<Quirel_CropInfo> focus;
      for (const auto& crop : mCropList)
        if (crop->isFocus()) {
          focus = crop;
          break;
        }
      if (focus) {
        // Read before the reset below clears it. Input, output, view and size number are all
        // emptied so that applying n starts from nothing instead of from the old position.
        const int n = focus->getOutputSize();
        if (n != 0) {
          focus->setInputRect_Pixel96({{0, 0}, {0, 0}});
          focus->setOutputSize_Pixel96({0, 0});
          if (CropFrameViewLink* view = focus->getCropView()) view->setFrame(fnd::Rect());
          focus->setOutputSize(0);
          updateCropByOutputSize(n, *focus, true);
          stdShowView(*focus);
        } else if (mTemplateCrop) {
          // A frame without a named size does not stay: its settings move into the template and it
          // leaves the list. The search below cannot fail, since focus was taken from this same
          // list, and the local pointer keeps the frame alive past the erase.
          takeCropIntoTemplate(*focus);
          focus->removeBaseCropOfDataPersistence();
          if (mClickCrop == focus.get()) mClickCrop = nullptr;
          mCropList.erase(std::find(mCropList.begin(), mCropList.end(), focus));
        }
      }
    } else if (cropAfterPreview != 2) {
      for (const auto& crop : mCropList) stdShowView(*crop);
    }
  }
  // Drops the temporary output size, so that the panel goes back to the frame's own.
  if (mTemplateCrop) mTemplateCrop->setTempOutputSize(0);
  mTabChanging = false;
  if (mPreview) mPreview->setHiddenTitle(mHasPreview);
  updatePreviewArea();
}

// ---- Film -----------------------------------------------------------------------------------

void Quirel_StandardMode::endFilmPreview_previewInfo(Quirel_PreviewInfo* preview, const fnd::Array* capsPoints,
                                                     int capsFilmSize) {
  // Set ahead of the frame work and taken back further down if no frame results.
  mHasPreview = true;
  mHasNonThumPreview = true;
  if (preview)
    mPreviewDataSize = {static_cast<double>(preview->getPreviewWidth()),
                        static_cast<double>(preview->getPreviewHeight())};
  if (panelVer(1600)) setCapsFilmSizeRects(capsPoints);
  if (mCreateFilmCrop && mTemplateCrop) {
    const int oldSize = mTemplateCrop->getPaperSize();
    // No detected points means film size 21. When the size differs from the previous one, the
    // temporary output size is dropped, as it was chosen for the other film.
    const int newSize = capsPoints && !capsPoints->empty() ? convFilmSizeCapsToUIM(capsFilmSize) : 21;
    mTemplateCrop->setPaperSize(newSize);
    if (newSize != oldSize) mTemplateCrop->setTempOutputSize(0);
    if (mScanMode == 2)
      endFilmPlatenPreview_capsPointArray(capsPoints);
    else if (mScanMode == 3)
      endFilmThumbnailPreview_capsPointArray(capsPoints);
    mEnableThumbnailBtn = getProgressStatus() != -1;
    for (const auto& crop : mCropList) {
      // Normally each frame receives the template's temporary size. After a change of thumbnail
      // size each keeps its own where panelVer(1500) holds, and gets 0 otherwise.
      int n = mTemplateCrop->getTempOutputSize();
      if (mChangeThumbnailSize) n = panelVer(1500) ? crop->getOutputSize() : 0;
      updateCropByOutputSize(n, *crop, true);
      updateCropByMagnification(*crop);
      stdShowView(*crop);
    }
    updateAutoToneByPreviewUpdate(*mTemplateCrop);
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) updateAutoToneByPreviewUpdate(**it);
    // Has to precede the panel refresh, which would otherwise enable controls that need a preview.
    if (isThumbnailMode() && mThumbnailList.empty()) mHasPreview = false;
    setValueOfSelectedCrop(false);
    updatePreviewArea();
    // No message appears during a tab change, which is why mTabChanging is reset only at the end
    // of the method.
    if (!mTabChanging && isThumbnailMode() && mThumbnailList.empty()) {
      // The film-thumbnail preview found no frame to show.
      showModalDialog();
      MES_ShowMessageAndNumberMainThreadMode(1500, 0, 0, 0);
      closeModalDialog();
    }
  }
  if (mCropList.empty()) mHasPreview = false;
  mTabChanging = false;
  setHiddenToolbar_CropCount(static_cast<int>(mCropList.size()));
  markContentForRedisplay();
}

void Quirel_StandardMode::endFilmPreviewClearImage() {
  // Cleared before the frames go, since it is a raw pointer into them.
  mClickCrop = nullptr;
  if (isThumbnailMode())
    removeThumbnails();
  else
    mCropList.clear();
  resetPreview(getPaperSizeWH_Pixel96(mTemplateCrop ? mTemplateCrop->getPaperSize() : 0), true, true);
  mTabChanging = false;
  setHiddenToolbar_CropCount(static_cast<int>(mCropList.size()));
  markContentForRedisplay();
}

void Quirel_StandardMode::setThumbnailRectFromCropCorRect() {
  if (mCreateFilmCrop) {
    Quirel_BaseScanMode::setThumbnailRectFromCropCorRect();
    for (const auto& crop : mCropList) {
      // The base has just given the frames new rectangles, so each one's output size is applied
      // again to match.
      updateCropByOutputSize(crop->getOutputSize(), *crop, true);
      stdShowView(*crop);
    }
  }
  setValueOfSelectedCrop(false);
}

// ---- Automatic crop -------------------------------------------------------------------------

void Quirel_StandardMode::setAutoCropRect(Quirel_PreviewInfo* preview) {
  // Without a preview the rectangle is empty and therefore counts as tiny in the test below.
  const SRectDouble rect = preview ? preview->getAutoCropRect() : SRectDouble{{0, 0}, {0, 0}};
  // The rectangle is in the preview's pixels: the mode's own preview size places it (the model
  // learns that size only when a request is built, and before one it is empty).
  const SSizeDouble size = getPreviewDataSize();
  // One short side is enough: 200 by 11 is refused, 12 by 12 is accepted. Zoom scans and an empty
  // list go to the base whatever the size.
  if (panelVer(1700) && !mZoomScan && !mCropList.empty() && (rect.size.width < 12 || rect.size.height < 12)) {
    deleteCropByAutoCrop();
  } else {
    Quirel_BaseScanMode::setAutoCropRect(size, rect);
    if (Quirel_CropInfo* focus = getFocusCrop()) {
      const int n = focus->getOutputSize();
      // A size number for which no object is found is handled like a free frame.
      std::shared_ptr<Quirel_OutputSize> named = n != 0 ? getOutputSizeObject(n) : nullptr;
      if (named)
        updateCropForFixedAutoCrop(*named, *focus, true);
      else
        updateCropForFlexibleAutoCrop(*focus);
      stdShowView(*focus);
      refreshAutoToneOfCrop(*focus, *focus);
    }
  }
  setValueOfSelectedCrop(false);
  updatePreviewArea();
}

void Quirel_StandardMode::deleteCropByAutoCrop() {
  // Thumbnail, ADF and film modes never lose a frame to a tiny automatic crop.
  if (isThumbnailMode() || isADFMode() || isFilmMode() || mCropList.empty() || !mTemplateCrop) return;
  Quirel_CropInfo* focusRaw = getFocusCrop();
  if (!focusRaw) return;
  auto it = std::find_if(mCropList.begin(), mCropList.end(), [focusRaw](const auto& c) { return c.get() == focusRaw; });
  if (it == mCropList.end()) return;
  // The focused frame is held here until its settings have gone where they go.
  std::shared_ptr<Quirel_CropInfo> kept = *it;
  if (mClickCrop == kept.get()) mClickCrop = nullptr;
  mCropList.erase(it);
  // Only the loss of the last frame needs a replacement. A named size gets a new frame with the
  // old settings, while a free frame leaves just the template changed and the list empty.
  if (mCropList.empty()) {
    const int n = kept->getOutputSize();
    Quirel_CropInfo* target = nullptr;
    if (n != 0) {
      target = createCropWithView(fnd::Rect());
      if (target) {
        copyCrop(*kept, *target, false);
        updateCropByOutputSize(n, *target, true);
      }
    } else {
      takeCropIntoTemplate(*kept);
      target = mTemplateCrop.get();
    }
    // The removed frame serves as the base for the tone, so it must not be released before this
    // call.
    if (target) updateAutoToneByCropViewUpdate(*target, kept.get());
  }
  kept.reset();
  // Also reached after a replacement was made, so the new frame becomes selected and focused just
  // like a remaining neighbour would.
  if (!mCropList.empty()) {
    if (Quirel_CropInfo* next = getNextCrop(nullptr)) {
      next->setSelect(true);
      setFocus(next);
      next->setLineStyle(1);
    }
  }
}
