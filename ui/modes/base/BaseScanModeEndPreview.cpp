// The end of a preview: frames fitted to the automatic crop, thumbnails of the documents found,
// film frames from the scanner's corners or the defaults, the redrawn preview, and the posts
// that ask the preview model to recompute the corrected preview.

#include <algorithm>
#include <array>

#include "kit/Image.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/MainWindow.h"
#include "ui/model/CropInfo.h"
#include "ui/model/OutputSize.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"
#include "ui/windows/ProcessImageDialog.h"

namespace {

// The four corners of one entry of a corner list: top left, top right, bottom right, bottom left.
std::array<SPointDouble, 4> endCorners(const fnd::Value& entry) {
  // The array starts zeroed, so an entry with fewer than four points leaves the rest at (0, 0),
  // and points past the fourth are ignored.
  std::array<SPointDouble, 4> corners{};
  const fnd::Array& points = entry.toDictionary().array("points");
  for (std::size_t i = 0; i < corners.size() && i < points.size(); ++i)
    corners[i] = {points[i].toDictionary().real("X"), points[i].toDictionary().real("Y")};
  return corners;
}

// The frame rectangle of a corner entry, y flipped to point up in a preview `height` pixels high.
SRectDouble endFrameRect(const fnd::Value& entry, double height) {
  std::array<SPointDouble, 4> c = endCorners(entry);
  // The corners name the last pixel inside the frame, so the right and bottom ones move out by one
  // to make the size a full count. With corners (10, 20), (109, 20), (109, 69), (10, 69) and
  // height 200, the bottom becomes y = 70; after the flip the rectangle starts at (10, 130) and
  // measures 100 x 50.
  c[1].x += 1;
  c[2].x += 1;
  c[2].y += 1;
  c[3].y += 1;
  for (SPointDouble& p : c) p.y = height - p.y;
  // Origin from the bottom left corner, width from the top edge and height from the left edge. The
  // flip has to come first, or the height would be negative.
  return {{c[3].x, c[3].y}, {c[1].x - c[0].x, c[0].y - c[3].y}};
}

// Carries a rectangle from one area to another, each axis by its own ratio, so a change of
// proportions stretches it.
SRectDouble endScaled(const SRectDouble& r, const SSizeDouble& from, double toWidth, double toHeight) {
  return {{calcRatio(from.width, r.origin.x, toWidth), calcRatio(from.height, r.origin.y, toHeight)},
          {calcRatio(from.width, r.size.width, toWidth), calcRatio(from.height, r.size.height, toHeight)}};
}

fnd::Rect endToRect(const SRectDouble& r) { return fnd::Rect(r.origin.x, r.origin.y, r.size.width, r.size.height); }

}  // namespace

// Records the preview, then fits frames or thumbnails to it, and last brings the automatic tone up
// to date. The flags at the top are set even when one of the early returns follows.
void Quirel_BaseScanMode::endPreview_previewInfo(Quirel_PreviewInfo* preview, const SRectDouble& autoCropRect,
                                                 const fnd::Array* mcPoints) {
  mHasPreview = true;
  mHasNonThumPreview = true;
  const bool platenThumbnail = mScannerInfo && mScannerInfo->platenThumbnail();
  if (!platenThumbnail) mEnableThumbnailBtn = true;
  if (mUIMode == 1 && mZoomScan) return;
  // Has to be set before any fitting, because setAutoCropRect and the film functions measure
  // against mPreviewDataSize. With a null preview the size of the previous one stays in use.
  if (preview) mPreviewDataSize = {static_cast<double>(preview->getPreviewWidth()),
                                   static_cast<double>(preview->getPreviewHeight())};
  if (!mCreateFilmCrop) return;
  bool fitFocus = false;
  if (mScanMode != 0) {
    mEnableThumbnailBtn = true;
    endPlatenThumbnailPreview_autoCropRect(autoCropRect, mcPoints);
    // The temporary output size must be handed to the crops here, before it is put back to 0
    // further down.
    if (!mChangeThumbnailSize && mTemplateCrop)
      for (const auto& crop : mCropList) crop->setOutputSize(mTemplateCrop->getTempOutputSize());
  } else {
    if (platenThumbnail) mEnableThumbnailBtn = getProgressStatus() != -1;
    // This path fits the frame whatever the crop-after-preview preference says; the other one
    // follows it, and missing preferences count as 0, as they do in endPlatenPreview_autoCropRect.
    if (mScannerInfo && mScannerInfo->isVer1700Later() && mChangeThumbnailMode) {
      endPlatenPreviewAndCreateCrop_autoCropRect(autoCropRect);
      fitFocus = true;
    } else {
      endPlatenPreview_autoCropRect(autoCropRect);
      fitFocus = !mPreferenceInfo || mPreferenceInfo->getCropAfterPrev() == 0;
    }
  }
  if (fitFocus) {
    if (mUIMode == 1 && mTemplateCrop && !isAlwaysAutoTone(mTemplateCrop->getColorMode())) mOriginalScan = true;
    if (Quirel_CropInfo* focus = getFocusCrop()) {
      // An output size other than 0 is a fixed one and the frame is fitted to it; 0 lets the
      // output follow the frame. When no size object is found for a fixed size, the frame stays as
      // setAutoCropRect left it, but is still shown.
      if (focus->getOutputSize() != 0) {
        if (const auto size = getOutputSizeObject(focus->getOutputSize()))
          updateCropForFixedAutoCrop(*size, *focus, false);
      } else {
        updateCropForFlexibleAutoCrop(*focus);
      }
      focus->setHidden(false);
    }
  }
  // Cleared only now, since both the loop over the crops above and setAutoCropRect read it for
  // this preview.
  if (mTemplateCrop) mTemplateCrop->setTempOutputSize(0);
  const bool keepTone =
      mUIMode == 1 && mScannerInfo && mScannerInfo->isVer1700Later() && mChangeFavoriteSetting;
  if (mTemplateCrop) updateAutoToneByPreviewUpdate(*mTemplateCrop, keepTone);
  for (const auto& crop : mCropList) updateAutoToneByPreviewUpdate(*crop, keepTone);
}

// Preference 0 fits the frame to the area found, 1 only shows the existing frames where they are,
// and other values change nothing.
void Quirel_BaseScanMode::endPlatenPreview_autoCropRect(const SRectDouble& rect) {
  const int cropAfterPreview = mPreferenceInfo ? mPreferenceInfo->getCropAfterPrev() : 0;
  if (cropAfterPreview == 0) {
    setAutoCropRect(mPreviewDataSize, rect);
  } else if (cropAfterPreview == 1) {
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) (*it)->setHidden(false);
  }
}

void Quirel_BaseScanMode::endPlatenPreviewAndCreateCrop_autoCropRect(const SRectDouble& rect) {
  setAutoCropRect(mPreviewDataSize, rect);
}

// Places the focus crop on the area found: converts it to preview pixels, turns and scales it to
// the visible preview, pushes it inside, then settles the output size and redraws the frame. It
// makes a crop if none has the focus.
void Quirel_BaseScanMode::setAutoCropRect(const SSizeDouble& dataSize, const SRectDouble& found) {
  SRectDouble r = found;
  // The area comes in at the automatic crop's resolution while dataSize is in preview pixels, so
  // the two have to be brought together before any ratio is taken. Without scanner info the area
  // is used as it is.
  if (mScannerInfo) {
    const double preview = mScannerInfo->platenPreviewResolution();
    const double autoCrop = mScannerInfo->platenAutoCropResolution();
    r = {{convertResolution(r.origin.x, autoCrop, preview), convertResolution(r.origin.y, autoCrop, preview)},
         {convertResolution(r.size.width, autoCrop, preview), convertResolution(r.size.height, autoCrop, preview)}};
  }
  Quirel_CropInfo* crop = getFocusCrop();
  if (!crop) {
    crop = createCropWithView(fnd::Rect());
    if (mTemplateCrop) {
      copyCrop(*mTemplateCrop, *crop, false);
      // Must follow copyCrop, so that the copy from the template does not overwrite the size set
      // here.
      if (mScannerInfo && mScannerInfo->isVer1500Later()) crop->setOutputSize(mTemplateCrop->getTempOutputSize());
    }
    crop->setSelect(true);
    setFocus(crop);
    crop->setLineStyle(1);
  }
  const SSizeDouble visible = crop->getVisiblePreviewSize_Pixel96();
  const double W = visible.width, H = visible.height, w = dataSize.width, h = dataSize.height;
  const double x = r.origin.x, y = r.origin.y, width = r.size.width, height = r.size.height;
  double nx = 0, ny = 0, nw = 0, nh = 0;
  // The area counts y downwards and the crop upwards, so the unrotated case flips y; the others
  // combine that flip with the turn. Take data of 200 x 300, an area at (20, 30) of 100 x 60 and a
  // visible preview of the same scale. Unrotated it lands at (20, 210), and for rotation 2 at (80,
  // 30). For 1 and 3 the visible size is 300 x 200 and the area 60 x 100, at (30, 20) and (210,
  // 80).
  switch (crop->getRotation()) {
    case 1:
    case 3:
      // On a quarter turn the visible width runs along the height of the data. That is why w is
      // paired with H and h with W here.
      nx = crop->getRotation() == 1 ? calcRatio(w, y, H) : calcRatio(w, h - (y + height), H);
      ny = crop->getRotation() == 1 ? calcRatio(h, x, W) : calcRatio(h, w - (x + width), W);
      nw = calcRatio(w, height, H);
      nh = calcRatio(h, width, W);
      break;
    case 2:
      nx = calcRatio(w, w - (x + width), W);
      ny = calcRatio(h, y, H);
      nw = calcRatio(w, width, W);
      nh = calcRatio(h, height, H);
      break;
    default:
      nx = calcRatio(w, x, W);
      ny = calcRatio(h, h - (y + height), H);
      nw = calcRatio(w, width, W);
      nh = calcRatio(h, height, H);
      break;
  }
  // An area reaching past the far edge is moved back and keeps its size if it fits. With W = 300,
  // a start of 250 and a width of 80 become 220 and 80; a width of 320 is cut to 300 and starts at
  // 0. The height is treated alike.
  if (nx + nw > W) {
    nw = std::min(nw, W);
    nx = W - nw;
  }
  if (ny + nh > H) {
    nh = std::min(nh, H);
    ny = H - nh;
  }
  crop->setInputRect_Pixel96({{nx, ny}, {nw, nh}});
  // With a fixed output size the magnification follows from the area: an output 400 wide from an
  // input 150 wide gives 266, the fraction cut off, and a width of 0 gives 0 instead of a division
  // by zero. With a free size it is the other way round: the magnification stays and the output
  // size follows.
  if (crop->getOutputSize() != 0) {
    crop->setMagnification(nw != 0 ? static_cast<int>(crop->getOutputWidth_Pixel96() * 100 / nw) : 0);
  } else {
    const int m = crop->getMagnification();
    crop->setOutputSize_Pixel96({maltipleUnit(m, nw), maltipleUnit(m, nh)});
    crop->setRatio(nw, nh);
  }
  // Comes last, as the frame is worked out from the crop values set above.
  updateCropRectFromCrop(*crop, false);
}

void Quirel_BaseScanMode::endPlatenThumbnailPreview_autoCropRect(const SRectDouble& rect, const fnd::Array* mcPoints) {
  // The thumbnail i of a new preview: reused when the sizes change and it exists, else new.
  // A reuse asked for past the list makes the missing thumbnail rather than reading past it.
  auto thumbnailAt = [this](int i) -> Quirel_ThumbnailInfo* {
    if (mChangeThumbnailSize && i < static_cast<int>(mThumbnailList.size())) {
      Quirel_ThumbnailInfo* t = mThumbnailList[i].get();
      // A reused thumbnail first gives up the frame of the earlier preview, so it starts without
      // one just as a new one does.
      if (const auto& crop = t->getCropInfo(); crop && crop->hasCropView()) {
        t->removeThumbnailCrop();
        crop->removeCropView();
      }
      return t;
    }
    return createEmptyThumbnailWithIndex(i);
  };
  if (mcPoints && !mcPoints->empty()) {
    // One thumbnail for each document found, up to kMaxThumbnails; entries past that are dropped.
    // The corners are passed on as they came, without the flip and the extra pixel that
    // endFrameRect applies.
    mThumbnailCount = std::min(static_cast<int>(mcPoints->size()), kMaxThumbnails);
    for (int i = 0; i < mThumbnailCount; ++i) {
      const std::array<SPointDouble, 4> corners = endCorners((*mcPoints)[i]);
      Quirel_ThumbnailInfo* t = thumbnailAt(i);
      t->setMultiCropPoints(corners.data());
      t->setHidden(false);
    }
    return;
  }
  mThumbnailCount = 1;
  const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  // With no documents listed, the whole area becomes a single thumbnail. An area at (10, 20) of
  // 100 x 50 gives (10, 70), (110, 70), (110, 20), (10, 20), going round in the same order as the
  // corner lists.
  const SPointDouble corners[4] = {{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
  Quirel_ThumbnailInfo* t = thumbnailAt(0);
  t->setMultiCropPoints(corners);
  t->setHidden(false);
}

namespace {

// The crop to copy settings from: the focus crop if there is one, else the template. The result
// can be null and is not owned, so callers test it.
const Quirel_CropInfo* endCopySource(const Quirel_CropInfo* focus, const std::shared_ptr<Quirel_CropInfo>& templ) {
  return focus ? focus : templ.get();
}

}  // namespace

// Null means nothing to do, while an empty list means that no frames were found and gets one
// default frame.
void Quirel_BaseScanMode::endFilmPlatenPreview_capsPointArray(const fnd::Array* corners) {
  if (!corners) return;
  if (corners->empty()) {
    createDefaultFilmCrop(1);
    return;
  }
  const fnd::Size v = mPreview ? mPreview->getImageViewRect().size : fnd::Size();
  // Runs from the last entry to the first, and the test before the decrement keeps the unsigned
  // counter from wrapping: three entries give 2, 1, 0. The first entry is made last and takes the
  // focus, so the others copy from the crop that had it before, or from the template.
  for (std::size_t k = corners->size(); k-- > 0;) {
    const SRectDouble r = endFrameRect((*corners)[k], mPreviewDataSize.height);
    Quirel_CropInfo* crop = createCropWithView(endToRect(endScaled(r, mPreviewDataSize, v.width, v.height)));
    // The source is looked up after the new crop was made, so it could be that very crop; the
    // comparison avoids copying it onto itself.
    if (const Quirel_CropInfo* source = endCopySource(getFocusCrop(), mTemplateCrop); source && source != crop)
      copyCrop(*source, *crop, false);
    crop->setSelect(true);
    crop->setLineStyle(1);
    if (k == 0) setFocus(crop);
    updateCropFromCropRect(*crop);
    // The crop values were just derived from the frame on screen. Newer models replace them with
    // values taken straight from the scanner's corners, so they do not depend on the size of the
    // view, and then lay the frame out again from them.
    if (mScannerInfo && mScannerInfo->isVer1600Later()) {
      const SRectDouble film = endScaled(r, mPreviewDataSize, mFilmPlatenRect_Pixel96.size.width,
                                         mFilmPlatenRect_Pixel96.size.height);
      crop->setInputRect_Pixel96(film);
      const int m = crop->getMagnification();
      crop->setOutputSize_Pixel96({maltipleUnit(m, film.size.width), maltipleUnit(m, film.size.height)});
      updateCropRectFromCrop(*crop, true);
    }
  }
}

// Uses the scanner's corners only if they may stand for the film size chosen by the user: when
// mUseCapsFilmSize says so or both sizes are equal. Otherwise one default frame is made. A null
// list is turned away first, so it does not end in the defaults.
void Quirel_BaseScanMode::endFilmPlatenPreview_capsPointArray(const fnd::Array* corners, int capsFilmSize,
                                                               int userFilmSize) {
  if (!corners) return;
  if (!corners->empty() && (mUseCapsFilmSize || capsFilmSize == userFilmSize))
    endFilmPlatenPreview_capsPointArray(corners);
  else
    createDefaultFilmCrop(1);
}

// Makes one thumbnail per frame, up to kMaxThumbnails, scaled from preview pixels to the film
// area. Unlike the platen version, an empty list gives a count of 0 and no default frame.
void Quirel_BaseScanMode::endFilmThumbnailPreview_capsPointArray(const fnd::Array* corners) {
  if (!corners) return;
  mThumbnailCount = std::min(static_cast<int>(corners->size()), kMaxThumbnails);
  for (int i = 0; i < mThumbnailCount; ++i) {
    const SRectDouble r = endScaled(endFrameRect((*corners)[i], mPreviewDataSize.height), mPreviewDataSize,
                                    mFilmPlatenRect_Pixel96.size.width, mFilmPlatenRect_Pixel96.size.height);
    createThumbnailWithIndex(i, std::nullopt, r, true);
  }
}

// Makes the first `count` default frames for the template's paper size; -1 makes all of them.
// Nothing happens when there are none for that size.
void Quirel_BaseScanMode::createDefaultFilmCrop(int count) {
  const fnd::Size v = mPreview ? mPreview->getImageViewRect().size : fnd::Size();
  SSizeDouble film = mFilmPlatenRect_Pixel96.size;
  const int templateRotation = mTemplateCrop ? mTemplateCrop->getRotation() : 0;
  // On a quarter turn the sides of the film area change places, and the scaling to the view below
  // has to measure against the turned area.
  if (templateRotation == 1 || templateRotation == 3) std::swap(film.width, film.height);
  const fnd::Array* rects = getDefaultFilmSizeRects(mTemplateCrop ? mTemplateCrop->getPaperSize() : 0);
  if (!rects || rects->empty()) return;
  // Numbers count from 1 and run downwards so that frame 1 comes last and takes the focus. With
  // four rectangles and a count of 2, numbers 4 and 3 are skipped, then 2 and 1 are made.
  for (int number = static_cast<int>(rects->size()); number >= 1; --number) {
    if (count != -1 && count < number) continue;
    const SRectDouble r = dictionaryToRect(&(*rects)[number - 1].toDictionary());
    Quirel_CropInfo* crop = createCropWithView(endToRect(endScaled(r, film, v.width, v.height)));
    if (const Quirel_CropInfo* source = endCopySource(getFocusCrop(), mTemplateCrop); source && source != crop)
      copyCrop(*source, *crop, false);
    crop->setSelect(true);
    crop->setLineStyle(1);
    if (number == 1) setFocus(crop);
    // The input takes the default rectangle itself, not the one scaled for the view, so the size
    // of the window does not affect what is scanned.
    crop->setInputRect_Pixel96(r);
    const int m = crop->getMagnification();
    crop->setOutputSize_Pixel96({maltipleUnit(m, r.size.width), maltipleUnit(m, r.size.height)});
    setConvertedRect(*crop);
    updateCropRectFromCrop(*crop, true);
  }
}

// Sets rotation and mirroring first, even when the bitmap turns out to be unusable; in that case
// the picture already shown stays.
void Quirel_BaseScanMode::reDrawPreview(const PreviewBitmap& bitmap) {
  if (!mPreview) return;
  const double angle = getSRotationRate(mRotation);
  mPreview->setTransform(makeTransform(angle, mMirror, mPreview->getImageViewRect().size), static_cast<int>(angle));
  // Three bytes per pixel: 640 x 480 needs 921600. Negative sizes become 0 before the cast, which
  // would otherwise turn them into huge values, and multiplying as size_t keeps a large picture
  // from overflowing int.
  const std::size_t need = static_cast<std::size_t>(std::max(bitmap.width, 0)) *
                           static_cast<std::size_t>(std::max(bitmap.height, 0)) * 3;
  if (bitmap.width > 0 && bitmap.height > 0 && bitmap.bytes && bitmap.bytes->size() >= need) {
    // The picture it replaces (or the one the preview's start let go) lends its pixels when
    // nothing else kept it.
    kit::Image replaced;
    if (const std::optional<kit::Image>& shown = mPreview->getImageView()->getPreviewImage())
      replaced = *shown;
    else if (mClearedPicture)
      replaced = *mClearedPicture;
    // Both other holders let go of the old picture before the new one is made, since `replaced`
    // can lend its pixels only when it is the last to hold them.
    mClearedPicture.reset();
    mPreview->setImage(std::nullopt);
    mPreview->setImage(kit::Image::fromRGB(bitmap.bytes->data(), bitmap.width, bitmap.height, std::move(replaced)));
  }
  // Drawn with the next redraw, not at once: at the end of a preview the picture is set twice
  // (as it came, then with its crops corrected) and the enabling that follows draws the whole
  // window; drawing each picture at once drew the preview three times.
  mPreview->updateDisplay();
  if (kit::View* picture = mPreview->getImageView()) picture->setNeedsDisplay(true);
}

// ---- image-set posts ------------------------------------------------------------------------

namespace {

fnd::Value endCropListValue(const CropList& list) {
  fnd::Array array;
  for (const auto& crop : list) array.push_back(fnd::Value::object(crop));
  return fnd::Value(std::move(array));
}

fnd::Value endThumbnailListValue(const ThumbnailList& list) {
  fnd::Array array;
  for (const auto& t : list) array.push_back(fnd::Value::object(t));
  return fnd::Value(std::move(array));
}

}  // namespace

namespace end_detail {

// Posts to the preview model; with a count, a progress panel stands over the main window for
// the length of the post.
void postImageSet(fnd::NotificationCenter& center, const void* sender, const char* name, fnd::Dictionary info,
                  int panelCount, Quirel_CTRLS_MainWindow* window) {
  // Stays null without a count, and that is what the closing test at the end relies on.
  std::unique_ptr<Quirel_ProcessImageDialog> panel;
  if (panelCount > 0) {
    panel = std::make_unique<Quirel_ProcessImageDialog>(center);
    panel->setDivideCount(panelCount);
    panel->setParentWindow(window ? window->getWindow() : nullptr);
    panel->showProcessImageDialog();
  }
  // The panel is closed as soon as the post returns, so it covers only work that the handlers do
  // within the call.
  center.post(name, sender, fnd::makeShared(std::move(info)));
  if (panel) panel->closeProcessImageDialog();
}

}  // namespace end_detail

// Posts all crops, or the template when there are none. Nothing is sent in thumbnail mode or when
// doIt is false.
void Quirel_BaseScanMode::updateImageSetAllSelectByPreview(int mode, bool multiCrop, bool doIt, bool showPanel) {
  if (inThumbnailMode() || !doIt) return;
  fnd::Dictionary info{{"Mode", mode}, {"multiCropMode", multiCrop}};
  // Decides both the key and the name of the post, so the receiver of a name finds the entry that
  // belongs to it.
  const bool crops = !mCropList.empty();
  if (crops)
    info.set("CropList", endCropListValue(mCropList));
  else
    info.set("CropTemplate", fnd::Value::object(mTemplateCrop));
  const int count = static_cast<int>(mCropList.size());
  // The panel needs film mode, at least two crops and showPanel; a count of 0 tells postImageSet
  // to show none.
  const int panel = inFilmMode() && count >= 2 && showPanel ? count : 0;
  // Keys are ignored through every such post, panel or not: the handlers redraw the frames
  // either way, and a key in between would act on frames half updated.
  mIgnoreKey = true;
  end_detail::postImageSet(mCenter, selfIdentity(), crops ? "updateImageSetAllSelectedPost" : "updateImageSetTemplatePost",
                           std::move(info), panel, mMainWindow.get());
  mIgnoreKey = false;
}

void Quirel_BaseScanMode::RemakeDeleteCropPostByPreview(int mode) {
  if (inThumbnailMode() || !mHasPreview) return;
  end_detail::postImageSet(mCenter, selfIdentity(), "RemakeDeleteCropPost",
                           fnd::Dictionary{{"Mode", mode}, {"CropList", endCropListValue(mCropList)}}, 0, nullptr);
  // After the last crop is deleted, this second post finds the list empty and so goes out with the
  // template.
  if (mCropList.empty()) updateImageSetAllSelectByPreview(mode, false, true, true);
}

void Quirel_BaseScanMode::updateImageSetSelectByPreview(int mode) {
  if (inThumbnailMode() || !mHasPreview) return;
  fnd::Dictionary info{{"Mode", mode}};
  const bool crops = !mCropList.empty();
  if (crops)
    info.set("CropList", endCropListValue(mCropList));
  else
    info.set("CropTemplate", fnd::Value::object(mTemplateCrop));
  // The selected crops only decide about the panel and its count; the post itself carries the
  // whole list.
  const int selected = getSelectedCropCount();
  end_detail::postImageSet(mCenter, selfIdentity(), crops ? "UpdateImageSetSelectedPost" : "updateImageSetTemplatePost",
                           std::move(info), inFilmMode() && selected >= 2 ? selected : 0, mMainWindow.get());
}

// The counterpart for thumbnail mode. Scan mode 1 has post names of its own, and the names differ
// in their capitals from one function to the next, so they have to be kept exactly as the
// receivers spell them.
void Quirel_BaseScanMode::updateImageSetSelectByThumbnailPreview(int mode) {
  if (!inThumbnailMode() || !mHasPreview) return;
  const int selected = getSelectedCropCount();
  end_detail::postImageSet(
      mCenter, selfIdentity(),
      mScanMode == 1 ? "UpdateImageSetSelectedThumbnailPlatenPost" : "UpdateImageSetSelectedThumbnailPost",
      fnd::Dictionary{{"Mode", mode}, {"ThumbnailList", endThumbnailListValue(mThumbnailList)}},
      selected >= 2 ? selected : 0, mMainWindow.get());
}

void Quirel_BaseScanMode::updateImageSetAllSelectByThumbnailPreview(int mode, bool showPanel) {
  if (!inThumbnailMode() || !mHasPreview) return;
  const int count = static_cast<int>(mThumbnailList.size());
  end_detail::postImageSet(
      mCenter, selfIdentity(),
      mScanMode == 1 ? "updateImageSetAllSelectedThumbnailPlatenPost" : "updateImageSetAllSelectedThumbnailPost",
      fnd::Dictionary{{"Mode", mode}, {"ThumbnailList", endThumbnailListValue(mThumbnailList)}},
      count >= 2 && showPanel ? count : 0, mMainWindow.get());
}

// Needs no preview flag, unlike the posts for the selection: the caller decides through doIt. It
// also shows no panel.
void Quirel_BaseScanMode::updateFocusCropPostByPreview(int mode, bool doIt, int correction) {
  if (inThumbnailMode() || !doIt) return;
  end_detail::postImageSet(
      mCenter, selfIdentity(), "UpdateFocusCropPost",
      fnd::Dictionary{{"Mode", mode}, {"CropList", endCropListValue(mCropList)}, {"CropCor", correction}}, 0, nullptr);
}

void Quirel_BaseScanMode::updateFocusThumbnailPostByPreview(int mode, bool doIt) {
  if (!inThumbnailMode() || !doIt) return;
  end_detail::postImageSet(mCenter, selfIdentity(),
                           mScanMode == 1 ? "updateFocusThumbnailPlatenPost" : "updateFocusThumbnailPost",
                           fnd::Dictionary{{"Mode", mode}, {"ThumbnailList", endThumbnailListValue(mThumbnailList)}},
                           0, nullptr);
}

// Acts in scan mode 0 only, and sends the crops even when the list is empty, without turning to
// the template.
void Quirel_BaseScanMode::remakeMultiCropButtonByPreview() {
  if (mScanMode != 0) return;
  end_detail::postImageSet(
      mCenter, selfIdentity(), "remakeMultiCropButtonPost",
      fnd::Dictionary{{"Mode", 1}, {"CropList", endCropListValue(mCropList)}, {"multiCropMode", true}}, 0, nullptr);
}

void Quirel_BaseScanMode::remakeCropAutoCropButtonByPreview(int mode) {
  if (mScanMode != 0) return;
  end_detail::postImageSet(mCenter, selfIdentity(), "remakeCropAutoCropButtonPost",
                           fnd::Dictionary{{"Mode", mode}, {"CropList", endCropListValue(mCropList)}}, 0, nullptr);
}

// Answers only a notification whose "Module" is a string with this one name; a missing entry or
// another type is ignored. The name does not fix the target: the current mode decides whether
// thumbnails or crops are posted.
void Quirel_BaseScanMode::remakeCropFromCorrectionDlg(const fnd::Notification& n) {
  const fnd::Value* module = n.info() ? n.info()->find("Module") : nullptr;
  if (!module || !module->isString() || module->toString() != "updateImageSetSelectByPreview") return;
  if (inThumbnailMode())
    updateImageSetSelectByThumbnailPreview(1);
  else
    updateImageSetSelectByPreview(1);
}
