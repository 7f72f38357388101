// The frame-select dialog's thumbnails: one crop and one checked-or-not thumbnail per film
// frame the preview found, laid out in the base's 12-slot layout, zoomed by a double click.

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/Event.h"
#include "kit/Window.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/ThumbnailFrameView.h"
#include "ui/controls/ThumbnailPreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"
#include "ui/modes/uiless/UILessScanMode.h"

namespace {

// These three casts give null when the thumbnail holds no such view or one of another type, so
// each caller tests the result.
kit::View* uiLessFrameView(const Quirel_ThumbnailInfo& t) { return dynamic_cast<kit::View*>(t.getFrameView()); }

Quirel_ThumbnailPreviewView* uiLessPictureView(const Quirel_ThumbnailInfo& t) {
  return dynamic_cast<Quirel_ThumbnailPreviewView*>(t.getPreviewView());
}

kit::Button* uiLessCheckBox(const Quirel_ThumbnailInfo& t) { return dynamic_cast<kit::Button*>(t.getCheckBox()); }

// Scales a value of a whole of `full` to a whole of `size`; 0 without a whole.
double uiLessScaled(double value, double full, double size) { return full == 0 ? 0 : value * size / full; }

}  // namespace

void Quirel_UILessScanMode::copyCrop(const Quirel_CropInfo& from, Quirel_CropInfo& to) {
  // The base's copy takes the settings, the tone records, the magnification and the preview
  // geometry; the sizes of the frame are set by the caller.
  Quirel_BaseScanMode::copyCrop(from, to, false);
  // The request's automatic photo correction goes with every frame: the scan reads it there.
  to.setAutoPhotoCorrect(from.getAutoPhotoCorrect());
  to.setOutputSize(from.getOutputSize());
  // A starting value for the magnification: createThumbnailInfo replaces it with the one it works
  // out from the size of the frame.
  to.setMagnification(from.getMagnification());
}

SRectDouble Quirel_UILessScanMode::frameRectFromCorners(const std::array<SPointDouble, 4>& c, double pw, double ph,
                                                        const SSizeDouble& film) {
  // Corners top left, top right, bottom right, bottom left, y down. The right and bottom edges
  // are inclusive (+1) and y turns upwards once, here.
  const double x = c[3].x;
  const double y = ph - (c[3].y + 1);
  const double w = (c[1].x + 1) - c[0].x;
  const double h = (c[3].y + 1) - c[0].y;
  return {{uiLessScaled(x, pw, film.width), uiLessScaled(y, ph, film.height)},
          {uiLessScaled(w, pw, film.width), uiLessScaled(h, ph, film.height)}};
}

fnd::Rect Quirel_UILessScanMode::pictureRectInFrame(const fnd::Size& f, double boxTop, const fnd::Size& picture,
                                                    int rotation) {
  // A margin of 10 on each side, and above the check box, whose upper edge is boxTop.
  const double aw = f.width - 20;
  const double ah = f.height - boxTop - 20;
  // No picture, or one with a zero side: the whole space, so no side is divided by zero.
  if (picture.width <= 0 || picture.height <= 0) return fnd::Rect(10, boxTop + 10, aw, ah);
  // rotation counts quarter turns, so 1 and 3 swap the sides of the picture as it is seen.
  const bool turned = rotation == 1 || rotation == 3;
  const double horizontal = turned ? picture.height : picture.width;
  const double vertical = turned ? picture.width : picture.height;
  double w = aw, h = ah;
  // The longer side fills the space and the other follows in proportion, centred. In a frame of
  // 220 by 250 with boxTop 30 the space is 200 by 200: a picture of 400 by 200 gets (10, 90, 200,
  // 100), and turned once it gets (60, 40, 100, 200).
  if (vertical > horizontal)
    w = ah * horizontal / vertical;
  else
    h = aw * vertical / horizontal;
  return fnd::Rect(10 + (aw - w) * 0.5, boxTop + 10 + (ah - h) * 0.5, w, h);
}

SRectDouble Quirel_UILessScanMode::getFramesAreaRect_Pixel96() {
  // The corners are scaled to this area and each crop stores it as its preview size, so both have
  // to come from the same choice.
  return isPlatenRequest() ? mPlatenRect_Pixel96 : mFilmPlatenRect_Pixel96;
}

void Quirel_UILessScanMode::createThumbnail(Quirel_PreviewInfo* preview, const fnd::Array* frames, int filmSizeIndex,
                                            int filmType) {
  // The documents found on the platen stay the platen's: only film frames take a film source.
  const bool platen = isPlatenRequest();
  if (!platen) {
    // Indexes 1 to 10 become 22 to 31, so 3 gives 24, and an index outside that range gives 21.
    // This has to be set before the loop, because each frame copies the template and its paper
    // size decides on the rotation.
    mTemplateCrop->setPaperSize(filmSizeIndex >= 1 && filmSizeIndex <= 10 ? 21 + filmSizeIndex : 21);
    mInputSource = filmType == 256 ? 3 : 4;
  }
  const SSizeDouble area = getFramesAreaRect_Pixel96().size;
  int made = 0;
  if (frames) {
    // Set before the loop, since createThumbnailInfo lays out its frame by this count. Frames
    // beyond kMaxThumbnails are dropped.
    mThumbnailCount = std::min(static_cast<int>(frames->size()), kMaxThumbnails);
    const double pw = preview ? preview->getPreviewWidth() : 0;
    const double ph = preview ? preview->getPreviewHeight() : 0;
    for (int n = 0; n < mThumbnailCount; ++n) {
      const fnd::Array& points = (*frames)[static_cast<std::size_t>(n)]["points"].toArray();
      // The corners start at zero, so points missing from the list stay at (0, 0) rather than
      // undefined.
      std::array<SPointDouble, 4> corners{};
      for (std::size_t k = 0; k < 4 && k < points.size(); ++k)
        corners[k] = {points[k]["X"].toReal(), points[k]["Y"].toReal()};
      // Created hidden: setThumbnailImage shows the frame once it has handled its picture.
      createThumbnailInfo(n, true, frameRectFromCorners(corners, pw, ph, area));
      ++made;
    }
  }
  // The first thumbnail starts checked and the others do not, so "select all" is true just when
  // exactly one was made.
  if (mAllSelectCbx) mAllSelectCbx->setState(made == 1 ? kit::kOnState : kit::kOffState);
}

void Quirel_UILessScanMode::createThumbnailInfo(int no, bool hidden, const SRectDouble& r) {
  // Documents found on the platen, not film frames.
  const bool platen = isPlatenRequest();
  auto t = std::make_shared<Quirel_ThumbnailInfo>(no);
  // The frame and the picture start empty and get their place from resizeThumbnailFrame. The box
  // keeps its height and its y of 10, and is centred there.
  auto frame = std::make_unique<Quirel_ThumbnailFrameView>(fnd::Rect(), no);
  auto picture = std::make_unique<Quirel_ThumbnailPreviewView>(fnd::Rect(), no);
  auto box = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(0, 10, 40, 20).integral());
  box->setButtonType(kit::ButtonType::Switch);
  // The user counts from 1, while no and the lists count from 0.
  box->setTitle(std::to_string(no + 1));
  Quirel_NoFocusButton* boxRef = box.get();
  // A click on a frame acts at once: the dialog has no first-click hand-over.
  frame->setDownOnOff(true);
  frame->addSubview(picture.get());
  frame->addSubview(box.get());
  if (mPreviewFrame) mPreviewFrame->addSubview(frame.get());
  // The sender ids are taken before the views are moved away. The cast to kit::View* comes first
  // because the address of a base can differ from that of the whole object, and removeAllThumbnail
  // removes the observers by the kit::View* address.
  const void* frameId = static_cast<const void*>(static_cast<kit::View*>(frame.get()));
  const void* pictureId = static_cast<const void*>(static_cast<kit::View*>(picture.get()));
  t->setFrameView(std::move(frame));
  t->setPreviewView(std::move(picture));
  t->setCheckBox(std::move(box));
  // The box answers to the mode (after the thumbnail took it, which gives it an action of its own).
  boxRef->setAction([this, boxRef] { clickThumbnailCheckBox(boxRef); });
  t->setHidden(hidden);
  mCenter.addObserver(selfIdentity(), Quirel_ThumbnailFrameView::kMouseEventPost, frameId,
                      [this](const fnd::Notification& n) { clickFrameView(n); });
  mCenter.addObserver(selfIdentity(), Quirel_ThumbnailPreviewView::kMouseEventPost, pictureId,
                      [this](const fnd::Notification& n) { mouseEventOnThumbnail(n); });

  auto crop = std::make_shared<Quirel_CropInfo>();
  copyCrop(*mTemplateCrop, *crop);
  crop->setPreviewSize_Pixel96(getFramesAreaRect_Pixel96().size);
  // The crop covers the whole frame, so it starts at zero. Where the frame lies on the area is
  // kept in the thumbnail's preview start point below.
  crop->setInputPoint_Pixel96(0, 0);
  crop->setInputSize_Pixel96(r.size.width, r.size.height);
  const double templateWidth = mTemplateCrop->getInputWidth_Pixel96();
  // In percent. A template 400 wide and a frame of 100 by 150 give 400. Platen documents and a
  // template without a width keep 100, and a frame with a zero side gives 0 instead of a division
  // by zero.
  double m = 100;
  // A document found on the platen is saved at its own size.
  if (templateWidth > 0 && !platen) {
    const double shorter = std::min(r.size.width, r.size.height);
    m = shorter == 0 ? 0 : 100 * templateWidth / shorter;
  }
  // The output sizes use the unrounded percentage, and the stored magnification is cut to a whole
  // number: 233.33 is kept as 233.
  crop->setOutputWidth_Pixel96(Quirel_BaseScanMode::maltipleUnit(m, r.size.width));
  crop->setOutputHeight_Pixel96(Quirel_BaseScanMode::maltipleUnit(m, r.size.height));
  crop->setMagnification(static_cast<int>(m));

  t->setCropInfo(crop);
  t->setVisiblePreviewSize_Pixel96(r.size);
  t->setPreviewStartPoint_Pixel96(r.origin);
  // The thumbnail has to be in the list before resizeThumbnailFrame looks it up by number. That
  // lookup also needs no to equal its position in the list.
  mThumbnailList.push_back(t);
  mCropList.push_back(crop);
  resizeThumbnailFrame(no);
  // Film frames are turned as the holder mounts them; a document on the platen lies as found.
  if (!platen && Quirel_BaseScanMode::needRotation90(mScannerInfo.get(), crop->getPaperSize(), r.size.width,
                                                     r.size.height, t->getRotation())) {
    // The layout above ran without this turn. setThumbnailImage lays the frame out again, and the
    // rotation takes effect there.
    t->setRotation(1);
    Quirel_BaseScanMode::updateCropByLeftRotate(1, *crop);
  }
  t->setSelected(false);
  t->setFocus(false);
  t->setChecked(no == 0);
  if (mPreviewFrame) mPreviewFrame->setNeedsDisplay(true);
}

void Quirel_UILessScanMode::setThumbnailImage(Quirel_PreviewInfo* preview) {
  if (!preview || mThumbnailList.empty()) return;
  for (int n = 0; n < mThumbnailCount && n < static_cast<int>(mThumbnailList.size()); ++n) {
    Quirel_ThumbnailInfo& t = *mThumbnailList[static_cast<std::size_t>(n)];
    SRectDouble stored{{0, 0}, {0, 0}};
    std::shared_ptr<const PreviewBitmap> bitmap = preview->getThumbnailImageDataAtIndex(n, &stored);
    if (Quirel_ThumbnailPreviewView* view = uiLessPictureView(t)) {
      // The old picture goes first, so a missing or too short bitmap leaves the view empty instead
      // of showing an earlier one.
      view->removeImage();
      // Three bytes a pixel: 100 by 150 needs 45000. Negative sides become 0 before the cast, as
      // they would turn into huge unsigned values otherwise.
      const std::size_t need = bitmap ? static_cast<std::size_t>(std::max(bitmap->width, 0)) *
                                            static_cast<std::size_t>(std::max(bitmap->height, 0)) * 3
                                      : 0;
      if (bitmap && need > 0 && bitmap->bytes && bitmap->bytes->size() >= need)
        view->setImage(kit::Image::fromRGB(bitmap->bytes->data(), bitmap->width, bitmap->height));
    }
    // After the image is set, because the picture's frame is fitted to its proportions.
    resizeThumbnailFrame(n);
    t.setHidden(false);
  }
  if (mPreviewFrame) mPreviewFrame->setNeedsDisplay(true);
}

void Quirel_UILessScanMode::makeThumbnailRects(int count, ThumbnailRects& rects) const {
  // Without a preview frame the slots are computed for an empty area.
  const fnd::Size area = mPreviewFrame ? mPreviewFrame->frame().size : fnd::Size();
  Quirel_BaseScanMode::ThumbnailRects slots{};
  Quirel_BaseScanMode::makeThumbnailRects(count, area, mScannerInfo && mScannerInfo->isVer1500Later(), slots);
  std::copy(slots.begin(), slots.end(), rects.begin());
}

fnd::Rect Quirel_UILessScanMode::makeThumbnailRect(int no, int count) const {
  ThumbnailRects rects{};
  makeThumbnailRects(count, rects);
  // A number outside the slots gives an empty rectangle instead of reading past the array.
  return no >= 0 && no < kMaxThumbnails ? rects[static_cast<std::size_t>(no)] : fnd::Rect();
}

void Quirel_UILessScanMode::resizeThumbnailFrame() {
  for (std::size_t i = 0; i < mThumbnailList.size(); ++i) resizeThumbnailFrame(static_cast<int>(i));
}

void Quirel_UILessScanMode::resizeThumbnailFrame(int no) {
  if (no < 0 || no >= static_cast<int>(mThumbnailList.size())) return;
  Quirel_ThumbnailInfo& t = *mThumbnailList[static_cast<std::size_t>(no)];
  // A zoomed thumbnail takes the slot of a lone one, number 0 of 1. The others still get their own
  // slots while hidden, so they are in place when the zoom ends.
  const fnd::Rect f = t.isZoom() ? makeThumbnailRect(0, 1) : makeThumbnailRect(no, mThumbnailCount);
  if (kit::View* frame = uiLessFrameView(t)) frame->setFrame(f);
  double boxTop = 0;
  if (kit::Button* box = uiLessCheckBox(t)) {
    fnd::Rect b = box->frame();
    // Rounded down to a whole point: a box 40 wide in a frame 101 wide goes to 30, not 30.5.
    b.origin.x = std::floor((f.size.width - b.size.width) * 0.5);
    box->setFrame(b);
    boxTop = b.origin.y + b.size.height;
  }
  Quirel_ThumbnailPreviewView* view = uiLessPictureView(t);
  if (!view) return;
  // Without an image the size is empty, and pictureRectInFrame then gives the whole space.
  const fnd::Size picture = view->getImage() ? view->getImage()->size() : fnd::Size();
  const fnd::Rect r = pictureRectInFrame(f.size, boxTop, picture, t.getRotation());
  view->setFrame(r);
  const double angle = t.getRotation() * 90.0;
  // The transform is built from the new size, so it has to be renewed at each layout, even when
  // the rotation is unchanged.
  view->setTransform(Quirel_BaseScanMode::makeTransform(angle, false, r.size), static_cast<int>(angle));
}

bool Quirel_UILessScanMode::allChecked() const {
  return std::all_of(mThumbnailList.begin(), mThumbnailList.end(), [](const auto& t) { return t->isChecked(); });
}

void Quirel_UILessScanMode::clickThumbnailCheckBox(const kit::Button* box) {
  for (const auto& t : mThumbnailList) {
    // The box is found by its address. Its action was replaced by the mode's, so its state is
    // carried to the thumbnail here, where the scan looks for checked frames.
    if (uiLessCheckBox(*t) == box) t->setChecked(box->state() == kit::kOnState);
  }
  if (mAllSelectCbx) mAllSelectCbx->setState(allChecked() ? kit::kOnState : kit::kOffState);
}

void Quirel_UILessScanMode::clickSelectAllCheckBox() {
  // Without the check box this counts as off, and the thumbnails are unchecked.
  const bool on = mAllSelectCbx && mAllSelectCbx->state() == kit::kOnState;
  for (const auto& t : mThumbnailList) t->setChecked(on);
}

void Quirel_UILessScanMode::clickFrameView(const fnd::Notification& n) {
  const fnd::Dictionary* info = n.info();
  // A single thumbnail already fills the space of a zoomed one, so there is nothing to zoom.
  if (!info || mThumbnailList.size() < 2) return;
  auto event = info->get(Quirel_PreviewView::kEventKey).toObject<kit::Event>();
  // Exactly two: the third click of a triple click would otherwise turn the zoom back.
  if (!event || event->clickCount() != 2) return;
  const long long no = info->integer(Quirel_ThumbnailFrameView::kNoKey);
  if (no < 0 || no >= static_cast<long long>(mThumbnailList.size())) return;
  Quirel_ThumbnailInfo& chosen = *mThumbnailList[static_cast<std::size_t>(no)];
  // The same double click zooms and returns. Zooming hides the other thumbnails, and ending it
  // shows them again. The layout comes after the flag, which it reads to choose the slot.
  const bool zoom = !chosen.isZoom();
  chosen.setZoom(zoom);
  for (const auto& t : mThumbnailList)
    if (t.get() != &chosen) t->setHidden(zoom);
  resizeThumbnailFrame();
  if (mWindow) mWindow->contentView()->setNeedsDisplay(true);
}

void Quirel_UILessScanMode::removeAllThumbnail() {
  for (const auto& t : mThumbnailList) {
    if (kit::View* frame = uiLessFrameView(*t)) {
      // Observers and superview are dealt with while the views still exist, because the addresses
      // are the keys and the preview frame does not own its subviews.
      mCenter.removeObserver(selfIdentity(), Quirel_ThumbnailFrameView::kMouseEventPost, frame);
      frame->removeFromSuperview();
    }
    if (Quirel_ThumbnailPreviewView* picture = uiLessPictureView(*t)) {
      mCenter.removeObserver(selfIdentity(), Quirel_ThumbnailPreviewView::kMouseEventPost,
                             static_cast<kit::View*>(picture));
      picture->removeTrackingRect();
    }
  }
  mThumbnailList.clear();
  // Posted after the list is cleared, so an observer that looks at the mode finds no thumbnails
  // left.
  mCenter.post(kRemoveThumbnailImagePost, selfIdentity());
}
