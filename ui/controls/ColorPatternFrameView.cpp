/*
 * Draws one grid cell and turns a mouse press or an accessibility press into the same
 * notification, whose sender tells observers which cell was meant. postClick() is static so that
 * the image view on top of a cell can report that cell as the sender.
 */
#include "ui/controls/ColorPatternFrameView.h"

#include "foundation/NotificationCenter.h"
#include "kit/Color.h"
#include "kit/GraphicsContext.h"
#include "ui/controls/OutlinePaths.h"

void Quirel_ColorPatternFrameView::drawRect(const fnd::Rect&) {
  if (!kit::GraphicsContext::current()) return;
  kit::Color::controlHighlight().set();
  kit::BezierPath outline = Quirel_OutlinePaths::roundedRect(bounds().insetBy(1, 1), 10);
  outline.setLineWidth(2.0);
  outline.stroke();
  kit::BezierPath::fillRect(bounds().insetBy(2, 2));
  // Selection wins: a cell that is both selected and based gets the blue mark.
  if (!mSelected && !mBased) return;
  (mSelected ? kit::Color::blue() : kit::Color::black()).setStroke();
  kit::BezierPath mark = Quirel_OutlinePaths::chamferedRect(bounds().insetBy(1, 1), 2);
  mark.setLineWidth(2.0);
  mark.stroke();
}

void Quirel_ColorPatternFrameView::postClick(kit::View& tracker, const void* sender) {
  fnd::NotificationCenter::defaultCenter().post(kClickPost, sender);
  tracker.trackMouse([](const kit::Event&) {});
}

void Quirel_ColorPatternFrameView::mouseDown(const kit::Event&) { postClick(*this, this); }

bool Quirel_ColorPatternFrameView::accessibilityPress() {
  // No mouse button is held here, so the post is made without the tracking that postClick() would
  // start.
  fnd::NotificationCenter::defaultCenter().post(kClickPost, this);
  return true;
}
