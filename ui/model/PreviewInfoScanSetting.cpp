// The complete scan-settings record of every preview and scan request of the window modes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/RunTempFolder.h"
#include "ui/model/CropInfo.h"
#include "ui/model/MultiScanModeLink.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/SettingToSM.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// The copy comes from malloc and belongs to the caller; it is null when memory runs out.
char* copyText(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A zeroed record with its zeroed crop block in slot 0; false when out of memory.
bool startRecord(ScanInfo* info) {
  // The handlers declare their record without initialising it and set only the fields they need,
  // so the rest must read as zero. crop_num counts slot 0 and is therefore 1 before a crop is
  // added.
  std::memset(info, 0, sizeof *info);
  info->CropItem[0] = static_cast<CropSetting*>(std::calloc(1, sizeof(CropSetting)));
  info->crop_num = 1;
  return info->CropItem[0] != nullptr;
}

// The one crop block of a multi-scan or automatic request, with what both start it with.
CropSetting* startSingleCrop(ScanInfo& info, const Quirel_UIScannerInfo* scanner) {
  // Relies on startRecord having succeeded, since slot 0 is used without a check. UserGamma 1
  // refers to gamma table 1, which the callers fill afterwards; the automatic request sets it back
  // to 0 when it fills none.
  CropSetting* c = info.CropItem[0];
  c->Threshold = scanner ? scanner->thresholdValue() : 0;
  c->Scale = 100.0;
  c->UserGamma = 1;
  return c;
}

// The last focused crop of a list, or null.
Quirel_CropInfo* lastFocused(const CropList& crops) {
  // Walking backwards makes the last one win when several crops are focused. The list keeps
  // ownership of the crop returned.
  for (auto it = crops.rbegin(); it != crops.rend(); ++it)
    if (*it && (*it)->isFocus()) return it->get();
  return nullptr;
}

}  // namespace

// Each call returns a new malloc copy, or null when memory runs out. fillRequestCommon stores it
// in the record.
char* Quirel_PreviewInfo::newTemporaryPath(const Quirel_PreferenceInfo* preferences) {
  const std::string chosen = preferences ? preferences->getTempPath().value_or("") : "";
  // The run's one folder, chosen from the preferences (the temporary folder when none is set): the
  // scan module works where the save pipeline does, in the one fallback when the chosen folder
  // cannot take files.
  return copyText(fnd::RunTempFolder::choose(chosen));
}

// Call this only after ColorSetting and InputSource are set: fillColorSync reads both, and with a
// ColorSetting still at zero it would leave the profiles out.
void Quirel_PreviewInfo::fillRequestCommon(ScanInfo* info, const Quirel_PreferenceInfo* preferences,
                                           const Quirel_UIScannerInfo* scanner) const {
  ScanSetting& s = info->Setting;
  s.MonitorGamma = preferences ? preferences->getMonitorGamma() : 0;
  s.Threshold = scanner ? scanner->thresholdValue() : 0;
  s.NoCloseUI = getAutoExitToSM(preferences ? preferences->getAutoExit() : 0);
  s.temporaryPath = newTemporaryPath(preferences);
  fillColorSync(info, preferences);
  info->Silent = preferences && preferences->getQuietMode() ? 1 : 0;
}

void Quirel_PreviewInfo::fillColorSync(ScanInfo* info, const Quirel_PreferenceInfo* preferences) {
  ScanSetting& s = info->Setting;
  // Any other colour setting keeps the zeroed ColorSync block from startRecord.
  if (s.ColorSetting != 1) return;
  s.ColorSync.SourceProfile = getSourceProfilePathToSM(info->InputSource, preferences);
  s.ColorSync.TargetProfile = getOutputProfilePathToSM(preferences);
  s.ColorSync.monitor = preferences && preferences->getMonitor() == 1 ? 1 : 0;
}

// Ends a request on success and on refusal alike. The crop blocks are freed on both paths, so a
// handler must not touch info's crops after this call.
void Quirel_PreviewInfo::handOverRecord(Quirel_SettingToSM* carrier, ScanInfo* info, bool whole) {
  if (whole)
    carrier->setDataSM(*info);
  else
    carrier->refuse();
  freeCropItem(info);
}

namespace {

// The requesting mode as the handler's kind, with a started record; null (carrier refused)
// when the mode is of another kind or no memory is left.
template <class Mode>
Mode* openRequest(Quirel_SettingToSM* carrier, ScanInfo* info) {
  // A null carrier object and a mode of another kind both give null here, and both end in a
  // refusal.
  auto* mode = dynamic_cast<Mode*>(carrier->getScanModeObj());
  // startRecord is skipped when there is no mode, so the raw stack record is zeroed here.
  // Otherwise freeCropItem would work on stray pointers.
  if (!mode) std::memset(info, 0, sizeof *info);
  if (!mode || !startRecord(info)) {
    Quirel_PreviewInfo::handOverRecord(carrier, info, false);
    return nullptr;
  }
  return mode;
}

}  // namespace

// The pattern of every handler below: openRequest starts the record, the settings are filled in,
// and handOverRecord closes it. A null from openRequest means that the carrier has already been
// refused, so returning is enough.
void Quirel_PreviewInfo::scanSettingFromStd(Quirel_SettingToSM* carrier) {
  if (!carrier) return;
  ScanInfo info;
  auto* mode = openRequest<StandardModeLink>(carrier, &info);
  if (!mode) return;
  // Set only once the request is open, so a refused one leaves the earlier mode and its pointer in
  // place.
  mMode = 0;
  mstdModeId = mode;
  Quirel_PreferenceInfo* p = mode->getPreferenceInfo();
  Quirel_UIScannerInfo* s = mode->getScannerInfo();
  const int idx = mode->getImgSrcNumber();
  const bool thumbnail = mode->isThumbnailMode();
  const bool film = mode->isFilmMode();

  info.Setting.NeedScan = 1;
  // The 0 passed as mode argument in these lookups marks the basic mode. The advanced handlers
  // pass 1, the multi-scan and automatic ones 2.
  info.Setting.ImageSource = getImageSourceToSM(idx, 0);
  info.Setting.ColorMode = getColorModeToSM(idx, 0, 1);
  info.Setting.ColorSetting = getColorSettingToSM(idx, p, 0);
  info.InputSource = getInputSourceToSM(idx, 0);
  fillRequestCommon(&info, p, s);
  info.OnePass = getOnePassToSM(idx, mode->isMultiCropMode(), 0, thumbnail);
  info.InvertADF = idx == 10 || idx == 11 ? 1 : 0;
  info.BitDepth = getBitDepthToSM(idx, 0);
  info.CopyGamma = getCopyGammaToSM(idx, 0, info.Setting.ColorSetting, mode->getTemplateCrop(), 0, s);
  if (film && thumbnail) info.FilmDetectArea = getFilmDetectAreaToSM(p ? p->getFilmThumbnailSize() : 0, 0);
  info.Calibration = mode->isCalibrationEveryScan() ? 1 : 0;
  info.ImageDocumentType = getImageDocumentTypeToSM(idx, 0);
  if ((idx == 10 || idx == 11) && p) info.OrderRejection = p->getADF_OrderRejection();
  info.RefSumMode = thumbnail && !film ? 1 : 0;
  info.ADFPrefetch = getADFPrefetch(idx, 0);

  // Refreshed before the crop step, so that nothing from the previous request carries over into
  // this one.
  mHasPreview = mode->getHasPreview();
  mCIS = s && s->isCIS();
  mImageAdjust.clear();
  // False from either crop method turns the hand-over into a refusal, however complete the
  // settings above are.
  const bool whole = film ? scanSettingFilmCropFromStd(&info, mode) : scanSettingPlatenCropFromStd(&info, mode);
  handOverRecord(carrier, &info, whole);
}

// Runs like the basic handler, but colour mode, colour setting and bit depth follow the colour
// mode number instead of the image source number.
void Quirel_PreviewInfo::scanSettingFromExt(Quirel_SettingToSM* carrier) {
  if (!carrier) return;
  ScanInfo info;
  auto* mode = openRequest<ExtendModeLink>(carrier, &info);
  if (!mode) return;
  mMode = 1;
  mextModeId = mode;
  Quirel_PreferenceInfo* p = mode->getPreferenceInfo();
  Quirel_UIScannerInfo* s = mode->getScannerInfo();
  const int idx = mode->getImgSrcNumber();
  const int cidx = mode->getColorModeNumber();
  const bool thumbnail = mode->isThumbnailMode();
  const bool film = mode->isFilmMode();

  info.Setting.NeedScan = 1;
  info.Setting.ImageSource = getImageSourceToSM(idx, 1);
  info.Setting.ColorMode = getColorModeToSM(cidx, 1, 1);
  // Read straight from the preferences, whereas the preview handler of this mode goes through
  // getColorSettingToSM. Without preferences it is 0.
  info.Setting.ColorSetting = p ? p->getColorSetting(cidx) : 0;
  info.InputSource = getInputSourceToSM(idx, 1);
  fillRequestCommon(&info, p, s);
  info.OnePass = getOnePassToSM(idx, mode->isMultiCropMode(), 1, thumbnail);
  info.Rotation = getADFRotationToSM(idx, mode->getADFDirection(), 1);
  info.InvertADF =
      getADFInvertToSM(idx, mode->getADFDirection(), mode->getADFBinding(), s && s->isRevisedADFOrientation(), 1);
  info.BitDepth = getBitDepthToSM(cidx, 1);
  info.CopyGamma = getCopyGammaToSM(idx, cidx, info.Setting.ColorSetting, mode->getTemplateCrop(), 1, s);
  if (film && thumbnail) info.FilmDetectArea = getFilmDetectAreaToSM(p ? p->getFilmThumbnailSize() : 0, 1);
  info.Calibration = mode->isCalibrationEveryScan() ? 1 : 0;
  // Depends on InputSource, so it has to stay below the line that sets it. Outside 3 to 6 the
  // field remains 0.
  if (info.InputSource >= 3 && info.InputSource <= 6) info.HighQuality = mode->isHighQualityMode() ? 1 : 0;
  info.ImageDocumentType = getImageDocumentTypeToSM(idx, 1);
  if (info.InputSource == 2 && p) info.OrderRejection = p->getADF_OrderRejection();
  info.RefSumMode = thumbnail && !film ? 1 : 0;
  info.ADFPrefetch = getADFPrefetch(idx, 1);

  mHasPreview = mode->getHasPreview();
  mCIS = s && s->isCIS();
  mImageAdjust.clear();
  const bool whole = film ? scanSettingFilmCropFromExt(&info, mode) : scanSettingPlatenCropFromExt(&info, mode);
  handOverRecord(carrier, &info, whole);
}

// Has no crop list: the block in slot 0 carries all crop settings. The basic mode may be null, so
// each use of it has a fallback.
void Quirel_PreviewInfo::scanSettingFromMulti(Quirel_SettingToSM* carrier) {
  if (!carrier) return;
  ScanInfo info;
  auto* mode = openRequest<MultiScanModeLink>(carrier, &info);
  if (!mode) return;
  StandardModeLink* basic = carrier->getStandardModeObj();
  // The multi-scan mode keeps no preferences or template of its own: the basic mode's serve.
  Quirel_PreferenceInfo* p = basic ? basic->getPreferenceInfo() : nullptr;
  Quirel_UIScannerInfo* s = mode->getScannerInfo();
  const int idx = mode->getImgSrcNumber();
  // Maps the image source number to the colour slot of the preferences. Number 2 gives slot 0,
  // number 4 gives slot 1, and a number outside 0 to 6 falls back to slot 3.
  static constexpr int kColorSlot[7] = {3, 1, 0, 3, 1, 3, 3};

  info.Setting.NeedScan = 1;
  info.Setting.ImageSource = getImageSourceToSM(idx, 2);
  info.Setting.ColorMode = getColorModeToSM(idx, 2, 1);
  info.Setting.ColorSetting = p ? p->getColorSetting(idx >= 0 && idx <= 6 ? kColorSlot[idx] : 3) : 0;
  info.InputSource = getInputSourceToSM(idx, 2);
  fillRequestCommon(&info, p, s);
  info.OnePass = getOnePassToSM(idx, false, 2, false);
  info.BitDepth = getBitDepthToSM(idx, 2);
  info.ImageDocumentType = getImageDocumentTypeToSM(idx, 2);

  CropSetting* c = startSingleCrop(info, s);
  const int cs = info.Setting.ColorSetting;
  // Number 2 is left out here and in the next three tests, so it gets no tone, sharpening or
  // descreening. For the others tone is on unless the colour setting is 2.
  if (idx == 0 || idx == 1 || (idx >= 3 && idx <= 6)) c->AutoTone = cs == 2 ? 0 : 1;
  // Must follow the line above, whose value it overrides for numbers 5 and 6 on these scanners.
  if ((idx == 5 || idx == 6) && s && s->isVer310()) c->AutoTone = 0;
  if (idx == 0 || idx == 1 || idx == 5 || idx == 6) c->UnsharpMask = 1;
  if (idx == 3 || idx == 4) c->Descreen = 1;
  c->Resolution = MultiScanModeLink::destinationResolution(mode->getDstNumber());
  const double from = mPlatenResolution;
  // For these two sources only the width is given, at the crop's resolution, and the height stays
  // 0. The others get both sides, converted to 75 whatever the crop's resolution is.
  if (idx == 5 || idx == 6) {
    c->Rotation = 1;
    const SSizeDouble feeder = basic ? basic->getPaperSizeWH_Pixel96(2) : SSizeDouble{};
    c->ScanRect.width = convertResolution(feeder.width, from, c->Resolution);
  } else {
    const SSizeDouble platen = basic ? basic->getPaperSizeWH_Pixel96(0) : SSizeDouble{};
    c->ScanRect.width = convertResolution(platen.width, from, 75);
    c->ScanRect.height = convertResolution(platen.height, from, 75);
  }
  // Fills the table that UserGamma 1 from startSingleCrop points to. Without a basic mode the
  // template passed is null.
  setUserGammaTableToSM(1, basic ? basic->getTemplateCrop() : nullptr, info.Setting.MonitorGamma);
  handOverRecord(carrier, &info, true);
}

// Uses mostly fixed values in place of lookups, and leaves ImageSource and InputSource at 0. The
// source is told through FAInputSourceADF instead.
void Quirel_PreviewInfo::scanSettingFromAuto(Quirel_SettingToSM* carrier) {
  if (!carrier) return;
  ScanInfo info;
  auto* mode = openRequest<MultiScanModeLink>(carrier, &info);
  if (!mode) return;
  StandardModeLink* basic = carrier->getStandardModeObj();
  Quirel_PreferenceInfo* p = basic ? basic->getPreferenceInfo() : nullptr;
  Quirel_UIScannerInfo* s = mode->getScannerInfo();
  Quirel_CropInfo* templ = basic ? basic->getTemplateCrop() : nullptr;

  info.Setting.NeedScan = 1;
  info.Setting.ColorMode = 2;
  info.Setting.ColorSetting = p ? p->getColorSetting(3) : 0;
  fillRequestCommon(&info, p, s);
  info.OnePass = 6;
  info.BitDepth = 8;
  info.Calibration = basic && basic->isCalibrationEveryScan() ? 1 : 0;
  // Without a feeder FAInputSourceADF stays 0. With one it is 1, or 2 for duplex, and only the
  // value 2 also turns on InvertADF.
  if (s && s->isADF()) {
    info.FAInputSourceADF = mode->getDuplexADF() ? 2 : 1;
    if (s->isTwoSidedADF() && p) info.OrderRejection = p->getADF_OrderRejection();
    info.InvertADF = info.FAInputSourceADF == 2 ? 1 : 0;
  }
  info.ALMViewScannedImages = mode->getShowResult() ? 1 : 0;
  info.ADFPrefetch = getADFPrefetch(0, 2);

  CropSetting* c = startSingleCrop(info, s);
  c->Resolution = 300;
  const int cs = info.Setting.ColorSetting;
  const bool recommend = mode->getRecommendImageSetting();
  // AUTOFINE is an argument of the next call, so it has to be decided first.
  if (cs == 0 && recommend) c->AUTOFINE = 1;
  c->UISettingDocument = getUISettingDocumentToSM(0, cs, 0, false, 0, 0, c->AUTOFINE, 2);
  // A template whose gamma needs no table of its own gets none, and the UserGamma 1 from
  // startSingleCrop is taken back.
  if (checkUserGammaDefault(templ, info.Setting.MonitorGamma) != 0)
    setUserGammaTableToSM(1, templ, info.Setting.MonitorGamma);
  else
    c->UserGamma = 0;
  handOverRecord(carrier, &info, true);
}

// Needs no crop step: the zeroed block in slot 0 goes out as it is. NeedScan follows the mode
// here, while the scan handlers set it to 1.
void Quirel_PreviewInfo::previewSettingFromStd(Quirel_SettingToSM* carrier) {
  if (!carrier) return;
  ScanInfo info;
  auto* mode = openRequest<StandardModeLink>(carrier, &info);
  if (!mode) return;
  mMode = 0;
  mstdModeId = mode;
  mPreviewMode = 0;
  Quirel_PreferenceInfo* p = mode->getPreferenceInfo();
  Quirel_UIScannerInfo* s = mode->getScannerInfo();
  const int idx = mode->getImgSrcNumber();

  info.Setting.NeedScan = mode->getNeedScan() ? 1 : 0;
  info.Setting.ImageSource = getImageSourceToSM(idx, 0);
  info.Setting.ColorMode = getColorModeToSM(idx, 0, 0);
  info.Setting.ColorSetting = getColorSettingToSM(idx, p, 0);
  info.InputSource = getInputSourceToSM(idx, 0);
  fillRequestCommon(&info, p, s);
  // Takes the ImageSource already stored in the record, so that must be set first.
  info.Setting.ScanRect = getScanRectToSM(info.Setting.ImageSource, mode);
  info.BitDepth = 8;
  info.Calibration = mode->isCalibrationEveryScan() ? 1 : 0;
  info.ImageDocumentType = getImageDocumentTypeToSM(idx, 0);
  handOverRecord(carrier, &info, true);
}

void Quirel_PreviewInfo::previewSettingFromExt(Quirel_SettingToSM* carrier) {
  if (!carrier) return;
  ScanInfo info;
  auto* mode = openRequest<ExtendModeLink>(carrier, &info);
  if (!mode) return;
  mMode = 1;
  mextModeId = mode;
  Quirel_PreferenceInfo* p = mode->getPreferenceInfo();
  Quirel_UIScannerInfo* s = mode->getScannerInfo();
  const int idx = mode->getImgSrcNumber();
  const int cidx = mode->getColorModeNumber();
  const bool film = mode->isFilmMode();
  // Has to be set before fillPreviewRect, which reads mCIS to decide whether x is counted from the
  // other side.
  mCIS = s && s->isCIS();
  mPreviewDataSize = mode->getPreviewDataSize();
  // Decides the preview mode, the threshold and which rectangle is sent. Thumbnail mode never
  // counts as zoomed.
  const bool zoomed = mode->getZoomScan() && !mode->isThumbnailMode();
  mPreviewMode = zoomed ? 1 : 0;
  // May be null even when zoomed, so each later use tests it.
  Quirel_CropInfo* focus = lastFocused(mode->getCropList());

  info.Setting.NeedScan = mode->getNeedScan() ? 1 : 0;
  info.Setting.ImageSource = getImageSourceToSM(idx, 1);
  info.Setting.ColorMode = getColorModeToSM(cidx, 1, 0);
  info.Setting.ColorSetting = getColorSettingToSM(cidx, p, 1);
  info.InputSource = getInputSourceToSM(idx, 1);
  // Must come before the threshold below, because it writes the scanner's value to the same field.
  fillRequestCommon(&info, p, s);
  // The carrier's or the zoomed crop's threshold, never the scanner's default.
  info.Setting.Threshold = zoomed && focus ? focus->getThreshold() : carrier->getThresholdNum();
  if (zoomed) {
    fillPreviewRect(&info, mode);
    const SSizeDouble view = mode->getPreviewViewSize();
    // The cast drops fractions: a view 640.8 wide is sent as 640.
    info.Setting.WindowWidth = static_cast<std::int32_t>(view.width);
    info.Setting.WindowHeight = static_cast<std::int32_t>(view.height);
  } else {
    info.Setting.ScanRect = getScanRectToSM(info.Setting.ImageSource, mode);
  }
  info.BitDepth = 8;
  info.Calibration = mode->isCalibrationEveryScan() ? 1 : 0;
  if (info.InputSource >= 3 && info.InputSource <= 6) info.HighQuality = mode->isHighQualityMode() ? 1 : 0;
  info.ImageDocumentType = getImageDocumentTypeToSM(idx, 1);
  info.InputDocumentSize = film ? 0 : mode->getSelectedPaperSize();
  // In a zoomed film preview the focused crop's rectangle and exposure go into slot 0, although no
  // crop is added to the record.
  if (zoomed && film && focus) {
    SRectDouble r{};
    setOrgPixelLRectThumbnail(&r, focus);
    info.CropItem[0]->AGRect = ScanRect{r.origin.x, r.origin.y, r.size.width, r.size.height};
    if (focus->isExposure() || focus->isExposureOfApplyToneValueToAll())
      info.CropItem[0]->meRatio = focus->isApplyToneValueToAll() ? focus->getExposureValueOfApplyToneValueToAll()
                                                                 : focus->getExposureValue();
  }
  handOverRecord(carrier, &info, true);
}

// Works in pixels throughout and converts at the very end. The handler must have set mCIS for this
// request.
void Quirel_PreviewInfo::fillPreviewRect(ScanInfo* info, ExtendModeLink* mode) {
  Quirel_CropInfo* focus = lastFocused(mode->getCropList());
  // With no focused crop there is nothing to zoom to, so the rectangle is all zeros.
  if (!focus) {
    info->Setting.ScanRect = ScanRect{};
    return;
  }
  const SPointDouble start = focus->getPreviewStartPoint_Pixel96();
  const SSizeDouble visible = focus->getVisiblePreviewSize_Pixel96();
  const SSizeDouble preview = focus->getPreviewSize_Pixel96();
  const int rotation = focus->getRotation();
  const bool turned = rotation == 1 || rotation == 3;
  // y is measured from the opposite edge: with a preview 1000 high, a start at 200 and 300
  // visible, it is 1000 - 500 = 500.
  double w = visible.width, h = visible.height, y = preview.height - (start.y + visible.height);
  // For a quarter turn the visible sides change places, and y is taken from the preview's width. A
  // visible 400 x 300 gives w 300 and h 400.
  if (turned) {
    w = visible.height;
    h = visible.width;
    y = preview.width - (start.y + visible.width);
  }
  double x = start.x;
  if (mode->isFilmMode()) {
    // Counts x from the far side and uses the w already swapped above: a side of 1000 with start
    // 100 and w 300 gives 600. This applies to film only.
    if (mCIS) x = (turned ? preview.height : preview.width) - (start.x + w);
    const SPointDouble origin = mode->getPaperSizePoint_Pixel96(21);
    x += origin.x;
    y += origin.y;
  }
  const double dpi = mPlatenResolution;
  info->Setting.ScanRect = ScanRect{pixelToInch(x, dpi), pixelToInch(y, dpi), pixelToInch(w, dpi), pixelToInch(h, dpi)};
}
