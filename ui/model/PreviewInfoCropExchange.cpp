// The per-crop exchange with the scan module and the retain-number table.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "ui/base/PostNotification.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/UIScannerInfo.h"

// The request is copied into a shared dictionary, and that same object is decoded right after the
// post, so the answer must be in its cells by the time the post returns. The result is 0 in each
// case; a caller learns of a missing image from the crop or from mUIReset.
int Quirel_PreviewInfo::call_crop_Imageset2(Quirel_CropInfo* crop, const fnd::Dictionary& request, bool takeResult,
                                            const SPointDouble* position, bool hsl) {
  auto shared = std::make_shared<fnd::Dictionary>(request);
  Quirel_PostNotification(mCenter).postExternalNotificationName("crop_Imageset2", mUIMObject ? mUIMObject : this,
                                                                shared);
  ScanInfo decoded;
  std::memset(&decoded, 0, sizeof decoded);
  UIM_GetDictionary_ScanInfo(shared.get(), &decoded);
  // The count includes slot 0, so slot 1 is read only when it is at least 2.
  CropSetting* item = decoded.crop_num > 1 ? decoded.CropItem[1] : nullptr;
  unsigned char* image = item && item->DATA_P ? *item->DATA_P : nullptr;
  unsigned char* before = item && item->DATA_H ? *item->DATA_H : nullptr;
  // The buffers leave their cells here, so each has one owner from now on: the crop or the free
  // calls below.
  if (item && item->DATA_P) *item->DATA_P = nullptr;
  if (item && item->DATA_H) *item->DATA_H = nullptr;
  // A request that only makes the module keep data passes takeResult false, and whatever images
  // come back are dropped.
  if (!takeResult || !crop) {
    std::free(image);
    std::free(before);
  } else if (hsl) {
    crop->setCropHSLData(CropImage(image));
    std::free(before);
  } else {
    // A null image is still handed to the crop, so an old picture does not survive a failed
    // correction.
    if (!image) mUIReset = true;
    crop->setcropCorData(CropImage(image));
    crop->setcropBefData(CropImage(before));
  }
  if (takeResult && crop && item) {
    // The origin stays as the request builder set it unless a position is passed; the size comes
    // from the answer and is 0 where a cell is absent.
    SRectDouble r = crop->getcropCorRect();
    if (position) {
      r.origin = *position;
      if (!mThumbnailAuto && mUIScannerInfo) {
        const double to = mUIScannerInfo->platenPreviewResolution();
        r.origin.x = convertResolution(r.origin.x, mPlatenResolution, to);
        r.origin.y = convertResolution(r.origin.y, mPlatenResolution, to);
      }
    }
    r.size.width = item->DATA_WIDTH ? *item->DATA_WIDTH : 0;
    r.size.height = item->DATA_HEIGHT ? *item->DATA_HEIGHT : 0;
    crop->setcropCorRect(r);
  }
  // The result cells belong to the request; UIM_Clear_ScanInfo frees only the copy's own blocks.
  UIM_Clear_ScanInfo(&decoded);
  return 0;
}

void Quirel_PreviewInfo::clearRetainNumberAll() { std::memset(mSetRetainTable, 0, sizeof mSetRetainTable); }

// Claims the first number whose use count is not positive. Numbers start at 1, so counts {1, 0, 2}
// give 2 and become {1, 1, 2}; 0 means the table is full.
int Quirel_PreviewInfo::searchRetainNumber() {
  for (int i = 0; i < kRetainTableSize; ++i) {
    if (mSetRetainTable[i] <= 0) {
      mSetRetainTable[i] = 1;
      return i + 1;
    }
  }
  return 0;
}

// Adds to the counts without clearing them first: two crops with number 3 raise entry 2 by two,
// and a second call raises it again.
void Quirel_PreviewInfo::setRetainTable(const CropList& crops) {
  for (const auto& c : crops) {
    const int n = c ? c->getRetainNumber() : 0;
    if (n >= 1 && n <= kRetainTableSize) ++mSetRetainTable[n - 1];
  }
}

// Gives back one use. A number shared by two crops drops from 2 to 1 and stays taken until the
// other crop releases it too.
void Quirel_PreviewInfo::resetRetainNumber(Quirel_CropInfo* crop) {
  if (!crop) return;
  const int n = crop->getRetainNumber();
  if (n >= 1 && n <= kRetainTableSize) --mSetRetainTable[n - 1];
  crop->clearRetainNumber();
}

void Quirel_PreviewInfo::retainSettingFromExt(const CropList& crops, bool zoomRetain) {
  std::lock_guard guard(previewLock);
  // Set before cropSettingDataSM runs, since readMode picks the mode by it.
  mMode = 1;
  mZoomRetain = false;
  Quirel_CropInfo* crop = nullptr;
  for (auto it = crops.rbegin(); it != crops.rend() && !crop; ++it)
    if (*it && (*it)->isFocus()) crop = it->get();
  if (!crop && !crops.empty()) crop = crops.front().get();
  if (!crop) return;
  // The request builder writes the crop's corrected-image rectangle; no image is fetched here, so
  // each crop keeps the rectangle of the corrected image it holds (never a stale image under a
  // new rectangle).
  const SRectDouble cropRect = crop->getcropCorRect();
  ScanInfo a;
  const int autoTone = cropSettingDataSM(&a, 1, crop);
  crop->setcropCorRect(cropRect);
  if (autoTone == 5) {
    Quirel_CropInfo* target = zoomRetain ? crop->getBaseCropOfDataPersistence() : crop;
    if (target) {
      const int r = searchRetainNumber();
      mTgtRetainNum = r;
      // The number goes on the crop even when its base crop supplies the data, so
      // setCropImagedataSM finds it there later.
      crop->setRetainNumber(r);
      const SRectDouble targetRect = target->getcropCorRect();
      ScanInfo b;
      cropSettingDataSM(&b, 1, target);
      target->setcropCorRect(targetRect);
      if (b.CropItem[1]) {
        // Written after the builder returns, because the builder zeroes this field.
        b.CropItem[1]->SetDataRetain = r;
        if (auto dict = UIM_CreateDictionary_ScanInfoDT(&b, mNeedDocumentType, 0))
          call_crop_Imageset2(target, *dict, false, nullptr, false);
      }
      freeCropItem(&b);
      mZoomRetain = zoomRetain;
    }
  }
  freeCropItem(&a);
}
