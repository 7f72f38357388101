// The pixel under the pointer for the final-review and histogram dialogs: the values before
// and after correction and the 21 by 21 loupe, over the preview and over the thumbnails.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/Application.h"
#include "kit/Image.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CropView.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/ThumbnailPreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace {

// The side is twice the reach plus one (2 * 10 + 1 = 21), so the pixel asked for has a middle
// cell, row 10 and column 10. Change both constants together or the loupe is no longer centred.
constexpr int kLoupeSide = 21;
constexpr int kLoupeReach = 10;

// Casting a double that does not fit an int is undefined behaviour, so the odd cases are settled
// first: NaN and infinities give 0, other large values stop at the int limits. The rest is cut
// toward zero, so 3.9 gives 3 and -0.5 gives 0.
int pixelTrunc(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// The cell of a view point in the unturned frame, before any clamping.
Quirel_ExtendMode::PixelIndex pixelUnclamped(SSizeDouble viewSize, SPointDouble point, int rotation, bool mirror,
                                             int dataWidth, int dataHeight) {
  // The point is taken back to the unturned frame first; everything below assumes the picture's
  // own orientation.
  const SPointDouble p = Quirel_BaseScanMode::calcNonConvertedPoint(point, viewSize, mirror, rotation);
  double w = viewSize.width, h = viewSize.height;
  // At rotation 1 or 3 the view lies on its side compared with the data, so its width and height
  // trade places before they are used as divisors.
  if (rotation == 1 || rotation == 3) std::swap(w, h);
  Quirel_ExtendMode::PixelIndex at;
  // The position is scaled from view units to data cells: x 50 in a view 200 wide over data 1000
  // wide gives column 250. A view without extent gives 0 instead of a division by zero.
  at.x = w == 0 ? 0 : pixelTrunc(p.x * dataWidth / w);
  // The vertical axis is flipped, because row 0 is at the view's top, where p.y equals h. At p.y 0
  // the result is dataHeight, one past the last row.
  at.y = h == 0 ? 0 : pixelTrunc((h - p.y) * dataHeight / h);
  // Only the lower bound is enforced here. Each caller sets its own upper bound: locatePixel stops
  // at the last pixel, getZoomImageDataInView at one past it.
  at.x = std::max(at.x, 0);
  at.y = std::max(at.y, 0);
  return at;
}

// The longest int, -2147483648, takes 11 characters and a terminator, so 16 bytes are enough.
std::string pixelText(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

// The crop's data size in whole pixels; 0 by 0 when it has no usable data.
bool cropDataSize(const Quirel_CropInfo& crop, int* cw, int* ch) {
  // Both sizes are written even when the answer is false, so callers must test the result before
  // using them.
  const SRectDouble r = crop.getcropCorRect();
  *cw = pixelTrunc(r.size.width);
  *ch = pixelTrunc(r.size.height);
  return *cw > 0 && *ch > 0 && crop.getcropBefData();
}

// The result is null when the crop has no view or when its view is not a kit::View. Callers have
// to test it.
const kit::View* cropKitView(const Quirel_CropInfo& crop) {
  return dynamic_cast<const kit::View*>(crop.getCropView());
}

}  // namespace

Quirel_ExtendMode::PixelIndex Quirel_ExtendMode::locatePixel(SSizeDouble viewSize, SPointDouble point, int rotation,
                                                             bool mirror, int dataWidth, int dataHeight) {
  PixelIndex at = pixelUnclamped(viewSize, point, rotation, mirror, dataWidth, dataHeight);
  // The inner min runs before the max, so data of width 0 gives index 0 and not -1. For non-empty
  // data the result is always a readable cell.
  at.x = std::max(0, std::min(at.x, dataWidth - 1));
  at.y = std::max(0, std::min(at.y, dataHeight - 1));
  return at;
}

// The result always holds 21 * 21 * 3 = 1323 bytes, with the pixel x, y in the middle. Cells
// beyond the picture's edge stay black, and so does the whole loupe when the buffer is shorter
// than width and height call for.
std::vector<std::uint8_t> Quirel_ExtendMode::getZoomImageDataInImage(const std::vector<std::uint8_t>& rgb, int width,
                                                                     int height, int x, int y) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kLoupeSide) * kLoupeSide * 3, 0);
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3) return out;
  for (int r = 0; r < kLoupeSide; ++r) {
    // Computed in long long so that subtracting the reach cannot overflow. With y 3, r 0 to 6 give
    // rows -7 to -1 and are skipped; r 7 copies row 0.
    const long long row = static_cast<long long>(y) - kLoupeReach + r;
    if (row < 0 || row >= height) continue;
    for (int c = 0; c < kLoupeSide; ++c) {
      const long long col = static_cast<long long>(x) - kLoupeReach + c;
      if (col < 0 || col >= width) continue;
      // Rows are taken as packed, three bytes a pixel with no padding at their ends.
      const std::size_t from = (static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col)) * 3;
      const std::size_t to = (static_cast<std::size_t>(r) * kLoupeSide + c) * 3;
      std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(from), 3, out.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return out;
}

std::vector<std::uint8_t> Quirel_ExtendMode::getZoomImageDataInView(const kit::View& view, fnd::Point point,
                                                                    bool mirror, int rotation, const kit::Image& image) {
  // The picture's own pixels, packed, whatever its stored rows look like: its pixel size bounds
  // every read.
  int w = 0, h = 0;
  const std::vector<std::uint8_t> rgb = image.copyRGB(&w, &h);
  // An empty result means that no picture could be read, which differs from a black loupe;
  // pixelValuesOfCrop then leaves the loupe out.
  if (rgb.empty()) return {};
  const fnd::Size vs = view.frame().size;
  PixelIndex at = pixelUnclamped({vs.width, vs.height}, {point.x, point.y}, rotation, mirror, w, h);
  // The bound is w and not w - 1. At index w the middle column lies just outside the picture and
  // stays black, while the ten columns to its left show the last ten pixels.
  at.x = std::min(at.x, w);
  at.y = std::min(at.y, h);
  return getZoomImageDataInImage(rgb, w, h, at.x, at.y);
}

// Averages the part of an n wide by m high rectangle that lies inside the data. Missing or empty
// data gives no value, but a rectangle wholly outside gives 0, 0, 0, because the count is raised
// to 1.
std::optional<std::array<int, 3>> Quirel_ExtendMode::averagePixels(const std::uint8_t* data, int cw, int ch, int x0,
                                                                   int y0, int n, int m) {
  if (!data || cw <= 0 || ch <= 0) return std::nullopt;
  long long sum[3] = {0, 0, 0};
  long long count = 0;
  for (int j = 0; j < m; ++j) {
    const long long row = static_cast<long long>(y0) + j;
    if (row < 0 || row >= ch) continue;
    for (int i = 0; i < n; ++i) {
      // With x0 -1 and n 3 the columns are -1, 0 and 1; the first is skipped and each row adds two
      // pixels to the count.
      const long long col = static_cast<long long>(x0) + i;
      if (col < 0 || col >= cw) continue;
      const std::uint8_t* px = data + (row * cw + col) * 3;
      for (int k = 0; k < 3; ++k) sum[k] += px[k];
      ++count;
    }
  }
  // Divided by the pixels actually read, so a rectangle past the data's edge is not darkened.
  count = std::max(count, 1LL);
  // Integer division drops the fraction: values 10 and 11 average to 10.
  return std::array<int, 3>{static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                            static_cast<int>(sum[2] / count)};
}

fnd::Point Quirel_ExtendMode::pointerInPreviewImageView() const {
  if (!mPreview) return {};
  const kit::Window* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  // The mouse location is in screen coordinates, so the window's origin is subtracted before the
  // conversion. Without a window the origin counts as 0, 0.
  const fnd::Point origin = window ? window->frame().origin : fnd::Point{};
  const fnd::Point screen = kit::Application::shared().mouseLocation();
  return mPreview->getImageView()->convertPointFromView({screen.x - origin.x, screen.y - origin.y}, nullptr);
}

// Two positions come in because two pictures are read. The view and point locate the cell in the
// crop's data for the numbers, while loupeView and loupePoint locate it in the displayed picture
// for the loupe.
std::optional<fnd::Dictionary> Quirel_ExtendMode::pixelValuesOfCrop(const Quirel_CropInfo& crop, const kit::View& view,
                                                                    fnd::Point point, int rotation, bool mirror,
                                                                    const kit::View& loupeView, fnd::Point loupePoint,
                                                                    const kit::Image* loupeImage) const {
  int cw = 0, ch = 0;
  if (!cropDataSize(crop, &cw, &ch)) return std::nullopt;
  const fnd::Size vs = view.frame().size;
  const PixelIndex at = locatePixel({vs.width, vs.height}, {point.x, point.y}, rotation, mirror, cw, ch);
  // The index is already held inside cw by ch, so the three bytes at the offset lie within a
  // packed buffer of that size. The widening to size_t comes before the multiplication to avoid
  // int overflow.
  const std::size_t offset = (static_cast<std::size_t>(at.y) * static_cast<std::size_t>(cw) + at.x) * 3;
  const std::uint8_t* before = crop.getcropBefData() + offset;
  // Without corrected data the After values repeat the uncorrected ones.
  const std::uint8_t* after = crop.getcropCorData() ? crop.getcropCorData() + offset : before;
  fnd::Dictionary d;
  d.set("RedValue", pixelText(before[0]));
  d.set("GreenValue", pixelText(before[1]));
  d.set("BlueValue", pixelText(before[2]));
  // Gray is the green channel, not a weighted mean: a pixel of 200, 120, 40 reports gray 120.
  d.set("GrayValue", pixelText(before[1]));
  d.set("AfterRedValue", pixelText(after[0]));
  d.set("AfterGreenValue", pixelText(after[1]));
  d.set("AfterBlueValue", pixelText(after[2]));
  d.set("AfterGrayValue", pixelText(after[1]));
  if (loupeImage && loupeImage->isValid()) {
    const std::vector<std::uint8_t> zoom = getZoomImageDataInView(loupeView, loupePoint, mirror, rotation, *loupeImage);
    // Handed on as the picture the zoom view draws, not as its raw bytes: its one reader, the
    // final review, would only make the same picture from them.
    if (!zoom.empty())
      d.set("ZoomViewData",
            fnd::Value::object(std::make_shared<kit::Image>(kit::Image::fromRGB(zoom.data(), kLoupeSide, kLoupeSide))));
  }
  return d;
}

// Null values are passed on too, so the dialogs are told when no pixel is under the pointer. The
// histogram is served in tool mode 3 only, unless histogramAlways is set, as the thumbnail path
// does.
void Quirel_ExtendMode::deliverPixelValues(const fnd::Dictionary* values, int rotation, bool mirror,
                                           bool histogramAlways) {
  if (finalIsVisible()) {
    // Rotation and mirror go in before the values, so the dialog has the matching orientation when
    // they arrive.
    mFinalReviewDialog->setRotation(rotation);
    mFinalReviewDialog->setMirror(mirror);
    mFinalReviewDialog->pixelValueSet(values);
  }
  if (histIsVisible() && (histogramAlways || mToolMode == 3)) mHistogramDialog->pixelValueSet(values);
}

void Quirel_ExtendMode::mouseMovedOnPreview(const fnd::Notification&) {
  const Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  // These early returns deliver nothing at all, not even null, so the dialogs are not called while
  // the window is closing, disabled, masked or under a modal dialog.
  if (window && (window->getCloseFlg() || !window->isEnabled())) return;
  if (mWindowMaskView || mModal) return;
  if (isThumbnailMode())
    mouseMovedOnThumbnail();
  else
    mouseMovedOnPlaten();
  setMouseCursor();
}

void Quirel_ExtendMode::mouseMovedOnPlaten() {
  std::optional<fnd::Dictionary> values;
  // Repeats the conditions under which deliverPixelValues has a receiver, so the crop search is
  // skipped when nobody would get the result. Keep the two in step.
  const bool wanted = finalIsVisible() || (histIsVisible() && mToolMode == 3);
  if (mHasPreview && mPreview && wanted && isEnteredInPreview()) {
    Quirel_PreviewView* imageView = mPreview->getImageView();
    const fnd::Point p = pointerInPreviewImageView();
    const Quirel_CropInfo* crop = nullptr;
    // A crop view's frame is compared with p directly, so p has to stay in the image view's
    // coordinates here.
    auto inItsView = [&p](const Quirel_CropInfo* c) {
      const kit::View* v = c ? cropKitView(*c) : nullptr;
      return v && v->frame().contains(p);
    };
    // In tool mode 3 a focused crop is the only candidate: with the pointer outside it there are
    // no values. The template is used only when nothing has the focus.
    if (mToolMode == 3) {
      if (Quirel_CropInfo* focus = getFocusCrop())
        crop = inItsView(focus) ? focus : nullptr;
      else
        crop = mTemplateCrop.get();
    } else if (mCropList.empty()) {
      crop = mTemplateCrop.get();
    } else {
      Quirel_CropInfo* found = getCropInPoint2(p);
      crop = inItsView(found) ? found : nullptr;
    }
    if (crop) {
      const kit::View* view = cropKitView(*crop);
      // A crop without a view of its own is measured over the whole image view.
      if (!view) view = imageView;
      const fnd::Point inView = view == imageView ? p : view->convertPointFromView(p, imageView);
      const std::optional<kit::Image>& picture = imageView->getPreviewImage();
      // The loupe gets the image view and the unconverted p, since it reads the displayed picture
      // and not the crop's data.
      values = pixelValuesOfCrop(*crop, *view, inView, mRotation, mMirror, *imageView, p,
                                 picture ? &*picture : nullptr);
    }
  }
  deliverPixelValues(values ? &*values : nullptr, mRotation, mMirror, false);
}

void Quirel_ExtendMode::mouseMovedOnThumbnail() {
  if (!histIsVisible() && !finalIsVisible()) return;
  std::optional<fnd::Dictionary> values;
  int rotation = 0;
  bool mirror = false;
  if (mHasPreview) {
    const kit::Window* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
    const fnd::Point origin = window ? window->frame().origin : fnd::Point{};
    const fnd::Point screen = kit::Application::shared().mouseLocation();
    // The window position is the same for all thumbnails, so it is worked out once and converted
    // into each preview's coordinates in the loop.
    const fnd::Point inWindow{screen.x - origin.x, screen.y - origin.y};
    for (const auto& thumbnail : mThumbnailList) {
      if (!thumbnail) continue;
      if (mZoomScan && !thumbnail->isZoom()) continue;
      if (mToolMode == 3 && !thumbnail->isFocus()) continue;
      // Each thumbnail carries its own orientation, unlike the platen, where mRotation and mMirror
      // hold for the whole picture.
      rotation = thumbnail->getRotation();
      mirror = thumbnail->getMirror();
      const auto* preview = dynamic_cast<const Quirel_ThumbnailPreviewView*>(thumbnail->getPreviewView());
      if (!preview) continue;
      const fnd::Point p = preview->convertPointFromView(inWindow, nullptr);
      if (!preview->visibleRect().contains(p)) continue;
      // The shared pointer keeps the chosen crop alive while its data is read.
      std::shared_ptr<Quirel_CropInfo> crop;
      const kit::View* view = preview;
      if (thumbnail->hasCrop() && thumbnail->getCropInfo()) {
        const kit::View* cv = cropKitView(*thumbnail->getCropInfo());
        // A crop drawn on the thumbnail wins when the pointer is inside it. Otherwise the
        // thumbnail's own crop is read, measured over the whole preview.
        if (cv && cv->frame().contains(p)) {
          crop = thumbnail->getCropInfo();
          view = cv;
        }
      }
      if (!crop) crop = thumbnail->getThumnailCrop();
      if (!crop) continue;
      const fnd::Point inView = view == preview ? p : view->convertPointFromView(p, preview);
      const std::optional<kit::Image>& picture = preview->getImage();
      values = pixelValuesOfCrop(*crop, *view, inView, rotation, mirror, *preview, p, picture ? &*picture : nullptr);
      break;
    }
  }
  deliverPixelValues(values ? &*values : nullptr, rotation, mirror, true);
}
