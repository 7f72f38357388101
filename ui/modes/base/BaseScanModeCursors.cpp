// The mouse cursor over the preview and the thumbnails: chosen directly on each mouse move, and
// laid out as cursor rectangles that the window applies as the mouse crosses them.

#include <array>

#include "kit/Application.h"
#include "kit/Event.h"
#include "kit/Window.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/controls/PreviewScrollView.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/ThumbnailPreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"

namespace {

constexpr const char* kCursorPictureFolder = "quirel_r14";
// The direct path passes these two: kCursorHotSpot with the hand, zoom, crosshair and frame
// pictures, kSpoitHotSpot with the pictures of tool mode 3. Cursor rectangles ignore both and take
// the picture's centre in cursorsAddRect.
constexpr fnd::Point kCursorHotSpot{7, 7};
constexpr fnd::Point kSpoitHotSpot{3, 14};
// Places in mCursorList, so each value has to match the order in which createCursorImage fills the
// list. Places 11 to 13 have no constant here: they hold the three CursSp pictures and can be
// reached through mSpoitMode, which is used as an index just as it stands.
constexpr int kCursorArrow = 0, kCursorCross = 1, kCursorHand = 2, kCursorZoomStop = 3, kCursorZoomOut = 4,
              kCursorZoomIn = 5, kCursorMove = 6, kCursorUpDown = 7, kCursorRightLeft = 8, kCursorUpperLeft = 9,
              kCursorUpperRight = 10, kCursorStop = 14;

Quirel_ThumbnailPreviewView* cursorsPreviewView(const Quirel_ThumbnailInfo& t) {
  // Gives null when the thumbnail has no preview view or one of another class, so each caller
  // tests the result before using it.
  return dynamic_cast<Quirel_ThumbnailPreviewView*>(t.getPreviewView());
}

}  // namespace

void Quirel_BaseScanMode::createCursorImage() {
  const bool ver1500 = mScannerInfo && mScannerInfo->isVer1500Later();
  // The name at i lands at place i + 2, behind the two system cursors: CursMove.tif is at i = 4
  // and so becomes place 6, kCursorMove. Reordering the names without the constants would show the
  // wrong pictures, and one name more than kCursorCount - 2 does not compile. Without scanner info
  // the older hand picture is taken.
  const std::array<const char*, kCursorCount - 2> names{
      ver1500 ? "HAND_PA.tiff" : "CursHand.tif",
      "CursZoomStop.tif",
      "CursZoomOut.tif",
      "CursZoomIn.tif",
      "CursMove.tif",
      "CursUpDown.tif",
      "CursRightLeft.tif",
      "CursUpperL&LowerR.tif",
      "CursUpperR&LowerL.tif",
      "CursSpShadow.tif",
      "CursSpMidtone.tif",
      "CursSpHighlight.tif",
      "CursStop.tif",
  };
  mCursorList.clear();
  // These two must go in before the loop, because the fallback for a missing picture reads places
  // 0 and 1 of the list being filled.
  mCursorList.push_back(kit::Cursor::arrow().image());
  mCursorList.push_back(kit::Cursor::crosshair().image());
  for (std::size_t i = 0; i < names.size(); ++i) {
    kit::Image image = kit::Image::named(names[i], kCursorPictureFolder);
    const int index = static_cast<int>(i) + 2;
    // A missing picture keeps its place in the list: the stops show the arrow (nothing to do
    // here), every other tool the crosshair (a click acts here).
    if (!image.isValid()) image = mCursorList[(index == kCursorZoomStop || index == kCursorStop) ? kCursorArrow : kCursorCross];
    mCursorList.push_back(std::move(image));
  }
}

// Turns a place in the list into a cursor, loading the pictures on first use. An index outside the
// list gives the arrow, which also covers an mSpoitMode that names no picture.
kit::Cursor Quirel_BaseScanMode::listCursor(int index, fnd::Point hotSpot) {
  if (mCursorList.empty()) createCursorImage();
  if (index < 0 || index >= static_cast<int>(mCursorList.size())) return kit::Cursor::arrow();
  const kit::Image& image = mCursorList[index];
  // The test is on the picture's data and not on the index, so that a stop filled in with the
  // arrow's picture can match as well. The system arrow then comes with its own hot spot instead
  // of the one passed in.
  if (image.data() == mCursorList[kCursorArrow].data()) return kit::Cursor::arrow();
  return kit::Cursor(image, hotSpot);
}

// Picks the picture by how near p lies to the edges of the frame; p must be in the same
// coordinates as the frame, with y pointing up. The reference points into mCursorList and is good
// only until createCursorImage clears that list, so callers build their cursor from it at once.
const kit::Image& Quirel_BaseScanMode::getCropCursorImage(const Quirel_CropInfo& crop, const fnd::Point& p) {
  if (mCursorList.empty()) createCursorImage();
  const CropFrameViewLink* view = crop.getCropView();
  if (!view) return mCursorList[kCursorCross];
  const fnd::Rect f = view->frame();
  // Each edge has a band of 3 points to either side, both ends included. For a frame at (10, 20)
  // of 100 x 50, the left band is x 7 to 13 and the top band y 67 to 73. The point (12, 71) is in
  // both and gets kCursorUpperLeft, (60, 71) only in the top one and gets kCursorUpDown, and (60,
  // 45) in neither and gets kCursorMove.
  auto within = [](double v, double edge) { return edge - 3 <= v && v <= edge + 3; };
  const bool T = within(p.y, f.origin.y + f.size.height), B = within(p.y, f.origin.y);
  const bool L = within(p.x, f.origin.x), R = within(p.x, f.origin.x + f.size.width);
  int index = kCursorMove;
  // In a frame at most 6 points high, a point can be near the top and the bottom at once: with
  // edges at y 20 and 24, y = 22 is in both bands. Such a point means neither edge, so it moves
  // the frame; the same goes for left and right. With this case taken first, the last two branches
  // are left with exactly one edge.
  if ((!T && !B && !L && !R) || (T && B && !L && !R) || (L && R && !T && !B))
    index = kCursorMove;
  else if (T && L)
    index = kCursorUpperLeft;
  else if (B && L)
    index = kCursorUpperRight;
  else if (T && R)
    index = kCursorUpperRight;
  else if (B && R)
    index = kCursorUpperLeft;
  else if (L || R)
    index = kCursorRightLeft;
  else
    index = kCursorUpDown;
  return mCursorList[index];
}

namespace {

// The mouse in a view's points: the screen position less the main window's origin.
fnd::Point cursorsMouseIn(const kit::View& view, const kit::Window* window) {
  // Without a window the origin stays zero and the screen position is converted as it is.
  const fnd::Point origin = window ? window->frame().origin : fnd::Point{};
  const fnd::Point screen = kit::Application::shared().mouseLocation();
  return view.convertPointFromView({screen.x - origin.x, screen.y - origin.y}, nullptr);
}

}  // namespace

void Quirel_BaseScanMode::setMouseCursor() {
  if (mCursorList.empty()) createCursorImage();
  // With a modal state or in ADF mode the cursor is left as it stands, not reset to the arrow.
  if (mModal || isADFMode()) return;
  if (inThumbnailMode())
    setMouseCursorOnThumbnail();
  else
    setMouseCursorOnPlaten();
}

// Works through the cases in order of precedence: the mouse outside the preview, multi-crop, the
// tool, and last the crop frames. The first that applies sets the cursor and returns.
void Quirel_BaseScanMode::setMouseCursorOnPlaten() {
  if (mScanMode == 2 && !mHasPreview) return;
  Quirel_PreviewView* view = previewImageView();
  if (!view || mPreview->getScrollView()->isHidden()) return;
  const kit::Window* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  const fnd::Point p = cursorsMouseIn(*view, window);
  if (!isEnteredInPreview()) {
    // mMouseEntered remembers the last move, so the arrow is set once on the way out. Further
    // moves outside leave the cursor alone and do not override what other controls have set.
    if (mMouseEntered) kit::Cursor::arrow().set();
    mMouseEntered = false;
    return;
  }
  mMouseEntered = true;
  // Multi-crop comes before the tool mode: the hand or zoom pictures do not show while it is on,
  // only the pointing hand over a crop and the arrow elsewhere.
  if (mMultiCrop) {
    bool over = false;
    for (auto it = mCropList.rbegin(); it != mCropList.rend() && !over; ++it) over = inMultiCrop(p, **it);
    (over ? kit::Cursor::pointingHand() : kit::Cursor::arrow()).set();
    return;
  }
  switch (mToolMode) {
    case 1:
      listCursor(kCursorHand, kCursorHotSpot).set();
      return;
    case 2: {
      // The stop marks the end of the zoom range in the direction asked for. With the option key,
      // rate 0 gives the stop and rate 2 zoom-out; without it, rate 4 gives the stop and rate 2
      // zoom-in.
      const int index =
          mOptionKey ? (mZoomRate == 0 ? kCursorZoomStop : kCursorZoomOut) : (mZoomRate == 4 ? kCursorZoomStop : kCursorZoomIn);
      listCursor(index, kCursorHotSpot).set();
      return;
    }
    case 3: {
      fnd::Rect area = view->frame();
      // With a focus crop the picker works only inside its frame, without one over the whole view.
      // A focus crop that has no view leaves an empty area rather than falling back to the whole
      // view.
      if (const Quirel_CropInfo* focus = getFocusCrop()) {
        const CropFrameViewLink* cropView = focus->getCropView();
        area = cropView ? cropView->frame() : fnd::Rect();
      }
      listCursor(area.contains(p) ? mSpoitMode : kCursorStop, kSpoitHotSpot).set();
      return;
    }
    default:
      break;
  }
  if (const Quirel_CropInfo* crop = getCropInPoint(p)) {
    kit::Cursor(getCropCursorImage(*crop, p), kCursorHotSpot).set();
  } else if (mZoomScan) {
    kit::Cursor::arrow().set();
  } else {
    listCursor(kCursorCross, kCursorHotSpot).set();
  }
}

void Quirel_BaseScanMode::setMouseCursorOnThumbnail() {
  if (mThumbnailList.empty()) return;
  const kit::Window* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  // Besides its answer, this leaves the mouse position in p, in the points of that thumbnail's own
  // view. The crop lookup further down depends on p having been set by the thumbnail that matched.
  auto under = [&](const Quirel_ThumbnailInfo& t, fnd::Point& p) {
    const Quirel_ThumbnailPreviewView* view = cursorsPreviewView(t);
    if (!view) return false;
    p = cursorsMouseIn(*view, window);
    return view->isEntered() && view->visibleRect().contains(p);
  };
  fnd::Point p;
  if (mToolMode == 3) {
    // The focus thumbnail is tried first, as it alone gets the picker; the loop below then gives
    // the stop to whichever other thumbnail is under the mouse.
    if (const Quirel_ThumbnailInfo* focus = getFocusThumbnail(); focus && under(*focus, p)) {
      listCursor(mSpoitMode, kSpoitHotSpot).set();
      return;
    }
    for (const auto& t : mThumbnailList) {
      if (!under(*t, p)) continue;
      listCursor(kCursorStop, kSpoitHotSpot).set();
      return;
    }
  } else {
    for (const auto& t : mThumbnailList) {
      // In a zoom scan, thumbnails that are not zoomed are passed over, so the mouse over them
      // ends in the arrow handling below.
      if (mZoomScan && !t->isZoom()) continue;
      if (!under(*t, p)) continue;
      const Quirel_CropInfo* crop = getCropInPoint(p);
      // getCropInPoint is given a point and no thumbnail, while p counts from this view's own
      // origin. The crop it finds is therefore used only when it is this thumbnail's own;
      // otherwise the crosshair shows.
      if (crop && crop == t->getCropInfo().get())
        kit::Cursor(getCropCursorImage(*crop, p), kCursorHotSpot).set();
      else
        listCursor(kCursorCross, kCursorHotSpot).set();
      return;
    }
  }
  // Outside every thumbnail: the arrow, once on leaving the preview frame.
  const kit::View* frameView = mPreviewFrame ? mPreviewFrame->getFrameView() : nullptr;
  const bool inFrame = frameView && frameView->bounds().contains(cursorsMouseIn(*frameView, window));
  // On newer models with the window in front, the cursor is not touched here, but mMouseEntered is
  // still kept up to date below.
  const bool keyKeepsCursor =
      mScannerInfo && mScannerInfo->isVer1700Later() && window && window->isKeyWindow();
  if (inFrame) {
    mMouseEntered = true;
    if (!keyKeepsCursor) kit::Cursor::arrow().set();
  } else {
    if (mMouseEntered && !keyKeepsCursor) kit::Cursor::arrow().set();
    mMouseEntered = false;
  }
}

// Newer models only have the window invalidate the rectangles, and the views then ask for theirs
// through the two notification handlers at the end. Older models rebuild them here at once; the
// null argument means every thumbnail.
void Quirel_BaseScanMode::updateMouseCursorRects() {
  if (mScannerInfo && mScannerInfo->isVer1700Later()) {
    kit::Window* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
    if (inThumbnailMode()) {
      for (const auto& t : mThumbnailList)
        if (Quirel_ThumbnailPreviewView* view = cursorsPreviewView(*t); view && window)
          window->invalidateCursorRectsForView(view);
    } else if (Quirel_PreviewView* view = previewImageView()) {
      if (window) window->invalidateCursorRectsForView(view);
      view->mouseEntered(kit::Event());
    }
    return;
  }
  if (inThumbnailMode())
    updateCursorRectsOnThumbnailAtView(nullptr);
  else
    updateCursorRectsOnPlaten();
}

namespace {

// A cursor rectangle takes its picture's centre as hot spot; one without area is left out, so a
// frame narrower than its two edge bands adds no rectangle of negative size.
void cursorsAddRect(kit::View& view, const fnd::Rect& rect, const kit::Image& image, bool arrow) {
  // Written as a negated comparison so that a size that is not a number is turned away too.
  if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
  if (arrow) {
    view.addCursorRect(rect, kit::Cursor::arrow());
    return;
  }
  const fnd::Size size = image.size();
  view.addCursorRect(rect, kit::Cursor(image, {size.width / 2, size.height / 2}));
}

}  // namespace

void Quirel_BaseScanMode::updateCursorRectsOnPlaten() {
  Quirel_PreviewView* view = previewImageView();
  if (!view) return;
  if (mCursorList.empty()) createCursorImage();
  auto add = [this, view](const fnd::Rect& rect, int index) {
    // createCursorImage fills exactly kCursorCount places, so this bound keeps the access inside
    // the list. Unlike listCursor, a bad index adds nothing instead of an arrow.
    if (index < 0 || index >= kCursorCount) return;
    const kit::Image& image = mCursorList[index];
    cursorsAddRect(*view, rect, image, image.data() == mCursorList[kCursorArrow].data());
  };
  // The old rectangles are discarded here only on older models; newer ones come through the
  // window's invalidation. The two also differ in a modal state: newer models lay an arrow over
  // the visible area, older ones are left without rectangles.
  if (mScannerInfo && mScannerInfo->isVer1700Later()) {
    view->removeTrackingRect();
    if (mPreview->isHidden()) return;
    if (mModal || isADFMode()) {
      add(view->visibleRect(), kCursorArrow);
      return;
    }
  } else {
    view->discardCursorRects();
    view->removeTrackingRect();
    if (mModal || view->isHiddenOrHasHiddenAncestor() || isADFMode()) return;
  }
  // Reached only when the preview is active: the tracking rectangle was removed above, so the
  // early returns leave the view without one.
  view->updateTrackingRect();
  // Multi-crop adds no rectangles, since setMouseCursorOnPlaten chooses between hand and arrow on
  // each mouse move.
  if (mMultiCrop) return;
  const fnd::Rect visible = view->visibleRect();
  switch (mToolMode) {
    case 1:
      add(visible, kCursorHand);
      return;
    case 2:
      add(visible, mOptionKey ? (mZoomRate == 0 ? kCursorZoomStop : kCursorZoomOut)
                              : (mZoomRate == 4 ? kCursorZoomStop : kCursorZoomIn));
      return;
    case 3:
      if (const Quirel_CropInfo* focus = getFocusCrop()) {
        const CropFrameViewLink* cropView = focus->getCropView();
        add(cropView ? cropView->frame() : fnd::Rect(), mSpoitMode);
        add(visible, kCursorStop);
      } else {
        add(visible, mSpoitMode);
      }
      return;
    default:
      break;
  }
  for (const auto& crop : mCropList) {
    const CropFrameViewLink* cropView = crop->getCropView();
    if (!cropView || cropView->isHidden() || crop->isMultiCrop()) continue;
    // Only the inside of a frame gets a rectangle: 100 x 50 shrinks to 94 x 44. The bands along
    // its edges are left to getCropCursorImage on mouse moves. The frames go in before the
    // rectangle for the whole visible area, which overlaps them.
    add(cropView->frame().insetBy(3, 3), kCursorMove);
  }
  if (!mZoomScan) add(visible, kCursorCross);
}

// Works in two passes: the first clears the views concerned, the second gives new rectangles to
// those that are not hidden. A thumbnail that has just been hidden thus loses its old ones.
void Quirel_BaseScanMode::updateCursorRectsOnThumbnailAtView(const kit::View* only) {
  if (mCursorList.empty()) createCursorImage();
  const bool ver1700 = mScannerInfo && mScannerInfo->isVer1700Later();
  for (const auto& t : mThumbnailList) {
    Quirel_ThumbnailPreviewView* view = cursorsPreviewView(*t);
    if (!view || (only && view != only)) continue;
    if (!ver1700) view->discardCursorRects();
    view->removeTrackingRect();
  }
  if (!ver1700 && mModal) return;
  for (const auto& t : mThumbnailList) {
    Quirel_ThumbnailPreviewView* view = cursorsPreviewView(*t);
    // Only the views rebuilt above take rectangles, so none piles up copies of its own. That
    // holds for the modal arrow too: on newer models every view asks for itself when the window
    // invalidates them all, so each still gets its arrow once.
    if (!view || t->isHidden() || (only && view != only)) continue;
    auto add = [this, view](const fnd::Rect& rect, int index) {
      if (index < 0 || index >= kCursorCount) return;
      const kit::Image& image = mCursorList[index];
      cursorsAddRect(*view, rect, image, image.data() == mCursorList[kCursorArrow].data());
    };
    const fnd::Rect visible = view->visibleRect();
    if (ver1700 && mModal) {
      add(visible, kCursorArrow);
      continue;
    }
    view->updateTrackingRect();
    if (mToolMode == 0) {
      if (t->hasCrop()) {
        const CropFrameViewLink* cropView = t->getCropInfo()->getCropView();
        const fnd::Rect f = cropView ? cropView->frame() : fnd::Rect();
        const double x = f.origin.x, y = f.origin.y, w = f.size.width, h = f.size.height;
        // The nine rectangles repeat the bands of getCropCursorImage and must change along with
        // them. For a frame at (10, 20) of 100 x 50, the lower left corner is 6 x 6 at (7, 17),
        // the left edge 6 x 44 at (7, 23) and the inside 94 x 44 at (13, 23). In a frame 6 points
        // wide or less, the w - 6 pieces have no area and drop out.
        add({x - 3, y - 3, 6, 6}, kCursorUpperRight);
        add({x - 3, y + 3, 6, h - 6}, kCursorRightLeft);
        add({x - 3, y + h - 3, 6, 6}, kCursorUpperLeft);
        add({x + 3, y + h - 3, w - 6, 6}, kCursorUpDown);
        add({x + w - 3, y + h - 3, 6, 6}, kCursorUpperRight);
        add({x + w - 3, y + 3, 6, h - 6}, kCursorRightLeft);
        add({x + w - 3, y - 3, 6, 6}, kCursorUpperLeft);
        add({x + 3, y - 3, w - 6, 6}, kCursorUpDown);
        add({x + 3, y + 3, w - 6, h - 6}, kCursorMove);
      }
      add(visible, kCursorCross);
    } else if (mToolMode == 3) {
      add(visible, t->isFocus() ? mSpoitMode : kCursorStop);
    }
  }
}

void Quirel_BaseScanMode::previewViewUpdateCursorRects(const fnd::Notification&) { updateCursorRectsOnPlaten(); }

void Quirel_BaseScanMode::thumbnailPreviewViewUpdateCursorRects(const fnd::Notification& n) {
  // The sender is the view's whole object; one the mode does not know rebuilds nothing.
  for (const auto& t : mThumbnailList) {
    Quirel_ThumbnailPreviewView* view = cursorsPreviewView(*t);
    // The cast to void gives the address of the complete object, which can differ from the view
    // pointer when a class has several bases. Comparing the plain pointer with the sender could
    // then miss a match.
    if (view && dynamic_cast<const void*>(view) == n.sender) {
      updateCursorRectsOnThumbnailAtView(view);
      return;
    }
  }
}
