/*
 * Shows an image fitted to the view's bounds, or a white page with a centred label when there is
 * no drawable image, and reports mouse and key input as notifications. setTransform stores the
 * caller's transform and multiplies the fitting scales into it; if no image is there yet, the
 * scales stay at -1 and drawRect computes them later. A press becomes a stream of posts under one
 * name, from mouse-down to release, which other views can use through the static postMouseStream.
 */
#include "ui/controls/PreviewView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kit/Application.h"
#include "kit/BezierPath.h"
#include "kit/Color.h"
#include "kit/GraphicsContext.h"
#include "ui/controls/ClickHandshake.h"
#include "ui/controls/NoFocusTextField.h"

void Quirel_PreviewView::postWithEvent(const char* name, const void* sender, const kit::Event& event,
                                       const fnd::Dictionary& extra) {
  // The event is copied into a shared object, so an observer that keeps it does not depend on the
  // caller's event. `extra` itself stays unchanged.
  fnd::Dictionary info = extra;
  info.set(Quirel_PreviewView::kEventKey, fnd::Value::object(std::make_shared<kit::Event>(event)));
  fnd::NotificationCenter::defaultCenter().post(name, sender, fnd::makeShared(std::move(info)));
}

Quirel_PreviewView::Quirel_PreviewView(const fnd::Rect& frame) : Quirel_ResponderView(frame) {
  updateTrackingRect();
}

Quirel_PreviewView::~Quirel_PreviewView() { removeTrackingRect(); }

std::unique_ptr<Quirel_PreviewView> Quirel_PreviewView::initForStandardMode() {
  auto v = std::make_unique<Quirel_PreviewView>();
  v->mMode = 0;
  return v;
}

std::unique_ptr<Quirel_PreviewView> Quirel_PreviewView::initForExtendMode() {
  auto v = std::make_unique<Quirel_PreviewView>();
  v->mMode = 1;
  return v;
}

void Quirel_PreviewView::drawImageThrough(const kit::Image& image, const fnd::AffineTransform& transform) {
  kit::GraphicsContext* ctx = kit::GraphicsContext::current();
  if (!ctx) return;
  // Saving and restoring the state keeps the transform from affecting whatever is drawn next.
  ctx->saveGraphicsState();
  ctx->concat(transform);
  fnd::Size i = image.size();
  ctx->drawImage(image, fnd::Rect(0, 0, i.width, i.height), fnd::Rect(0, 0, i.width, i.height), 1.0);
  ctx->restoreGraphicsState();
}

void Quirel_PreviewView::postMouseStream(kit::View& view, const char* name, const kit::Event& down,
                                         const fnd::Dictionary& extra) {
  postWithEvent(name, &view, down, extra);
  // Fetched before tracking, because handlers run during the drag and the view may be gone
  // afterwards. `last` keeps the newest event, so that a release made up below has a position,
  // modifiers and click count.
  kit::Window* window = view.window();
  kit::Event last = down;
  const bool released = view.trackMouse([&](const kit::Event& e) {
    last = e;
    postWithEvent(name, &view, e, extra);
  });
  // A press that ended without its release (a key came, the keyboard went) still ends the
  // drag where it was: the stream always closes, unless the window is gone with the view.
  const std::vector<kit::Window*> open = kit::Application::shared().windows();
  // The window pointer is only compared with the open windows, not followed, since it may no
  // longer point to a live window.
  if (released || !window || std::find(open.begin(), open.end(), window) == open.end()) return;
  postWithEvent(name, &view,
                kit::Event::mouseEvent(kit::EventType::LeftMouseUp, last.locationInWindow(), last.modifierFlags(),
                                       window, last.clickCount()),
                extra);
}

void Quirel_PreviewView::removePreviewImage() {
  mImage.reset();
  mTransform.reset();
}

bool Quirel_PreviewView::hasDrawableImage() const {
  // A picture of no width or height cannot be fitted: it is treated as no picture.
  return mImage && mImage->isValid() && mImage->size().width > 0 && mImage->size().height > 0;
}

// Needs a drawable image and a set transform. For any rotation but 0 and 180 the sides swap:
// bounds 200 x 100 and an image 400 x 800 give 100/400 = 0.25 and 200/800 = 0.25, against 0.5 and
// 0.125 unrotated. The scales go into the stored transform, so a second call on the same transform
// would scale it twice.
void Quirel_PreviewView::computeScales() {
  fnd::Size b = bounds().size;
  fnd::Size i = mImage->size();
  if (mRotation != 0 && mRotation != 180) {
    mScaleX = b.height / i.width;
    mScaleY = b.width / i.height;
  } else {
    mScaleX = b.width / i.width;
    mScaleY = b.height / i.height;
  }
  mTransform = mTransform->scaled(mScaleX, mScaleY);
}

void Quirel_PreviewView::setTransform(const fnd::AffineTransform& transform, int rotation) {
  mTransform = transform;
  mRotation = rotation;
  if (!hasDrawableImage()) {
    // -1 marks the scales as not yet computed; drawRect looks for it once an image is there.
    mScaleX = mScaleY = -1.0;
    return;
  }
  computeScales();
}

void Quirel_PreviewView::placeTextField() {
  if (!mTextF) return;
  if (hasDrawableImage()) {
    mTextF->setHidden(true);
    return;
  }
  mTextF->setHidden(false);
  fnd::Size b = bounds().size;
  double width = mTextF->cellSize().width;
  double height = mTextF->frame().size.height;
  // A label wider than the empty page is broken into centred lines inside it rather than drawn
  // past its edges; one that fits stays one line, as wide as its text.
  const double room = b.width - 2 * kLabelMargin;
  // On a page no wider than its two margins, room is zero or less and the label is not wrapped.
  const bool wrap = width > room && room > 0;
  // This runs in every drawing pass: only a change is applied, since each setter asks for
  // another pass and the view would otherwise redraw without end.
  const kit::LineBreakMode mode = wrap ? kit::LineBreakMode::WordWrapping : kit::LineBreakMode::Clipping;
  if (mTextF->lineBreakMode() != mode) mTextF->setLineBreakMode(mode);
  if (wrap) {
    if (mTextF->usesSingleLineMode()) mTextF->setUsesSingleLineMode(false);
    if (mTextF->alignment() != kit::TextAlignment::Center) mTextF->setAlignment(kit::TextAlignment::Center);
    width = room;
    height = std::ceil(mTextF->heightForWidth(room));
  }
  // Half the leftover space goes on each side: a label 100 wide on a page 300 wide starts at x =
  // 100.
  mTextF->setFrame(fnd::Rect((b.width - width) * 0.5, (b.height - height) * 0.5, width, height));
}

void Quirel_PreviewView::drawRect(const fnd::Rect& dirty) {
  if (isHidden()) return kit::View::drawRect(dirty);
  kit::GraphicsContext* ctx = kit::GraphicsContext::current();
  if (!ctx) return;
  if (!hasDrawableImage()) {
    kit::BezierPath path = kit::BezierPath::withRect(bounds());
    path.setLineWidth(2.0);
    path.setLineCapStyle(kit::LineCapStyle::Square);
    kit::Color::white().set();
    path.fill();
  }
  // Called before the return below, so the label is shown on an empty page and hidden again once
  // an image can be drawn.
  placeTextField();
  if (!hasDrawableImage() || !mTransform) return;
  // Catches up on a transform that was set before its image. After this the scales are no longer
  // -1, so later passes do not scale again.
  if (mScaleX == -1.0 || mScaleY == -1.0) computeScales();
  Quirel_PreviewView::drawImageThrough(*mImage, *mTransform);
}

void Quirel_PreviewView::mouseDown(const kit::Event& event) {
  if (!mEnabled) return;
  // The hand-shake is consulted only while the flag is off; with it on, the stream starts at once.
  if (!mDownOnOff && !Quirel_ClickHandshake::pass(kViewDownPost, this, mDownOnOff)) return;
  postMouseStream(*this, kMouseEventPost, event);
}

void Quirel_PreviewView::keyDown(const kit::Event& event) {
  if (!mEnabled) return;
  const std::string& chars = event.characters();
  // 127 is the ASCII delete character. The key still goes to the base class after the post.
  if (!chars.empty() && static_cast<unsigned char>(chars[0]) == 127) postWithEvent(kDeleteKeyPost, this, event);
  kit::View::keyDown(event);
}

void Quirel_PreviewView::mouseEntered(const kit::Event&) { mEntered = true; }

void Quirel_PreviewView::mouseExited(const kit::Event&) {
  // Cleared before the post, so a handler already finds the pointer marked as outside.
  mEntered = false;
  fnd::NotificationCenter::defaultCenter().post(kMouseExitedPost, this);
}

// Sets no cursor area itself; it only tells observers that the areas are due for renewal.
void Quirel_PreviewView::resetCursorRects() {
  fnd::NotificationCenter::defaultCenter().post(kUpdateCursorRectsPost, this);
}
