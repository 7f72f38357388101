// Conversions between crop rectangles as drawn (view units, origin bottom left, turned and
// mirrored) and rectangles in preview-image pixels or scan coordinates; the auto-crop rectangle
// and the multi-crop point list.
#include <cmath>

#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// Only the origin is clamped; the size stays as it was. A rectangle at x = -3 with width 100
// becomes x = 0 with width 100, so its right edge moves from 97 to 100.
void raiseOrigin(SRectDouble* r) {
  if (r->origin.x < 0) r->origin.x = 0;
  if (r->origin.y < 0) r->origin.y = 0;
}

fnd::Value geometryPoint(long long x, long long y) { return fnd::Dictionary{{"X", x}, {"Y", y}}; }

}  // namespace

// One zero dimension discards both: the pair is then replaced by mPreviewDataSize, so a width and
// height from different sources are never mixed. An unset zoom size does not fall back to mOWidth
// and mOHeight.
SSizeDouble Quirel_PreviewInfo::imageSize(bool zoom) const {
  const int w = zoom ? mZoomWidth : mOWidth;
  const int h = zoom ? mZoomHeight : mOHeight;
  if (w == 0 || h == 0) return mPreviewDataSize;
  return {static_cast<double>(w), static_cast<double>(h)};
}

// The mapping table; ratios in single precision when `single`. False (and zeros) for a rotation
// outside 0..3 or an empty view, which has no ratio.
bool Quirel_PreviewInfo::mapRect(SRectDouble* out, double W, double H, double vw, double vh, int rotation,
                                 bool mirror, double x, double y, double w, double h, bool single) {
  *out = zeroSRectDouble();
  // Written as !(vw > 0) so that a NaN view size is refused along with zero and negative ones. The
  // output has already been zeroed at this point.
  if (rotation < 0 || rotation > 3 || !(vw > 0) || !(vh > 0)) return false;
  auto ratio = [single](double a, double b) { return single ? static_cast<double>(static_cast<float>(a / b)) : a / b; };
  // rWh and rHw serve the quarter turns, where the view's height runs along the image's width.
  const double rWw = ratio(W, vw), rHh = ratio(H, vh), rWh = ratio(W, vh), rHw = ratio(H, vw);
  // xBar and yBar are the gaps between the rectangle's far edges and the view's far edges, that
  // is, its origin measured from the opposite side.
  const double xBar = vw - (x + w);
  const double yBar = vh - (y + h);
  // Mirroring only exchanges x and xBar. For rotation 1 with a 200 x 100 view of a 1000 x 2000
  // image, both ratios are 10, so x 10, y 20, w 30, h 40 becomes x 200, y 100, width 400, height
  // 300.
  switch (rotation) {
    case 0: *out = makeSRectDouble((mirror ? xBar : x) * rWw, yBar * rHh, w * rWw, h * rHh); break;
    case 1: *out = makeSRectDouble(y * rWh, (mirror ? xBar : x) * rHw, h * rWh, w * rHw); break;
    case 2: *out = makeSRectDouble((mirror ? x : xBar) * rWw, y * rHh, w * rWw, h * rHh); break;
    case 3: *out = makeSRectDouble(yBar * rWh, (mirror ? x : xBar) * rHw, h * rWh, w * rHw); break;
  }
  return true;
}

void Quirel_PreviewInfo::setOrgPixelLRect2(SRectDouble* out, bool zoom, double vw, double vh, int rotation,
                                           bool mirror, double x, double y, double w, double h, bool shrink) const {
  if (!out) return;
  const SSizeDouble size = imageSize(zoom);
  // A rotation outside 0..3 or an empty view gives zeros, never an unset or infinite rectangle.
  if (!mapRect(out, size.width, size.height, vw, vh, rotation, mirror, x, y, w, h, true)) return;
  // Either side under 32 pixels is enough to redo the whole mapping with double ratios, where
  // single-precision rounding weighs more. The second result is final and is not tested against 32
  // again.
  if (out->size.width < 32 || out->size.height < 32) {
    setOrgPixelLRectReCal(out, zoom, vw, vh, rotation, mirror, x, y, w, h, shrink);
    return;
  }
  raiseOrigin(out);
}

void Quirel_PreviewInfo::setOrgPixelLRectReCal(SRectDouble* out, bool zoom, double vw, double vh, int rotation,
                                               bool mirror, double x, double y, double w, double h,
                                               bool shrink) const {
  if (!out) return;
  const SSizeDouble size = imageSize(zoom);
  // A slightly smaller view makes the ratios slightly larger: for 1000 pixels over a view of 100
  // the ratio goes from 10 to about 10.005. It also brings xBar and yBar down by 0.05, which can
  // push an origin just below zero before it is raised.
  if (shrink) {
    vw -= 0.05;
    vh -= 0.05;
  }
  // The result can be ignored because a refused mapping, including a view that the shrink brought
  // to zero or below, leaves zeros that raiseOrigin does not change.
  mapRect(out, size.width, size.height, vw, vh, rotation, mirror, x, y, w, h, false);
  raiseOrigin(out);
}

// Works in two stages: the mirror and rotation are undone inside the visible part of the preview,
// then the upright rectangle is shifted by the start point and scaled against the whole preview.
// Without a crop all inputs stay zero, and the empty view makes the result zero.
void Quirel_PreviewInfo::setOrgPixelLRectThumbnail(SRectDouble* out, const Quirel_CropInfo* crop) const {
  if (!out) return;
  SSizeDouble preview{}, visible{};
  SRectDouble in{};
  SPointDouble start{};
  int rotation = 0;
  bool mirror = false;
  if (crop) {
    preview = crop->getPreviewSize_Pixel96();
    visible = crop->getVisiblePreviewSize_Pixel96();
    in = crop->getInputRect_Pixel96();
    start = crop->getPreviewStartPoint_Pixel96();
    rotation = crop->getRotation();
    mirror = crop->getMirror();
  }
  const double vw = visible.width, vh = visible.height;
  double x = in.origin.x, y = in.origin.y;
  const double w = in.size.width, h = in.size.height;
  // The mirror has to be undone first, while x still runs along the view's width; the cases below
  // then deal with rotation alone.
  if (mirror) x = vw - (x + w);
  SRectDouble r{};
  double P = preview.width, Q = preview.height;
  switch (rotation) {
    case 0: r = makeSRectDouble(x, y, w, h); break;
    case 1:
      // The result still has its origin at the bottom left. With a visible area of 200 x 100, the
      // rectangle 10, 20, 30, 40 becomes 20, 160, 40, 30 in an upright area of 100 x 200. The
      // later flip gives 200 - (160 + 30) = 10, the original x.
      r = makeSRectDouble(y, vw - (x + w), h, w);
      // The preview size is swapped with the rectangle, so that both describe the upright image
      // when the ratios are taken.
      std::swap(P, Q);
      break;
    case 2: r = makeSRectDouble(vw - (x + w), vh - (y + h), w, h); break;
    case 3:
      r = makeSRectDouble(vh - (y + h), x, h, w);
      std::swap(P, Q);
      break;
    default:
      *out = zeroSRectDouble();
      return;
  }
  // The start point is added after the turn, so it counts along the upright axes. Adding it before
  // the switch would shift quarter-turned crops along the wrong axis.
  r.origin.x += start.x;
  r.origin.y += start.y;
  // Rotation 0 and no mirror are passed because both are already undone; what remains is the
  // vertical flip and the scaling.
  setOrgPixelLRect2(out, false, P, Q, 0, false, r.origin.x, r.origin.y, r.size.width, r.size.height, true);
}

// Applies the same turns as the unmirrored cases of mapRect at a ratio of 1. A and B are the width
// and height of the view as it is shown turned, not of the upright area.
void Quirel_PreviewInfo::setOrgPixelLRect2ThumbAuto(SRectDouble* out, double A, double B, int rotation, double x,
                                                    double y, double w, double h) const {
  if (!out) return;
  switch (rotation) {
    case 0: *out = makeSRectDouble(x, B - (y + h), w, h); break;
    case 1: *out = makeSRectDouble(y, x, h, w); break;
    case 2: *out = makeSRectDouble(A - (x + w), y, w, h); break;
    case 3: *out = makeSRectDouble(B - (y + h), A - (x + w), h, w); break;
    default: *out = zeroSRectDouble(); return;
  }
  // The turn is done at platen resolution, the unit of A and B, and only the finished rectangle is
  // brought to preview resolution. Without scanner information or a positive platen resolution it
  // stays unscaled.
  if (mUIScannerInfo && mPlatenResolution > 0) {
    const double to = mUIScannerInfo->platenPreviewResolution();
    const double from = mPlatenResolution;
    out->origin.x = convertResolution(out->origin.x, from, to);
    out->origin.y = convertResolution(out->origin.y, from, to);
    out->size.width = convertResolution(out->size.width, from, to);
    out->size.height = convertResolution(out->size.height, from, to);
  }
  raiseOrigin(out);
}

// Here A and B are the upright area, unlike in setOrgPixelLRect2ThumbAuto: a quarter turn measures
// x against B and y against A. With an 800 x 1000 area, rotation 1 and a mirror, 100, 200, 300,
// 400 becomes x 200, y 1000 - 400 = 600, width 400, height 300. A rotation outside 1..3 is handled
// as 0, and negative origins are not raised.
void Quirel_PreviewInfo::setScanRectPixel2(ScanRect* out, int rotation, bool mirror, double A, double B, double x,
                                           double y, double w, double h) {
  if (!out) return;
  switch (rotation) {
    case 1: *out = mirror ? ScanRect{y, B - (x + w), h, w} : ScanRect{y, x, h, w}; break;
    case 2: *out = mirror ? ScanRect{x, y, w, h} : ScanRect{A - (x + w), y, w, h}; break;
    case 3: *out = mirror ? ScanRect{A - (y + h), x, h, w} : ScanRect{A - (y + h), B - (x + w), h, w}; break;
    default: *out = mirror ? ScanRect{A - (x + w), B - (y + h), w, h} : ScanRect{x, B - (y + h), w, h}; break;
  }
}

// Only the size follows a quarter turn; the position is passed through without a flip, so no area
// size is needed.
void Quirel_PreviewInfo::setScanRectPixelADF(ScanRect* out, int rotation, double x, double y, double w, double h) {
  if (!out) return;
  const bool swap = rotation == 1 || rotation == 3;
  *out = swap ? ScanRect{x, y, h, w} : ScanRect{x, y, w, h};
}

// Replaces the size and leaves x and y alone. A rotation outside 0..3 changes nothing, so the size
// already in the rectangle stands.
void Quirel_PreviewInfo::setScanSizePixel(ScanRect* out, int rotation, double w, double h) {
  if (!out) return;
  if (rotation == 1 || rotation == 3) {
    out->width = h;
    out->height = w;
  } else if (rotation == 0 || rotation == 2) {
    out->width = w;
    out->height = h;
  }
}

void Quirel_PreviewInfo::setCropScanRect(const Quirel_CropInfo* crop, CropSetting* setting, int rotation,
                                         bool mirror, SSizeDouble area) const {
  if (!crop || !setting) return;
  const SPointDouble at = crop->getInputPoint_Pixel96();
  cropScanRectAt(crop, setting, rotation, mirror, area, at.x, at.y);
}

void Quirel_PreviewInfo::cropScanRectAt(const Quirel_CropInfo* crop, CropSetting* setting, int rotation, bool mirror,
                                        SSizeDouble area, double x, double y) {
  const SSizeDouble in = crop->getInputSize_Pixel96();
  // The input size must be used for placing, since the flips depend on it; the next call then
  // overwrites width and height with the output size. With an area height of 1000, y 100, input
  // height 200 and output height 400, the result has y 700 and height 400.
  setScanRectPixel2(&setting->ScanRect, rotation, mirror, area.width, area.height, x, y, in.width, in.height);
  setScanSizePixel(&setting->ScanRect, rotation, crop->getOutputWidth_Pixel96(), crop->getOutputHeight_Pixel96());
  // A zero input width has no scale to give; the magnification stands in.
  if (crop->getOutputSize() != 0 && in.width > 0)
    setting->Scale = crop->getOutputWidth_Pixel96() / in.width * 100;
  else
    setting->Scale = crop->getMagnification();
}

// The crop's point is relative to a found frame, while cropScanRectAt expects a point in the whole
// view. Each case moves the point so that the later turn lands inside the frame.
void Quirel_PreviewInfo::setCropScanRectThumbAuto(const Quirel_CropInfo* crop, CropSetting* setting, int rotation,
                                                  bool mirror, SSizeDouble area, double fx, double fy, double fw,
                                                  double fh) const {
  if (!crop || !setting) return;
  const double A = area.width, B = area.height;
  const SRectDouble in = crop->getInputRect_Pixel96();
  const double x = in.origin.x, y = in.origin.y;
  SPointDouble moved{x, y};
  switch (rotation) {
    // Unmirrored, with B 1000, fy 100, fh 300 and a crop at y 50 with height 80, the moved y is
    // 650. The flip in cropScanRectAt gives 1000 - 730 = 270, which is the frame's top at 100 plus
    // the 170 left above the crop.
    case 0: moved = {x + fx, B - (fy + fh - y)}; break;
    case 1: moved = {x + fy, y + fx}; break;
    case 2: moved = {A - (fx + fw - x), y + fy}; break;
    case 3: moved = {B - (fy + fh - x), A - (fx + fw - y)}; break;
    default: break;
  }
  cropScanRectAt(crop, setting, rotation, mirror, area, moved.x, moved.y);
}

void Quirel_PreviewInfo::setAutoCropInitRect(const fnd::Dictionary* dictionary) {
  if (dictionary) {
    const fnd::Dictionary& min = dictionary->dictionary("min");
    const fnd::Dictionary& max = dictionary->dictionary("max");
    const double minX = static_cast<double>(min.integer("X")), minY = static_cast<double>(min.integer("Y"));
    const double maxX = static_cast<double>(max.integer("X")), maxY = static_cast<double>(max.integer("Y"));
    // Both bounds are inclusive, hence the + 1: a min of 10 and a max of 19 cover 10 pixels.
    prevInitAutoCrop = makeSRectDouble(minX, minY, maxX - minX + 1, maxY - minY + 1);
  } else {
    // With no detection result the whole preview is taken, then converted to auto-crop resolution.
    // The origin is zero and needs no conversion.
    prevInitAutoCrop = makeSRectDouble(0, 0, mOWidth, mOHeight);
    if (mUIScannerInfo) {
      const double from = mUIScannerInfo->platenPreviewResolution();
      const double to = mUIScannerInfo->platenAutoCropResolution();
      if (from != to && from > 0) {
        prevInitAutoCrop.size.width = convertResolution(prevInitAutoCrop.size.width, from, to);
        prevInitAutoCrop.size.height = convertResolution(prevInitAutoCrop.size.height, from, to);
      }
    }
  }
  // prevInitAutoCrop keeps the starting rectangle, while autoCrop begins as a copy of it.
  autoCrop = prevInitAutoCrop;
}

// The list is cleared before points is read, so points must not refer to multiCropPoints itself. A
// single entry is dropped in favour of a whole-image frame unless keepSingle is set.
void Quirel_PreviewInfo::setmultiCropPointArray(const fnd::Array& points, bool keepSingle, bool autoFlag,
                                                bool thumbnail) {
  // Reset ahead of the branches, so that the early return for an empty list also leaves the flag
  // off. When set, the flag makes thumbnailFrameRect place crops relative to the found frames.
  mThumbnailAuto = 0;
  multiCropPoints.clear();
  if (points.size() >= 2) {
    // Entry 0 is the whole found area; the frames follow it.
    multiCropPoints.assign(points.begin() + 1, points.end());
    if (autoFlag && thumbnail) mThumbnailAuto = 1;
  } else if (keepSingle) {
    // An empty list has no entry 0 to keep: nothing is stored.
    if (points.empty()) return;
    multiCropPoints.push_back(points[0]);
    // Unlike the branch for several entries, this one does not ask for autoFlag.
    if (thumbnail) mThumbnailAuto = 1;
  } else {
    const long long w = mOWidth, h = mOHeight;
    multiCropPoints.push_back(fnd::Dictionary{
        {"points", fnd::Array{geometryPoint(0, 0), geometryPoint(w, 0), geometryPoint(w, h), geometryPoint(0, h)}},
        {"min", geometryPoint(0, 0)},
        {"max", geometryPoint(w, h)}});
  }
}
