// Answers to changed, moved and deleted crops: each affected crop goes to the scan module and
// comes back corrected, and all crops are pasted into a copy of the preview in their order.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ScanDic/ScanDic.h"

namespace {

// Copies a w × h RGB image into a bw × bh buffer at (x, y), only where they overlap.
void pasteClipped(std::uint8_t* dst, int bw, int bh, const std::uint8_t* src, int x, int y, int w, int h) {
  // A null buffer is a normal case: reMakeCropPrevData passes none for the before-image.
  if (!dst || !src || bw <= 0 || bh <= 0 || w <= 0 || h <= 0) return;
  // For x = 90, w = 20 and bw = 100, left is 0 and right is 10, so ten pixels of each row are
  // copied.
  const int left = std::max(0, -x);
  const int right = std::min(w, bw - x);
  if (right <= left) return;
  if (x == 0 && w == bw) {
    // Rows as wide as the buffer lie end to end in both: the rows that overlap are one block.
    const int top = std::max(0, -y), end = std::min(h, bh - y);
    if (end > top)
      std::memcpy(dst + static_cast<std::size_t>(y + top) * bw * 3, src + static_cast<std::size_t>(top) * w * 3,
                  static_cast<std::size_t>(end - top) * w * 3);
    return;
  }
  for (int row = 0; row < h; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= bh) continue;
    std::memcpy(dst + (static_cast<std::size_t>(ty) * bw + (x + left)) * 3,
                src + (static_cast<std::size_t>(row) * w + left) * 3, static_cast<std::size_t>(right - left) * 3);
  }
}

// True when the corrected picture of one of the crops covers the whole width x height picture.
bool oneCoversAll(const CropList& crops, int width, int height) {
  // A single crop has to cover the picture; two halves that cover it together do not count. Crops
  // without an image are skipped, since the paste skips them too and would leave their area
  // unpainted.
  for (const auto& c : crops) {
    if (!c || !c->getcropCorData()) continue;
    const SRectDouble r = c->getcropCorRect();
    const int x = static_cast<int>(r.origin.x), y = static_cast<int>(r.origin.y);
    if (x <= 0 && y <= 0 && x + static_cast<int>(r.size.width) >= width && y + static_cast<int>(r.size.height) >= height)
      return true;
  }
  return false;
}

}  // namespace

// Has the scan module correct one crop and stores the images and rectangle in it. A crop with no
// input area returns -1 and keeps its old images. A return of 0 does not prove that an image
// arrived.
int Quirel_PreviewInfo::setCropImagedataSM(Quirel_CropInfo* crop, int keepRetain) {
  if (!crop || crop->getInputWidth_Pixel96() <= 0 || crop->getInputHeight_Pixel96() <= 0) return -1;
  std::lock_guard guard(cropLock);
  // The old images go first, so that if no request can be made the crop has nothing to paste
  // rather than a stale picture.
  crop->setcropCorData(nullptr);
  crop->setcropBefData(nullptr);
  // Callers that walk a list pass the index plus one, which is never 0, so the counts last through
  // the whole walk. The template update passes 0 and starts afresh.
  if (keepRetain == 0) clearRetainNumberAll();
  ScanInfo info;
  const int autoTone = cropSettingDataSM(&info, 1, crop);
  CropSetting* item = info.CropItem[1];
  if (autoTone == 5 && item) {
    int number = 0;
    if (mZoomRetain) {
      number = item->UseDataRetain;
      mZoomRetain = false;
      // A number the crop already has is used again as it is, with no new count and no extra
      // request to the module.
      mTgtRetainNum = number;
    } else if (crop->getRetainNumber() >= 1) {
      number = crop->getRetainNumber();
      mTgtRetainNum = number;
    } else if (Quirel_CropInfo* base = crop->getBaseCropOfDataPersistence()) {
      // Only the base crop has a number: this crop joins it, and the count goes up so that
      // resetRetainNumber on one of them does not free the number for the other.
      if (base->getRetainNumber() >= 1) {
        number = base->getRetainNumber();
        if (number <= kRetainTableSize) ++mSetRetainTable[number - 1];
        crop->setRetainNumber(number);
        mTgtRetainNum = number;
      } else {
        number = searchRetainNumber();
        crop->setRetainNumber(number);
        mTgtRetainNum = number;
        // The scan module first keeps the crop's source data under the number.
        item->SetDataRetain = number;
        if (auto first = UIM_CreateDictionary_ScanInfoDT(&info, mNeedDocumentType, 0))
          call_crop_Imageset2(crop, *first, false, nullptr, false);
        // Cleared so that the second request only uses the kept data and does not ask for it to be
        // kept again.
        item->SetDataRetain = 0;
      }
    }
    // Set after the keeping request has gone out, so that one went without it; 0 means no kept
    // data is named.
    item->UseDataRetain = number;
  }
  if (item) {
    if (auto request = UIM_CreateDictionary_ScanInfoDT(&info, mNeedDocumentType, 0))
      call_crop_Imageset2(crop, *request, true, nullptr, false);
  }
  freeCropItem(&info);
  return 0;
}

// The counterpart of setCropImagedataSM for rotated frames. It drops the old images in the same
// way but takes no part in the retain numbers.
void Quirel_PreviewInfo::setMultiCropImagedataSM(Quirel_CropInfo* crop) {
  if (!crop) return;
  std::lock_guard guard(cropLock);
  crop->setcropCorData(nullptr);
  crop->setcropBefData(nullptr);
  ScanInfo info;
  multicropSettingDataSM(&info, crop);
  if (info.CropItem[1]) {
    if (auto request = UIM_CreateDictionary_ScanInfoDT(&info, mNeedDocumentType, 0))
      call_crop_Imageset2(crop, *request, true, nullptr, false);
  }
  freeCropItem(&info);
}

// Pastes the images a crop already holds, with no request to the module. It returns -1 and leaves
// both buffers alone when the crop has no corrected image or an empty rectangle.
int Quirel_PreviewInfo::reMakeCropPrevAndHistData(std::uint8_t* buffer, std::uint8_t* before, Quirel_CropInfo* crop,
                                                  int width, int height, int beforeWidth, int beforeHeight) {
  if (!crop) return -1;
  // The update methods hold previewLock when they get here and take cropLock second; keeping that
  // order everywhere avoids a deadlock.
  std::lock_guard guard(cropLock);
  const SRectDouble r = crop->getcropCorRect();
  const int x = static_cast<int>(r.origin.x), y = static_cast<int>(r.origin.y);
  const int w = static_cast<int>(r.size.width), h = static_cast<int>(r.size.height);
  if (!crop->getcropCorData() || w <= 0 || h <= 0) return -1;
  pasteClipped(buffer, width, height, crop->getcropCorData(), x, y, w, h);
  // The before-image goes to the same place but is clipped to its own buffer's size.
  pasteClipped(before, beforeWidth, beforeHeight, crop->getcropBefData(), x, y, w, h);
  return 0;
}

int Quirel_PreviewInfo::reMakeCropPrevData(std::uint8_t* buffer, Quirel_CropInfo* crop, int width, int height) {
  return reMakeCropPrevAndHistData(buffer, nullptr, crop, width, height, 0, 0);
}

void Quirel_PreviewInfo::reMakeAllCropPrevAndHistData(std::uint8_t* buffer, std::uint8_t* before,
                                                      const CropList& crops, int width, int height, int beforeWidth,
                                                      int beforeHeight) {
  // Later pastes cover earlier ones, so three passes set the stacking: plain crops, then selected
  // ones, then the focused one on top. Within a pass the list order decides.
  auto pass = [&](auto wanted) {
    for (const auto& c : crops)
      if (c && wanted(*c)) reMakeCropPrevAndHistData(buffer, before, c.get(), width, height, beforeWidth, beforeHeight);
  };
  pass([](const Quirel_CropInfo& c) { return !c.isSelected() && !c.isFocus(); });
  pass([](const Quirel_CropInfo& c) { return c.isSelected() && !c.isFocus(); });
  pass([](const Quirel_CropInfo& c) { return c.isFocus(); });
}

// Gives a writable copy of the shown picture in three bytes per pixel, or an empty one when there
// is no picture. The size is written in both cases. With withPixels false the bytes may be left
// over from an earlier picture, so the caller must paint every pixel.
Quirel_PreviewInfo::WorkCopy Quirel_PreviewInfo::previewCopy(int* width, int* height, bool withPixels) const {
  *width = getPreviewWidth();
  *height = getPreviewHeight();
  const std::uint8_t* shown = getOriginalPixel24();
  if (!shown || *width <= 0 || *height <= 0) return {};
  const std::size_t size = static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 3;
  // An earlier copy's bytes serve again once nothing holds them (the picture drawn from them is
  // replaced): a fresh copy of a preview's size is zeroed and touched page by page for the
  // first time, which costs more than the paste itself.
  std::lock_guard guard(mWorkCopyMutex);
  // A use count of 1 means that only this table still holds the bytes, so no drawn picture can
  // change under its user.
  auto* slot = std::find_if(std::begin(mWorkCopyBytes), std::end(mWorkCopyBytes),
                            [](const auto& bytes) { return bytes && bytes.use_count() == 1; });
  // With nothing to reuse, an empty slot is taken, or else the first one. Replacing that slot does
  // not harm its old bytes, which live on with whoever still holds them.
  if (slot == std::end(mWorkCopyBytes)) {
    slot = std::find_if(std::begin(mWorkCopyBytes), std::end(mWorkCopyBytes), [](const auto& bytes) { return !bytes; });
    if (slot == std::end(mWorkCopyBytes)) slot = std::begin(mWorkCopyBytes);
    *slot = std::make_shared<std::vector<std::uint8_t>>();
  }
  std::vector<std::uint8_t>& bytes = **slot;
  if (withPixels)
    bytes.assign(shown, shown + size);
  else
    bytes.resize(size);
  // The returned copy shares ownership with the slot, which keeps the bytes from being reused
  // until the copy and the picture made from it are gone.
  return {*slot};
}

// Hands a finished copy to the mode's link for drawing. An empty copy, a mode other than 0 or 1,
// or an unset link draws nothing.
void Quirel_PreviewInfo::showCopy(WorkCopy copy) {
  if (!copy) return;
  ScanModeLink* mode = nullptr;
  if (mMode == 1) mode = mextModeId;
  if (mMode == 0) mode = mstdModeId;
  if (!mode) return;
  // The copy was made at the current size; the mode keeps it as its picture.
  PreviewBitmap bitmap;
  bitmap.width = getPreviewWidth();
  bitmap.height = getPreviewHeight();
  // If the preview changed size after the copy was made, the copy is dropped, since its rows would
  // no longer match the bitmap's width.
  if (copy.bytes->size() != static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 3) return;
  bitmap.bytes = std::move(copy.bytes);
  mode->reDrawPreview(bitmap);
}

void Quirel_PreviewInfo::postProgress() { mCenter.post("setProcessImagePercentagePost", this); }

// Nothing is corrected again: the remaining crops are pasted from the images they hold. An empty
// list still redraws and so shows the bare preview after the last crop is deleted; only a missing
// list stops here.
void Quirel_PreviewInfo::remakeDeleteCrop(int mode, const CropList* crops) {
  std::lock_guard guard(previewLock);
  mMode = mode;
  if (!crops) return;
  // The copy is of the image being shown, the zoomed one while zoomed: the draw step reads the
  // shown image's size, so a copy of the whole preview would be read past its end there.
  int w = 0, h = 0;
  WorkCopy copy = previewCopy(&w, &h);
  if (!copy) return;
  // The shown picture is changed in a copy, whereas the before-image is pasted straight into the
  // preview's own buffer.
  reMakeAllCropPrevAndHistData(copy.get(), getBeforeAdjustPixel24(), *crops, w, h, w, h);
  showCopy(std::move(copy));
}

// Corrects and shows one crop alone. Other crops are not pasted, and the retain counts are cleared
// on the way.
void Quirel_PreviewInfo::updateImageSetTemplate(int mode, Quirel_CropInfo* templateCrop) {
  std::lock_guard guard(previewLock);
  mMode = mode;
  if (!templateCrop) return;
  setCropImagedataSM(templateCrop, 0);
  int w = 0, h = 0;
  WorkCopy copy = previewCopy(&w, &h);
  if (!copy) return;
  reMakeCropPrevAndHistData(copy.get(), getBeforeAdjustPixel24(), templateCrop, w, h, w, h);
  showCopy(std::move(copy));
}

// Corrects all crops again and redraws. Rotated frames are corrected, masked and pasted one at a
// time; ordinary crops are all corrected first and then pasted together.
void Quirel_PreviewInfo::updateImageSetAllSelected(int mode, const CropList* crops, bool multiCropMode) {
  std::lock_guard guard(previewLock);
  mMode = mode;
  if (!crops || crops->empty()) return;
  int w = 0, h = 0;
  WorkCopy copy;
  if (multiCropMode) {
    // The copy is needed before the loop because each mask is filled from it, including the frames
    // pasted so far. Where two boxes overlap, the earlier frame thus shows through the later one's
    // corners.
    copy = previewCopy(&w, &h);
    for (auto it = crops->rbegin(); it != crops->rend(); ++it) {
      Quirel_CropInfo* c = it->get();
      if (!c || !c->isMultiCrop()) continue;
      setMultiCropImagedataSM(c);
      // Without a copy the frames are still corrected, so their images are ready for a later
      // redraw.
      if (copy) {
        changeMultiCropMaskdata(c, copy.get(), w, h);
        reMakeCropPrevData(copy.get(), c, w, h);
      }
      postProgress();
    }
  } else {
    // All corrections come before the copy, since oneCoversAll judges by the images and rectangles
    // they leave in the crops. For three crops the keep values are 3, 2, 1.
    for (std::size_t i = crops->size(); i-- > 0;) {
      setCropImagedataSM((*crops)[i].get(), static_cast<int>(i) + 1);
      postProgress();
    }
    // A crop over the whole preview (the common case of one frame on a document) paints every
    // pixel of the copy: the preview's own pixels need not be copied first.
    copy = previewCopy(&w, &h, !oneCoversAll(*crops, getPreviewWidth(), getPreviewHeight()));
    if (copy) reMakeAllCropPrevAndHistData(copy.get(), getBeforeAdjustPixel24(), *crops, w, h, w, h);
  }
  showCopy(std::move(copy));
}

// Corrects only the selected crops, from the end of the list, and reports progress for those
// alone.
void Quirel_PreviewInfo::updateImageSetSelected(int mode, const CropList* crops) {
  // Locked as the other image-set updates are, so posts from two threads never interleave.
  std::lock_guard guard(previewLock);
  mMode = mode;
  if (!crops || crops->empty()) return;
  for (std::size_t i = crops->size(); i-- > 0;) {
    Quirel_CropInfo* c = (*crops)[i].get();
    if (!c || !c->isSelected()) continue;
    setCropImagedataSM(c, static_cast<int>(i) + 1);
    postProgress();
  }
  int w = 0, h = 0;
  WorkCopy copy = previewCopy(&w, &h);
  if (!copy) return;
  // In a nonzero preview mode only the selected crops are pasted. Otherwise all crops are, because
  // the fresh copy does not contain the unselected ones' corrections.
  if (mPreviewMode != 0) {
    for (auto it = crops->rbegin(); it != crops->rend(); ++it)
      if (*it && (*it)->isSelected())
        reMakeCropPrevAndHistData(copy.get(), getBeforeAdjustPixel24(), it->get(), w, h, w, h);
  } else {
    reMakeAllCropPrevAndHistData(copy.get(), getBeforeAdjustPixel24(), *crops, w, h, w, h);
  }
  showCopy(std::move(copy));
}

// Redraws around the focused crop. It is sent for correction only when cropCor is 1; otherwise the
// image it already holds is pasted.
void Quirel_PreviewInfo::updateFocusCrop(int mode, const CropList* crops, int cropCor) {
  std::lock_guard guard(previewLock);
  mMode = mode;
  if (!crops || crops->empty()) return;
  Quirel_CropInfo* focus = nullptr;
  int keep = 0;
  // The last focused crop wins. If none has the focus, the first crop stands in with keep still 0,
  // so correcting it also clears the retain counts.
  for (std::size_t i = crops->size(); i-- > 0;) {
    if ((*crops)[i] && (*crops)[i]->isFocus()) {
      focus = (*crops)[i].get();
      keep = static_cast<int>(i) + 1;
      break;
    }
  }
  if (!focus) focus = crops->front().get();
  if (cropCor == 1) setCropImagedataSM(focus, keep);
  int w = 0, h = 0;
  WorkCopy copy = previewCopy(&w, &h);
  if (!copy) return;
  if (mPreviewMode != 0)
    reMakeCropPrevAndHistData(copy.get(), getBeforeAdjustPixel24(), focus, w, h, w, h);
  else
    reMakeAllCropPrevAndHistData(copy.get(), getBeforeAdjustPixel24(), *crops, w, h, w, h);
  showCopy(std::move(copy));
}

// Ties each notification name to its update method. The handlers capture this as a plain pointer,
// so the observers must be removed before the object goes away.
void Quirel_PreviewInfo::registerRemakeObservers() {
  // A missing info or key reads as 0, so a post without "Mode" is handled as the standard mode.
  auto integer = [](const fnd::Notification& n, const char* key) -> long long {
    const fnd::Value* v = n.info() ? n.info()->find(key) : nullptr;
    return v ? v->toInteger() : 0;
  };
  // Passes null when the post has no crop list and a pointer to an empty list when it has an empty
  // one; remakeDeleteCrop treats the two differently.
  auto on = [this](const char* name, auto handler) {
    mCenter.addObserver(this, name, nullptr, [handler](const fnd::Notification& n) {
      bool present = false;
      const CropList crops = cropsFrom(n.info(), &present);
      handler(n, present ? &crops : nullptr);
    });
  };
  on("previewModeChangePost", [this, integer](const fnd::Notification& n, const CropList*) {
    previewModeChange(static_cast<int>(integer(n, "PreviewMode")));
  });
  on("remakeCropAutoCropButtonPost", [this, integer](const fnd::Notification& n, const CropList* crops) {
    remakeCropAutoCropButton(static_cast<int>(integer(n, "Mode")), crops);
  });
  on("RemakeDeleteCropPost", [this, integer](const fnd::Notification& n, const CropList* crops) {
    remakeDeleteCrop(static_cast<int>(integer(n, "Mode")), crops);
  });
  on("updateImageSetTemplatePost", [this, integer](const fnd::Notification& n, const CropList*) {
    const fnd::Value* v = n.info() ? n.info()->find("CropTemplate") : nullptr;
    // This local pointer keeps the template crop alive until the update returns, as the method
    // itself gets only a raw pointer.
    const auto templ = v ? v->toObject<Quirel_CropInfo>() : nullptr;
    updateImageSetTemplate(static_cast<int>(integer(n, "Mode")), templ.get());
  });
  // Both names share one handler; the path taken depends on the "multiCropMode" entry, not on the
  // name.
  for (const char* name : {"updateImageSetAllSelectedPost", "remakeMultiCropButtonPost"})
    on(name, [this, integer](const fnd::Notification& n, const CropList* crops) {
      updateImageSetAllSelected(static_cast<int>(integer(n, "Mode")), crops, integer(n, "multiCropMode") != 0);
    });
  on("UpdateImageSetSelectedPost", [this, integer](const fnd::Notification& n, const CropList* crops) {
    updateImageSetSelected(static_cast<int>(integer(n, "Mode")), crops);
  });
  on("UpdateFocusCropPost", [this, integer](const fnd::Notification& n, const CropList* crops) {
    updateFocusCrop(static_cast<int>(integer(n, "Mode")), crops, static_cast<int>(integer(n, "CropCor")));
  });
}
