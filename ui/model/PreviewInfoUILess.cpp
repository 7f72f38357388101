// Scan records of the UI-less mode and the colour-balance base images.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "ui/base/PostNotification.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ScanCropLimits.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/SettingToSM.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"

// Builds the record's common part from the request and an empty base item in slot 0. It returns
// false when that item cannot be allocated; the other fields are filled by then, so the record
// still has to be handed on or released.
bool Quirel_PreviewInfo::fillFromScanDic(ScanInfo* info, UILessScanModeLink* mode, bool scan) {
  std::memset(info, 0, sizeof *info);
  ScanInfo d;
  std::memset(&d, 0, sizeof d);
  UIM_GetDictionary_ScanInfo(&mode->getScanDic(), &d);
  const Quirel_PreferenceInfo* p = mode->getPreferenceInfo();
  ScanSetting& s = info->Setting;
  s.MonitorGamma = d.Setting.MonitorGamma;
  s.ImageSource = d.Setting.ImageSource;
  s.Threshold = d.Setting.Threshold;
  s.ColorMode = d.Setting.ColorMode;
  s.ColorSetting = d.Setting.ColorSetting;
  s.WindowWidth = d.Setting.WindowWidth;
  s.WindowHeight = d.Setting.WindowHeight;
  s.UiLessScan = d.Setting.UiLessScan;
  s.NoCloseUI = d.Setting.NoCloseUI;
  // The path is duplicated because d is cleared further down, while the record lives on. A null or
  // empty path is replaced by a newly made one.
  s.temporaryPath = d.Setting.temporaryPath && *d.Setting.temporaryPath
                        ? [&] {
                            const std::size_t n = std::strlen(d.Setting.temporaryPath) + 1;
                            auto* copy = static_cast<char*>(std::malloc(n));
                            if (copy) std::memcpy(copy, d.Setting.temporaryPath, n);
                            return copy;
                          }()
                        : newTemporaryPath(p);
  info->OnePass = d.OnePass;
  info->CopyGamma = d.CopyGamma;
  info->Silent = d.Silent;
  info->Calibration = d.Calibration;
  info->HighQuality = d.HighQuality;
  info->targetCrop = d.targetCrop;
  info->ActionMode = d.ActionMode;
  info->error_number = d.error_number;
  info->error_process = d.error_process;
  info->errro_detail = d.errro_detail;
  info->ImageDocumentType = d.ImageDocumentType;
  info->PullPush = d.PullPush;
  info->OrderRejection = d.OrderRejection;
  info->HighSpeedScan = d.HighSpeedScan;
  info->InputDocumentSize = d.InputDocumentSize;
  info->ICAOverView = d.ICAOverView;
  info->FAInputSourceADF = d.FAInputSourceADF;
  // Rotation and bit depth are fixed here and not taken from the request.
  info->Rotation = 0;
  info->BitDepth = 8;
  // The request's sources as the data source reads them: any value but the feeder's and the
  // film holder's is the platen.
  info->InputSource = d.InputSource >= 1 && d.InputSource <= 7 ? d.InputSource : 0;
  // Source 7 survives into a preview record, but for a scan it is replaced by the source the mode
  // reports. The film detect area is likewise set for scans alone.
  if (scan) {
    if (info->InputSource == 7) info->InputSource = mode->getInputSource();
    info->FilmDetectArea = getFilmDetectAreaToSM(p && p->getSmallThumbanilWhenUIOff() ? 1 : 0, 3);
  }
  info->RefSumMode = d.RefSumMode;
  fillColorSync(info, p);
  // Nothing may read d beyond this point.
  UIM_Clear_ScanInfo(&d);
  // Slot 0 holds the base item, so real crops start at slot 1 and crop_num counts the base as one.
  info->CropItem[0] = static_cast<CropSetting*>(std::calloc(1, sizeof(CropSetting)));
  info->crop_num = 1;
  return info->CropItem[0] != nullptr;
}

// Both entry points start here. It sets mMode to 3 and keeps the mode object, which
// getScanRectToSM and setCropThumbnailSettingDataSMForUILess depend on. A carrier whose mode is of
// another kind is refused and the former state stays; a null carrier is ignored.
UILessScanModeLink* Quirel_PreviewInfo::openUILessRequest(Quirel_SettingToSM* carrier) {
  if (!carrier) return nullptr;
  auto* mode = dynamic_cast<UILessScanModeLink*>(carrier->getScanModeObj());
  if (!mode) {
    carrier->refuse();
    return nullptr;
  }
  mMode = 3;
  mUiLessMode = mode;
  return mode;
}

void Quirel_PreviewInfo::previewSettingFromUILess(Quirel_SettingToSM* carrier) {
  UILessScanModeLink* mode = openUILessRequest(carrier);
  if (!mode) return;
  const Quirel_UIScannerInfo* scanner = mode->getScannerInfo();
  mNeedDocumentType = scanner && scanner->needsImageDocumentTypeToSM();
  ScanInfo info;
  const bool whole = fillFromScanDic(&info, mode, false);
  if (whole) {
    // fillFromScanDic leaves NeedScan out, so the request is read a second time for this one
    // number, and the temporary record is cleared again.
    info.Setting.NeedScan = [&] {
      ScanInfo d;
      std::memset(&d, 0, sizeof d);
      UIM_GetDictionary_ScanInfo(&mode->getScanDic(), &d);
      const int needScan = d.Setting.NeedScan;
      UIM_Clear_ScanInfo(&d);
      return needScan;
    }();
    info.Setting.ScanRect = getScanRectToSM(info.Setting.ImageSource, mode);
  }
  // Called after a failure too, with whole set to false, so the carrier gets an outcome either
  // way.
  handOverRecord(carrier, &info, whole);
}

void Quirel_PreviewInfo::scanSettingFromUILess(Quirel_SettingToSM* carrier) {
  UILessScanModeLink* mode = openUILessRequest(carrier);
  if (!mode) return;
  const Quirel_UIScannerInfo* scanner = mode->getScannerInfo();
  mCIS = scanner && scanner->isCIS();
  ScanInfo info;
  bool whole = fillFromScanDic(&info, mode, true);
  if (whole) {
    // A scan always asks for scanning, whatever NeedScan the request carried.
    info.Setting.NeedScan = 1;
    whole = scanSettingFilmCropFromUILess(&info, mode);
  }
  handOverRecord(carrier, &info, whole);
}

// Adds the crops to a record that fillFromScanDic has prepared. A feeder sheet with a real area
// takes the single-crop path; otherwise each ticked frame gets a slot. A false result makes the
// caller report the record as not whole.
bool Quirel_PreviewInfo::scanSettingFilmCropFromUILess(ScanInfo* info, UILessScanModeLink* mode) {
  if (!info || !mode) return false;
  const SRectDouble feeder = mode->getFeederRect_Pixel96();
  if (feeder.size.width > 0 && feeder.size.height > 0) return scanSettingFeederFromUILess(info, mode, feeder);
  const ThumbnailList& thumbnails = mode->getThumbnailList();
  const int ticked = checkedCount(thumbnails);
  // The mode checks the frame count first; an empty or overlong list is refused whole.
  if (thumbnails.empty() || ticked > kMaxScanCrops) return false;
  // The gamma tables are settled before any crop is allocated, so a refusal here has no crops to
  // undo. The numbers are looked up by position in the thumbnail list, not by crop slot, because
  // unticked frames are skipped.
  const auto tableNumbers = userGammaTables(gammaEntries(thumbnails), info->Setting.MonitorGamma);
  if (!tableNumbers) return false;
  const std::vector<int>& tables = *tableNumbers;
  // The frames' area: the film holder, or the whole platen for documents found on it.
  const SRectDouble platen = mode->getFramesAreaRect_Pixel96();
  info->crop_num = 1;
  for (std::size_t i = 0; i < thumbnails.size(); ++i) {
    const auto& t = thumbnails[i];
    if (!t || !t->isChecked()) continue;
    auto* s = static_cast<CropSetting*>(std::calloc(1, sizeof(CropSetting)));
    if (!s) {
      // The crops attached in earlier rounds are dropped, so a half-filled list is not handed on.
      dropCrops(info);
      return false;
    }
    // The item is attached to the record at once, so dropCrops can find it if a later allocation
    // fails. The first ticked frame lands in slot 1.
    info->CropItem[info->crop_num++] = s;
    const auto crop = t->getThumnailCrop();
    if (!crop) continue;
    setImageSettingInCropSettingForUILess(s, crop.get(), info->Setting.ColorSetting);
    s->Threshold = crop->getThreshold();
    s->Scale = crop->getMagnification();
    s->UserGamma = tables[i] > 0 ? tables[i] : 0;
    s->Resolution = crop->getResolution();
    s->Rotation = crop->getRotation();
    s->RangeMode = 1;
    // Order matters: the rotation and resolution must already be set, the rectangle is placed
    // relative to the frames' area, and it is then converted from the platen resolution to the
    // crop's own. AGRect is copied last so that it holds the converted values.
    setFilmCropScanRect(crop->getVisiblePreviewSize_Pixel96(), crop->getPreviewStartPoint_Pixel96(), crop.get(), s,
                        s->Rotation, false, crop->getPreviewSize_Pixel96(), platen.origin);
    s->CropShape.Format = 0;
    convertScanRect(&s->ScanRect, mPlatenResolution, s->Resolution);
    s->AGRect = s->ScanRect;
  }
  return true;
}

// Fills one crop from the template crop. The sheet gives its size alone; the scan starts at 0, 0
// whatever the sheet's origin is.
bool Quirel_PreviewInfo::scanSettingFeederFromUILess(ScanInfo* info, UILessScanModeLink* mode, const SRectDouble& sheet) {
  const Quirel_CropInfo* t = mode->getTemplateCrop();
  if (!t) return false;
  auto* s = static_cast<CropSetting*>(std::calloc(1, sizeof(CropSetting)));
  if (!s) return false;
  info->crop_num = 1;
  info->CropItem[info->crop_num++] = s;
  // One crop, the whole sheet at the request's resolution, for every page (and side) the feeder
  // gives, as the main window's feeder sources ask.
  setImageSettingInCropSettingForUILess(s, t, info->Setting.ColorSetting);
  s->Threshold = t->getThreshold();
  s->Scale = 100;
  // A template without a positive resolution is scanned at 300, which also keeps the conversion
  // below from working with zero.
  s->Resolution = t->getResolution() > 0 ? t->getResolution() : 300;
  s->RangeMode = 1;
  s->ScanRect = ScanRect{0, 0, sheet.size.width, sheet.size.height};
  convertScanRect(&s->ScanRect, mPlatenResolution, s->Resolution);
  s->AGRect = s->ScanRect;
  return true;
}

// Clears the adjustments first, then sets those that the colour setting and colour mode allow.
// What is not allowed therefore stays 0.
void Quirel_PreviewInfo::setImageSettingInCropSettingForUILess(CropSetting* s, const Quirel_CropInfo* c, int cs) {
  if (!s || !c) return;
  s->SIRScan = 0;
  s->AutoTone = s->UnsharpMask = s->Descreen = s->ReduceDust = s->FadingCorrect = s->GrainCorrect =
      s->BacklightCorrect = 0;
  s->CuBS = s->IRScan = 0;
  s->HSLCyanRed = s->HSLMagentaGreen = s->HSLYellowBlue = s->HSLSaturation = 0;
  // These three are taken over for any colour setting and colour mode, so they come before the
  // early return.
  s->IRScan = c->getRemoveDust();
  s->SIRScan = c->getReduceDustFAU();
  s->AUTOFINEPHOTO = c->getAutoPhotoCorrect();
  const int colorMode = c->getColorMode();
  const bool colour = colorMode >= 3 && colorMode <= 5;
  // With setting 1, colour modes get tone and the set values, other modes get nothing more, and
  // the colour balance stays 0 for both.
  if (cs == 1) {
    if (colour) {
      s->AutoTone = c->getAutoTone();
      copySetValues(s, c);
    }
    return;
  }
  if (colour) {
    const ColorBalanceValues b = c->getColorBalance();
    s->HSLCyanRed = b.cyanRed;
    s->HSLMagentaGreen = b.magentaGreen;
    s->HSLYellowBlue = b.yellowBlue;
    s->HSLSaturation = b.chroma;
  }
  // Colour mode 1 with setting 0 gets tone, set values and backlight correction, but no balance or
  // fading correction, since it is outside 3 to 5. Colour mode 0 gets none of them.
  if (cs == 0 && colorMode != 0) {
    s->AutoTone = c->getAutoTone();
    copySetValues(s, c);
    s->BacklightCorrect = c->getBackLightCorrect();
    if (colour) s->FadingCorrect = c->getFadingCorrect();
  } else if (cs == 2 && colorMode != 0) {
    copySetValues(s, c);
  }
}

// Prepares a record for working on a thumbnail's image without scanning and returns the crop's
// auto tone value. A result of 0 is also given on failure, so it does not tell the two apart.
int Quirel_PreviewInfo::setCropThumbnailSettingDataSMForUILess(ScanInfo* info, int slot, Quirel_CropInfo* crop,
                                                               SRectDouble rect) {
  if (!info) return 0;
  // A slot outside the usable range falls back to 1, which also keeps the base item in slot 0 from
  // being overwritten.
  if (slot < 1 || slot >= kScanInfoMaxCrops) slot = 1;
  if (!mUiLessMode || !fillFromScanDic(info, mUiLessMode, true)) {
    // fillFromScanDic clears the record itself; without a mode it never ran, so the record is
    // zeroed here and can be released without harm.
    if (!mUiLessMode) std::memset(info, 0, sizeof *info);
    return 0;
  }
  info->Setting.NeedScan = 0;
  info->RefSumMode = 0;
  info->Setting.ScanRect = getScanRectToSM(info->Setting.ImageSource, mUiLessMode);
  auto* s = static_cast<CropSetting*>(std::calloc(1, sizeof(CropSetting)));
  if (s) {
    s->DATA_WIDTH = static_cast<std::int32_t*>(std::calloc(1, sizeof(std::int32_t)));
    s->DATA_HEIGHT = static_cast<std::int32_t*>(std::calloc(1, sizeof(std::int32_t)));
    s->DATA_P = static_cast<unsigned char**>(std::calloc(1, sizeof(unsigned char*)));
    s->DATA_H = static_cast<unsigned char**>(std::calloc(1, sizeof(unsigned char*)));
  }
  info->CropItem[slot] = s;
  info->crop_num = 2;
  // One missing buffer is enough to give up the whole record, and freeCropItem releases what was
  // obtained.
  if (!s || !s->DATA_WIDTH || !s->DATA_HEIGHT || !s->DATA_P || !s->DATA_H) {
    freeCropItem(info);
    return 0;
  }
  if (!crop) return 0;
  setImageSettingInCropSettingForUILess(s, crop, info->Setting.ColorSetting);
  // Set again because the shared helper leaves auto tone at 0 for some cases, such as colour
  // setting 2.
  s->AutoTone = crop->getAutoTone();
  s->Threshold = crop->getThreshold();
  s->UserGamma = 1;
  s->Resolution = crop->getResolution();
  s->RangeMode = 0;
  s->ScanRect = s->AGRect = ScanRect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
  s->CropShape.Format = 0;
  crop->setcropCorRect(rect);
  const double gamma = info->Setting.MonitorGamma;
  // UserGamma was set to 1 in advance, pointing at the table written here. When the crop's gamma
  // is the default, no table is written and the number goes back to 0.
  if (checkUserGammaDefault(crop, gamma) != 0)
    setUserGammaTableToSM(1, crop, gamma);
  else
    s->UserGamma = 0;
  return crop->getAutoTone();
}

// Sends the record's request for this crop and then frees the crop items, so the caller must not
// use them afterwards. They are freed too when no request could be made. Both callers here hold
// cropLock.
void Quirel_PreviewInfo::exchangeHSL(Quirel_CropInfo* crop, ScanInfo* info) {
  if (CropSetting* s = info->CropItem[1]) {
    // The dialogs apply the balance themselves: the request never carries one.
    s->HSLCyanRed = s->HSLMagentaGreen = s->HSLYellowBlue = s->HSLSaturation = 0;
    if (auto request = UIM_CreateDictionary_ScanInfoDT(info, mNeedDocumentType, 0))
      call_crop_Imageset2(crop, *request, true, nullptr, true);
  }
  freeCropItem(info);
}

// A null crop or one without an area is ignored before the lock is taken, so callers may pass a
// pointer without testing it.
void Quirel_PreviewInfo::setCropImagedataSM_HSL(Quirel_CropInfo* crop) {
  if (!crop || crop->getInputWidth_Pixel96() <= 0 || crop->getInputHeight_Pixel96() <= 0) return;
  std::lock_guard guard(cropLock);
  ScanInfo info;
  cropSettingDataSM(&info, 1, crop);
  exchangeHSL(crop, &info);
}

void Quirel_PreviewInfo::updateImageSet_HSL(int mode, bool thumbnailMode, const fnd::Value* target,
                                            bool platenThumbnailMode) {
  std::lock_guard guard(previewLock);
  mMode = mode;
  if (!target) return;
  // The platen flag is tested first and wins when both thumbnail flags are set.
  if (platenThumbnailMode) {
    // A platen document: its inner crop, or the document's own frame.
    const auto thumbnail = target->toObject<Quirel_ThumbnailInfo>();
    if (!thumbnail) return;
    SPointDouble corners[4] = {};
    thumbnail->getMultiCropPoints(corners);
    Quirel_CropInfo* inner = thumbnail->hasCrop() ? thumbnail->getCropInfo().get() : nullptr;
    // An inner crop is numbered by its document, counted from 1; the document's own frame goes as
    // 1.
    setThumbnailCropImagedataSM2(thumbnail->getThumnailCrop().get(), inner, inner ? thumbnail->getNo() + 1 : 1,
                                 corners, true);
    return;
  }
  if (thumbnailMode) {
    // A film frame: its inner crop, then the frame itself.
    const auto thumbnail = target->toObject<Quirel_ThumbnailInfo>();
    if (!thumbnail) return;
    // This call takes cropLock itself, so the lock for the frame is taken after it returns. Moving
    // that lock up would take it twice on one thread.
    if (thumbnail->hasCrop()) setCropImagedataSM_HSL(thumbnail->getCropInfo().get());
    const auto frame = thumbnail->getThumnailCrop();
    if (!frame) return;
    std::lock_guard crops(cropLock);
    ScanInfo info;
    setCropThumbnailSettingDataSM(&info, 1, frame.get(), thumbnailRect(static_cast<std::size_t>(thumbnail->getNo())));
    const Quirel_CropInfo* base = frame->isApplyToneValueToAll() ? frame->getBaseCropOfApplyToneValueToAll() : nullptr;
    // Runs between filling the record and sending it. When the frame takes its tone values from a
    // base crop, the exposure and the AGRect come from that crop; a base without exposure counts
    // as 100.
    if (CropSetting* s = info.CropItem[1]; s && base) {
      s->meRatio = base->isExposure() ? base->getExposureValue() : 100;
      SRectDouble r{};
      setOrgPixelLRectThumbnail(&r, base);
      s->AGRect = ScanRect{r.origin.x, r.origin.y, r.size.width, r.size.height};
    }
    exchangeHSL(frame.get(), &info);
    return;
  }
  // The temporary object from toObject lasts until the call ends, so the raw pointer stays valid
  // throughout. A target of another type becomes null, which the callee ignores.
  setCropImagedataSM_HSL(target->toObject<Quirel_CropInfo>().get());
}

void Quirel_PreviewInfo::registerUILessObservers() {
  mCenter.addObserver(this, "previewSettingFromUILessPost", nullptr, [this](const fnd::Notification& n) {
    const fnd::Value* v = n.info() ? n.info()->find("SetToSM") : nullptr;
    // A post without a carrier passes null, and openUILessRequest then ends the work quietly.
    previewSettingFromUILess(v ? v->toObject<Quirel_SettingToSM>().get() : nullptr);
  });
  mCenter.addObserver(this, "scanSettingFromUILessPost", nullptr, [this](const fnd::Notification& n) {
    // The poster keeps the carrier alive for the synchronous post.
    scanSettingFromUILess(static_cast<Quirel_SettingToSM*>(const_cast<void*>(n.sender)));
  });
  mCenter.addObserver(this, "updateImageSetHSLPost", nullptr, [this](const fnd::Notification& n) {
    const fnd::Dictionary* info = n.info();
    if (!info) return;
    // A flag that is absent counts as off, so a post with neither thumbnail flag treats its target
    // as a plain crop.
    auto flag = [info](const char* key) {
      const fnd::Value* v = info->find(key);
      return v && v->toInteger() != 0;
    };
    const fnd::Value* mode = info->find("Mode");
    updateImageSet_HSL(mode ? static_cast<int>(mode->toInteger()) : 0, flag("ThumbnailMode"), info->find("ImageSetTarget"),
                       flag("PlatenThumbnailMode"));
  });
}
