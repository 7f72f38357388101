/*
 * Turns mouse events into edits of a tone curve and draws the result. Each press, drag and release
 * is converted to view coordinates, passed to mEditor and followed by a redraw request. Drawing
 * then asks mEditor for fresh curve tables and marker corners, so the view keeps no curve data of
 * its own. Its own state is the tracking rectangle and the flag that enter and exit events switch.
 */
#include "ui/adjust/ToneCurveGraphView.h"

#include "foundation/NotificationCenter.h"
#include "kit/BezierPath.h"
#include "kit/Color.h"
#include "kit/Cursor.h"
#include "kit/GraphicsContext.h"
#include "ui/adjust/ToneGraphLook.h"

Quirel_ToneCurveGraphView::Quirel_ToneCurveGraphView(const fnd::Rect& frame) : kit::View(frame) {
  // Capturing this ties the callback to the view's lifetime; a copy of mEditor that outlived the
  // view would hold a dangling pointer.
  mEditor.onPost = [this](const std::string& name) { fnd::NotificationCenter::defaultCenter().post(name, this); };
  mEditor.onArrowCursor = [] { kit::Cursor::arrow().set(); };
}

Quirel_ToneCurveGraphView::~Quirel_ToneCurveGraphView() {
  if (mTrackTag != -1) removeTrackingRect(mTrackTag);
}

void Quirel_ToneCurveGraphView::replaceTrackingRect() {
  // A tag of -1 means nothing is registered yet. The old rectangle goes first, so at most one is
  // held and enter and exit events aren't doubled.
  if (mTrackTag != -1) removeTrackingRect(mTrackTag);
  mTrackTag = addTrackingRect(bounds(), nullptr, false);
}

void Quirel_ToneCurveGraphView::setFrame(const fnd::Rect& frame) {
  kit::View::setFrame(frame);
  replaceTrackingRect();
}

fnd::Point Quirel_ToneCurveGraphView::pointOf(const kit::Event& event) const {
  return convertPointFromView(event.locationInWindow(), nullptr);
}

void Quirel_ToneCurveGraphView::mouseDown(const kit::Event& event) {
  const fnd::Point p = pointOf(event);
  mEditor.mouseDown(p.x, p.y, (event.modifierFlags() & kit::kControlKeyMask) != 0);
  setNeedsDisplay(true);
}

void Quirel_ToneCurveGraphView::mouseDragged(const kit::Event& event) {
  const fnd::Point p = pointOf(event);
  mEditor.mouseDragged(p.x, p.y);
  setNeedsDisplay(true);
}

void Quirel_ToneCurveGraphView::mouseUp(const kit::Event& event) {
  const fnd::Point p = pointOf(event);
  mEditor.mouseUp(p.x, p.y);
  setNeedsDisplay(true);
}

void Quirel_ToneCurveGraphView::mouseEntered(const kit::Event&) { mEnterGraphFlg = true; }

void Quirel_ToneCurveGraphView::mouseExited(const kit::Event&) {
  kit::Cursor::arrow().set();
  mEnterGraphFlg = false;
}

void Quirel_ToneCurveGraphView::drawRect(const fnd::Rect& r) {
  // The constructor registers no rectangle, so the first draw or setFrame does; it comes before
  // the context check and so happens even when nothing can be painted.
  replaceTrackingRect();
  kit::GraphicsContext* ctx = kit::GraphicsContext::current();
  if (!ctx) return;
  ctx->setShouldAntialias(false);
  ctx->setFillColor(kit::Color::white());
  ctx->fillRect(bounds());
  kit::BezierPath grid;
  for (int k = 1; k <= 3; ++k) {
    const double x = r.origin.x + k * r.size.width / 4, y = r.origin.y + k * r.size.height / 4;
    grid.moveTo(fnd::Point(x, r.origin.y));
    grid.lineTo(fnd::Point(x, r.origin.y + r.size.height));
    grid.moveTo(fnd::Point(r.origin.x, y));
    grid.lineTo(fnd::Point(r.origin.x + r.size.width, y));
  }
  grid.setLineWidth(1);
  ctx->setStrokeColor(kit::Color::calibratedRGB(0.667, 0.667, 0.667, 1.0));
  ctx->strokePath(grid);

  setCustomCurve(*ctx, r);
}

void Quirel_ToneCurveGraphView::setCustomCurve(kit::GraphicsContext& gc, const fnd::Rect& r) {
  kit::GraphicsContext* ctx = &gc;
  ctx->setShouldAntialias(true);
  // Local copies are needed because drawToneCurve changes 255 to 254 in the table it is given.
  std::uint8_t red[256], green[256], blue[256];
  mEditor.outputCurves(red, green, blue);
  std::uint8_t* tables[4] = {nullptr, red, green, blue};
  const kit::Color colours[4] = {kit::Color::black(), kit::Color::red(), kit::Color::green(), kit::Color::blue()};
  const int channel = mEditor.channel();
  if (channel == 0) {
    ctx->setStrokeColor(kit::Color::black());
    Quirel_ToneGraphLook::drawToneCurve(*ctx, red, r);
  } else if (channel >= 1 && channel <= 3) {
    // The shown channel is stroked last to lie on top: for channel 2, red and blue come first,
    // then green.
    for (int c = 1; c <= 3; ++c) {
      if (c == channel) continue;
      ctx->setStrokeColor(colours[c]);
      Quirel_ToneGraphLook::drawToneCurve(*ctx, tables[c], r);
    }
    ctx->setStrokeColor(colours[channel]);
    Quirel_ToneGraphLook::drawToneCurve(*ctx, tables[channel], r);
  } else {
    return;
  }
  ctx->setShouldAntialias(false);
  for (const TagPoint& m : mEditor.markerCorners()) drawSquare(*ctx, m.h, m.v);
}

void Quirel_ToneCurveGraphView::drawSquare(kit::GraphicsContext& ctx, double x, double y) {
  ctx.setFillColor(kit::Color::white());
  ctx.fillRect(fnd::Rect(x, y, 5, 5));
  ctx.setFillColor(kit::Color::black());
  ctx.fillRect(fnd::Rect(x + 2, y + 2, 1, 1));
  // The half-unit inset keeps the 1-wide stroke inside the square: with x = 10 the path runs from
  // 10.5 to 14.5 and the stroke covers 10 to 15.
  kit::BezierPath frame = kit::BezierPath::withRect(fnd::Rect(x + 0.5, y + 0.5, 4, 4));
  frame.setLineWidth(1);
  ctx.setStrokeColor(kit::Color::black());
  ctx.strokePath(frame);
}
