// The crop tables of the basic and advanced scan requests, platen and film.
#include <cstdlib>
#include <cstring>

#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ScanCropLimits.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"

// Uses the same test as placeRequestCrops, null entries included, so the count equals the number
// of slots that will be filled.
int Quirel_PreviewInfo::checkedCount(const ThumbnailList& thumbnails) {
  int n = 0;
  for (const auto& t : thumbnails)
    if (t && t->isChecked()) ++n;
  return n;
}

// An empty optional means too many crops, and both callers then refuse the request before
// allocating a slot. In thumbnail mode only checked frames count towards the limit, though the
// full list is handed to gammaEntries.
std::optional<std::vector<Quirel_PreviewInfo::GammaEntry>> Quirel_PreviewInfo::scanGammaEntries(
    bool thumbnail, const ThumbnailList& thumbnails, const CropList& crops) {
  const int count = thumbnail ? checkedCount(thumbnails) : static_cast<int>(crops.size());
  if (count > kMaxScanCrops) return std::nullopt;
  return thumbnail ? gammaEntries(thumbnails) : gammaEntries(crops);
}

std::optional<std::vector<int>> Quirel_PreviewInfo::userGammaTables(const std::vector<GammaEntry>& entries,
                                                                     double monitorGamma) {
  // setUserGammaNumTable receives a bare pointer with no buffer length, so the room must be
  // provided here: one element per entry plus kUserGammaTableMax, all zero to begin with.
  std::vector<int> tables(entries.size() + kUserGammaTableMax, 0);
  if (setUserGammaNumTable(entries, tables.data(), monitorGamma) != 0) return std::nullopt;
  return tables;
}

// The inner crop wins over the frame's own crop. The pointer is not owned by the caller and may be
// null, which fillCropEntry accepts.
Quirel_CropInfo* Quirel_PreviewInfo::thumbnailCropOf(const Quirel_ThumbnailInfo& t) {
  return t.hasCrop() ? t.getCropInfo().get() : t.getThumnailCrop().get();
}

// Falls back to the crop itself outside thumbnail mode, for a frame without an inner crop, and
// when the frame's own crop is absent.
const Quirel_CropInfo* Quirel_PreviewInfo::filmGeometryOf(const Quirel_CropInfo* crop, const Quirel_ThumbnailInfo* t) {
  // An inner crop of a film frame is placed by its frame's geometry.
  return t && t->hasCrop() && t->getThumnailCrop() ? t->getThumnailCrop().get() : crop;
}

// Frees slots 1..60 so that a refused list leaves nothing half-filled.
void Quirel_PreviewInfo::dropCrops(ScanInfo* info) {
  // Every slot from 1 up must hold either null or a pointer from the calloc in fillCropEntry, so
  // the caller has to hand in a table with unused slots nulled. Slot 0 is left alone, and the
  // count of 1 set below covers just that slot.
  for (int i = 1; i < kScanInfoMaxCrops; ++i) {
    std::free(info->CropItem[i]);
    info->CropItem[i] = nullptr;
  }
  info->crop_num = 1;
}

// Fills slots from 1 upwards through the place callback and stops at the first failure. There is
// no bounds check here: callers must have passed the limit in scanGammaEntries first.
bool Quirel_PreviewInfo::placeRequestCrops(ScanInfo* info, bool thumbnail, const ThumbnailList& thumbnails,
                                           const CropList& crops, const PlaceCrop& place) {
  bool ok = true;
  if (thumbnail) {
    int slot = 1;
    for (std::size_t i = 0; ok && i < thumbnails.size(); ++i) {
      const auto& t = thumbnails[i];
      if (!t || !t->isChecked()) continue;
      // The slot number counts checked frames only, while i is the position in the full list,
      // which thumbnailRect needs. With frames 0 and 2 checked, slots 1 and 2 receive indexes 0
      // and 2, and crop_num becomes 3.
      ok = place(slot++, thumbnailCropOf(*t), i, t.get());
    }
    info->crop_num = slot;
  } else {
    // Crops go in reverse order: of three, the first lands in slot 3 and the last in slot 1. Here
    // crop_num is again one more than the highest slot used.
    const int count = static_cast<int>(crops.size());
    for (int i = 0; ok && i < count; ++i)
      ok = place(count - i, crops[static_cast<std::size_t>(i)].get(), static_cast<std::size_t>(i), nullptr);
    info->crop_num = count + 1;
  }
  // One failed crop discards those already placed as well, so a request is filled completely or
  // not at all.
  if (!ok) dropCrops(info);
  return ok;
}

// Converts in place, so it must run exactly once per rectangle. Other rectangles in the crop
// entry, such as AGRect and TRIMRECT, are not touched.
void Quirel_PreviewInfo::convertScanRect(ScanRect* r, double from, double to) {
  r->x = convertResolution(r->x, from, to);
  r->y = convertResolution(r->y, from, to);
  r->width = convertResolution(r->width, from, to);
  r->height = convertResolution(r->height, from, to);
}

// Stores the corners as x, y pairs in the order given. The casts cut towards zero, so 10.9 is
// stored as 10.
void Quirel_PreviewInfo::setCornerShape(CropSetting* s, const SPointDouble corners[4]) {
  std::int32_t shape[8];
  for (int i = 0; i < 4; ++i) {
    shape[2 * i] = static_cast<std::int32_t>(corners[i].x);
    shape[2 * i + 1] = static_cast<std::int32_t>(corners[i].y);
  }
  s->CropShape.Format = 4;
  std::memcpy(s->CropShape.Shape, shape, sizeof shape);
}

// Tells the caller whether ScanRect still needs converting: true means it is in platen resolution,
// false means it was copied from the frame and must be left as it is. The crop must not be null.
bool Quirel_PreviewInfo::thumbnailFrameRect(ScanInfo* info, CropSetting* s, const Quirel_CropInfo* c,
                                            const Quirel_ThumbnailInfo* t, std::size_t index, SSizeDouble area) {
  const SRectDouble frame = thumbnailRect(index);
  if (mThumbnailAuto) {
    const double from = mUIScannerInfo ? mUIScannerInfo->platenAutoCropResolution() : 0;
    const double to = mPlatenResolution;
    // Without a known auto-crop resolution the frame's values pass through unconverted.
    auto conv = [&](double v) { return from > 0 ? convertResolution(v, from, to) : v; };
    // This switches the setting for the whole request, not just for this crop.
    info->OnePass = 0;
    setCropScanRectThumbAuto(c, s, c->getRotation(), c->getMirror(), area, conv(frame.origin.x), conv(frame.origin.y),
                             conv(frame.size.width), conv(frame.size.height));
    s->CropShape.Format = 0;
    return true;
  }
  // Without a thumbnail the four corners stay at zero.
  SPointDouble corners[4] = {};
  if (t) t->getMultiCropPoints(corners);
  setCornerShape(s, corners);
  s->ScanRect = toScanRect(frame);
  s->TRIMRECT =
      toScanRect(setLotationRectP96(c->getInputRect_Pixel96(), c->getVisiblePreviewSize_Pixel96(), c->getRotation()));
  // If the test fails, Scale keeps the magnification that fillCropEntry stored.
  if (c->getOutputSize() != 0 && c->getInputWidth_Pixel96() != 0)
    s->Scale = c->getOutputWidth_Pixel96() / c->getInputWidth_Pixel96() * 100.0;
  return false;
}

// Turns a crop inside a view of size v, where v is the size as shown turned. With v 300 x 400 and
// rotation 3, the rectangle 10, 20, 30, 40 becomes x 400 - 60 = 340, y 300 - 40 = 260, width 40,
// height 30. An unknown rotation gives zeros.
SRectDouble Quirel_PreviewInfo::setLotationRectP96(SRectDouble r, SSizeDouble v, int rotation) {
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  switch (rotation) {
    case 0: return makeSRectDouble(x, v.height - (y + h), w, h);
    case 1: return makeSRectDouble(y, x, h, w);
    case 2: return makeSRectDouble(v.width - (x + w), y, w, h);
    case 3: return makeSRectDouble(v.height - (y + h), v.width - (x + w), h, w);
    default: return SRectDouble{};
  }
}

// Here s1 is the visible size, s2 the start point and t the whole preview size, all from the
// frame's geometry, and u is the origin of the film area. The crop is unmirrored and turned within
// s1, shifted by s2, flipped vertically within t, and finally shifted by u.
void Quirel_PreviewInfo::setFilmCropScanRect(SSizeDouble s1, SPointDouble s2, const Quirel_CropInfo* crop,
                                             CropSetting* s, int r, bool m, SSizeDouble t, SPointDouble u) const {
  if (!s) return;
  SRectDouble in{};
  if (crop) in = crop->getInputRect_Pixel96();
  const double x = in.origin.x, y = in.origin.y, w = in.size.width, h = in.size.height;
  const double xm = m ? s1.width - (x + w) : x;
  double bx = x, by = y, w2 = w, h2 = h, flip = t.width, cisWidth = t.height;
  // Besides the turn, each case picks which side of t is the upright height, used for the flip,
  // and which is the upright width. A quarter turn exchanges them.
  switch (r) {
    case 0: bx = xm; by = y; flip = t.height; cisWidth = t.width; break;
    case 1: bx = y; by = s1.width - (xm + w); w2 = h; h2 = w; flip = t.width; cisWidth = t.height; break;
    case 2: bx = s1.width - (xm + w); by = s1.height - (y + h); flip = t.height; cisWidth = t.width; break;
    case 3: bx = s1.height - (y + h); by = xm; w2 = h; h2 = w; flip = t.width; cisWidth = t.height; break;
    default: break;
  }
  const double x2 = bx + s2.x;
  // Changes from a bottom to a top origin: with flip 500, by 50, start 20 and height 100 the
  // result is 500 - 170 = 330. The crop's turned input height is used here, not its output height.
  const double y2 = flip - (by + s2.y + h2);
  // With mCIS set, x is measured from the other side: width 300, x2 40 and w2 100 give 160. AGRect
  // below keeps the unreversed x2, so the two rectangles can differ in x.
  s->ScanRect.x = (mCIS ? cisWidth - (x2 + w2) : x2) + u.x;
  s->ScanRect.y = y2 + u.y;
  s->AGRect.x = x2 + u.x;
  s->AGRect.y = y2 + u.y;
  const SSizeDouble out = crop ? crop->getOutputSize_Pixel96() : SSizeDouble{};
  // The output size is turned like the input, so the scale below divides matching sides. After a
  // quarter turn, ow is the output height and w2 the input height.
  const bool upright = r == 0 || r == 2;
  const double ow = upright ? out.width : out.height;
  const double oh = upright ? out.height : out.width;
  s->ScanRect.width = s->AGRect.width = ow;
  s->ScanRect.height = s->AGRect.height = oh;
  if (crop && crop->getOutputSize() != 0 && w2 != 0)
    s->Scale = ow / w2 * 100.0;
  else
    s->Scale = crop ? crop->getMagnification() : 0;
}

// Returns false only when allocation fails. A null crop is accepted and leaves an all-zero entry,
// so callers must check the crop again before they use it.
bool Quirel_PreviewInfo::fillCropEntry(ScanInfo* info, int slot, Quirel_CropInfo* c, bool preview, int index,
                                       int colorIndex, bool ext, const Quirel_UIScannerInfo* scanner) {
  auto* s = static_cast<CropSetting*>(std::calloc(1, sizeof(CropSetting)));
  if (!s) return false;
  // Stored before anything else happens, so that dropCrops can find and free the entry if a later
  // crop fails.
  info->CropItem[slot] = s;
  if (!c) return true;
  const int cs = info->Setting.ColorSetting;
  const bool v310 = scanner && scanner->isVer310();
  const bool v1400 = scanner && scanner->isVer1400Later();
  const bool v1500 = scanner && scanner->isVer1500Later();
  bool adjusted;
  if (ext) {
    adjusted = setImageSettingInCropSettingExt(s, c, preview, colorIndex, cs, index, v310, v1400, v1500);
  } else {
    adjusted = setImageSettingInCropSettingStd(s, c, preview, index, cs, v310, v1400, v1500);
    setImageSettingInCropSettingStdAutoFine(s, c, preview, index, cs, scanner && scanner->isVer1700Later());
  }
  if (adjusted) setImageAdjust(slot, c->getColorAdjust());
  s->Threshold = c->getThreshold();
  s->Resolution = c->getResolution();
  s->Rotation = c->getRotation();
  s->Mirror = c->getMirror() ? 1 : 0;
  // A starting value: the placement code that runs afterwards may replace it with the ratio of
  // output to input size.
  s->Scale = c->getMagnification();
  s->FREESIZE = c->getOutputSize() == 0 ? 1 : 0;
  s->SetDataRetain = 0;
  s->UseDataRetain = 0;
  s->RangeMode = 1;
  // In the extended case an AutoTone of 5 is not passed on as such: it becomes 1, and the crop's
  // retain number goes into UseDataRetain. This must follow the image settings call above and the
  // zeroing of UseDataRetain.
  if (ext && s->AutoTone == 5) {
    s->AutoTone = 1;
    s->UseDataRetain = c->getRetainNumber();
  }
  return true;
}

// Returns false for a null argument, too many crops or a failed allocation. The template path
// returns early; otherwise the gamma entries are checked first, and each crop is then filled,
// placed and converted in that order.
bool Quirel_PreviewInfo::scanSettingPlatenCropFromStd(ScanInfo* info, StandardModeLink* mode) {
  if (!info || !mode) return false;
  const Quirel_UIScannerInfo* scanner = mode->getScannerInfo();
  const Quirel_PreferenceInfo* p = mode->getPreferenceInfo();
  const SSizeDouble area = mode->getPaperSizeWH_Pixel96(0);
  mVer1700 = scanner && scanner->isVer1700Later();
  const int idx = mode->getImgSrcNumber();
  const bool thumbnail = mode->isThumbnailMode();
  const bool preview = mode->getHasPreview();
  const double gamma = p ? p->getMonitorGamma() : 0;
  const bool adf = idx >= 6 && idx <= 11;
  const CropList& crops = mode->getCropList();
  const ThumbnailList& thumbnails = mode->getThumbnailList();
  // In thumbnail mode the thumbnails are the crops that count: with none, the template crop
  // goes alone, whatever the crop list holds.
  const bool none = thumbnail ? thumbnails.empty() : crops.empty();

  if (none) {
    Quirel_CropInfo* c = mode->getTemplateCrop();
    if (!fillCropEntry(info, 1, c, preview, idx, idx, false, scanner)) return false;
    // Slot 0 plus the template in slot 1.
    info->crop_num = 2;
    CropSetting* s = info->CropItem[1];
    if (thumbnail) info->OnePass = 0;
    s->UserGamma = checkUserGammaDefault(c, gamma) != 0 ? 1 : 0;
    if (s->UserGamma) setUserGammaTableToSM(1, c, gamma);
    // The template is sent unmirrored, overriding the value fillCropEntry copied from the crop;
    // the placement below passes false for the mirror to match.
    s->Mirror = 0;
    if (info->Setting.ColorSetting == 0 && c) s->AUTOFINEPHOTO = c->getAutoPhotoCorrect();
    const SRectDouble in = c ? c->getInputRect_Pixel96() : SRectDouble{};
    const int rotation = c ? c->getRotation() : 0;
    if (adf)
      setScanRectPixelADF(&s->ScanRect, rotation, in.origin.x, in.origin.y, in.size.width, in.size.height);
    else
      setScanRectPixel2(&s->ScanRect, rotation, false, area.width, area.height, in.origin.x, in.origin.y,
                        in.size.width, in.size.height);
    // Has to follow both the placement, which works in platen resolution, and fillCropEntry, which
    // supplies the target resolution.
    convertScanRect(&s->ScanRect, mPlatenResolution, s->Resolution);
    return true;
  }

  const auto entries = scanGammaEntries(thumbnail, thumbnails, crops);
  if (!entries) return false;
  // One value is worked out for the whole request and written to each crop entry.
  const int userGamma = setUserGammaNumTableFirstCrop(*entries, gamma);

  auto place = [&](int slot, Quirel_CropInfo* c, std::size_t thumbIndex, const Quirel_ThumbnailInfo* t) {
    if (!fillCropEntry(info, slot, c, preview, idx, idx, false, scanner)) return false;
    CropSetting* s = info->CropItem[slot];
    s->UserGamma = userGamma;
    if (!c) return true;
    // The automatic photo correction goes with every frame, as it goes with the template alone:
    // its box is usable only after a preview, which nearly always leaves a frame.
    if (info->Setting.ColorSetting == 0) s->AUTOFINEPHOTO = c->getAutoPhotoCorrect();
    if (!thumbnail) {
      setCropScanRect(c, s, c->getRotation(), c->getMirror(), area);
      s->CropShape.Format = 0;
    } else {
      // A false result means the rectangle came straight from the found frame, so the conversion
      // below must be skipped.
      if (!thumbnailFrameRect(info, s, c, t, thumbIndex, area)) return true;
    }
    convertScanRect(&s->ScanRect, mPlatenResolution, s->Resolution);
    return true;
  };

  return placeRequestCrops(info, thumbnail, thumbnails, crops, place);
}

// Differs from the platen version in having no template: an empty list succeeds with no slot
// filled and crop_num unchanged. Too many crops or a failed allocation gives false.
bool Quirel_PreviewInfo::scanSettingFilmCropFromStd(ScanInfo* info, StandardModeLink* mode) {
  if (!info || !mode) return false;
  const Quirel_UIScannerInfo* scanner = mode->getScannerInfo();
  const Quirel_PreferenceInfo* p = mode->getPreferenceInfo();
  const SPointDouble origin = mode->getPaperSizePoint_Pixel96(21);
  const int idx = mode->getImgSrcNumber();
  const bool thumbnail = mode->isThumbnailMode();
  const double gamma = p ? p->getMonitorGamma() : 0;
  const CropList& crops = mode->getCropList();
  const ThumbnailList& thumbnails = mode->getThumbnailList();
  const auto entries = scanGammaEntries(thumbnail, thumbnails, crops);
  if (!entries) return false;
  if (thumbnail ? thumbnails.empty() : crops.empty()) return true;
  const int userGamma = setUserGammaNumTableFirstCrop(*entries, gamma);
  // Thumbnail mode counts as having a preview, whatever the mode object reports.
  const bool preview = thumbnail || mode->getHasPreview();

  // The list index is not needed here, because film frames are placed through their crop geometry
  // and not through thumbnailRect.
  auto place = [&](int slot, Quirel_CropInfo* c, std::size_t, const Quirel_ThumbnailInfo* t) {
    if (!fillCropEntry(info, slot, c, preview, idx, idx, false, scanner)) return false;
    CropSetting* s = info->CropItem[slot];
    s->UserGamma = userGamma;
    if (!c) return true;
    const Quirel_CropInfo* geometry = filmGeometryOf(c, t);
    if (info->Setting.ColorSetting == 0) {
      s->AUTOFINEDOCUMENT = c->getAutoDocCorrect();
      s->AUTOFINEPHOTO = c->getAutoPhotoCorrect();
    }
    // Sizes and start point come from the frame's geometry, but the rectangle comes from the crop
    // itself. Rotation and mirror are read from the entry, so fillCropEntry must have run before.
    setFilmCropScanRect(geometry->getVisiblePreviewSize_Pixel96(), geometry->getPreviewStartPoint_Pixel96(), c, s,
                        s->Rotation, s->Mirror != 0, geometry->getPreviewSize_Pixel96(), origin);
    s->CropShape.Format = 0;
    // Only ScanRect moves to the scan resolution; AGRect keeps the values computed before the
    // conversion.
    convertScanRect(&s->ScanRect, mPlatenResolution, s->Resolution);
    return true;
  };
  return placeRequestCrops(info, thumbnail, thumbnails, crops, place);
}
