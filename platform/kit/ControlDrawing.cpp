/*
 * Draws the controls' shared look with paths, grey levels and the theme colours, and works out
 * where text and images go. roundedRect gives the outline to bezel, defaultButtonRing and
 * focusRing, and checkBox lays its mark over a bezel. Each drawing sets its fill or stroke colour
 * just before the path that uses it, and fills come before outlines. The check mark and the open
 * triangle are laid out with y growing upwards. Nothing is kept here between calls.
 */
#include "kit/ControlDrawing.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QString>

#include "kit/QtBridge.h"

namespace kit::look {

using fnd::Point;
using fnd::Rect;

// Walks once round the rectangle from the minY edge, a straight side and then a quarter curve at
// each corner, and ends where it began. curveTo takes the end point first, then the two control
// points.
BezierPath roundedRect(const Rect& r, double radius) {
  double k = radius * 0.5523;  // control distance of a quarter circle
  radius = std::min({radius, r.size.width / 2, r.size.height / 2});
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  BezierPath p;
  p.moveTo({x0 + radius, y0});
  p.lineTo({x1 - radius, y0});
  p.curveTo({x1, y0 + radius}, {x1 - radius + k, y0}, {x1, y0 + radius - k});
  p.lineTo({x1, y1 - radius});
  p.curveTo({x1 - radius, y1}, {x1, y1 - radius + k}, {x1 - radius + k, y1});
  p.lineTo({x0 + radius, y1});
  p.curveTo({x0, y1 - radius}, {x0 + radius - k, y1}, {x0, y1 - radius + k});
  p.lineTo({x0, y0 + radius});
  p.curveTo({x0 + radius, y0}, {x0, y0 + radius - k}, {x0 + radius - k, y0});
  p.closePath();
  return p;
}

void bezel(const Rect& rect, double radius, bool pressed, bool enabled) {
  // Half a unit inwards, so that the outline of width 1 covers the outermost unit of the rectangle
  // and does not spill over its edge.
  Rect r = rect.insetBy(0.5, 0.5);
  BezierPath p = roundedRect(r, radius);
  Color fill = pressed ? Color::calibratedWhite(0.72) : Color::calibratedWhite(0.97);
  // Disabled wins over pressed: a disabled bezel looks the same in both cases.
  if (!enabled) fill = Color::calibratedWhite(0.93);
  fill.setFill();
  p.fill();
  (enabled ? Color::calibratedWhite(0.55) : Color::calibratedWhite(0.75)).setStroke();
  p.setLineWidth(1);
  // Stroked after the fill, which would otherwise cover the inner half of the line.
  p.stroke();
}

void defaultButtonRing(const Rect& rect, double radius) {
  // A line of width 2 centred 1 unit inside covers the outer 2 units of the rectangle and stays
  // within it.
  BezierPath p = roundedRect(rect.insetBy(1, 1), radius);
  p.setLineWidth(2);
  Color::keyboardFocusIndicator().withAlphaComponent(0.8).setStroke();
  p.stroke();
}

void checkBox(const Rect& box, int state, bool pressed, bool enabled) {
  bezel(box, 3, pressed, enabled);
  // Off leaves the bare bezel. Below, a positive state gives the check mark and a negative one the
  // dash.
  if (state == 0) return;
  BezierPath mark;
  mark.setLineWidth(2);
  if (state > 0) {
    // Fractions of the box, so the mark scales with it. In a 20 x 20 box at the origin it runs
    // from (4.4, 10.4) down to (8.4, 5) and up to (16, 15.6).
    mark.moveTo({box.minX() + box.size.width * 0.22, box.minY() + box.size.height * 0.52});
    mark.lineTo({box.minX() + box.size.width * 0.42, box.minY() + box.size.height * 0.25});
    mark.lineTo({box.minX() + box.size.width * 0.80, box.minY() + box.size.height * 0.78});
  } else {
    mark.moveTo({box.minX() + box.size.width * 0.25, box.midY()});
    mark.lineTo({box.minX() + box.size.width * 0.75, box.midY()});
  }
  (enabled ? Color::calibratedWhite(0.1) : Color::calibratedWhite(0.6)).setStroke();
  mark.stroke();
}

void radioButton(const Rect& box, bool on, bool pressed, bool enabled) {
  Rect r = box.insetBy(0.5, 0.5);
  BezierPath circle = BezierPath::withOvalInRect(r);
  (pressed ? Color::calibratedWhite(0.72) : Color::calibratedWhite(enabled ? 0.97 : 0.93)).setFill();
  circle.fill();
  (enabled ? Color::calibratedWhite(0.55) : Color::calibratedWhite(0.75)).setStroke();
  circle.stroke();
  if (!on) return;
  // The dot is sized by the width alone and centred, so it stays round even in a box that is not
  // square: a width of 20 gives a dot 8.4 across.
  double d = box.size.width * 0.42;
  (enabled ? Color::calibratedWhite(0.1) : Color::calibratedWhite(0.6)).setFill();
  BezierPath::withOvalInRect(Rect(box.midX() - d / 2, box.midY() - d / 2, d, d)).fill();
}

void disclosureTriangle(const Rect& box, bool open, bool enabled) {
  // The shorter side sets the size, so the triangle fits a box of any proportions: 20 x 10 gives s
  // = 6.
  double s = std::min(box.size.width, box.size.height) * 0.6;
  double cx = box.midX(), cy = box.midY();
  BezierPath t;
  if (open) {
    // With s = 6 the base is 6 wide and lies 1.5 above the centre, with the tip 3 below it. The
    // closed form is the same shape turned on its side.
    t.moveTo({cx - s / 2, cy + s / 4});
    t.lineTo({cx + s / 2, cy + s / 4});
    t.lineTo({cx, cy - s / 2});
  } else {
    t.moveTo({cx - s / 4, cy + s / 2});
    t.lineTo({cx + s / 2, cy});
    t.lineTo({cx - s / 4, cy - s / 2});
  }
  t.closePath();
  (enabled ? Color::calibratedWhite(0.35) : Color::calibratedWhite(0.7)).setFill();
  t.fill();
}

void textLine(const std::string& text, const Rect& rect, const Font& font, const Color& color,
              TextAlignment alignment) {
  GraphicsContext* ctx = GraphicsContext::current();
  if (!ctx || text.empty()) return;
  double h = font.lineHeight();
  double y = ctx->isFlipped() ? rect.minY() + (rect.size.height - h) / 2 : rect.minY() + (rect.size.height - h) / 2;
  // Saved so that the clip set next ends with this line of text and does not cut what is drawn
  // afterwards.
  ctx->saveGraphicsState();
  ctx->clipToRect(rect);
  // One line only: a rectangle wide enough never breaks, the clip trims the rest.
  double width = std::max(rect.size.width, font.widthOfString(text) + 2);
  double x = rect.minX();
  // Text too wide for the rectangle is set from the left whatever was asked, so that its beginning
  // shows and the clip takes its end.
  if (width > rect.size.width && alignment != TextAlignment::Left && alignment != TextAlignment::Natural) {
    alignment = TextAlignment::Left;
  }
  // The y is rounded down to a whole unit: a 15 high line in a 22 high rectangle at 0 goes to 3,
  // not 3.5.
  ctx->drawText(text, Rect(x, std::floor(y), width, h), font, color, alignment);
  ctx->restoreGraphicsState();
}

std::string elidedText(const std::string& text, const Font& font, double width) {
  if (font.widthOfString(text) <= width) return text;
  const QFontMetricsF metrics(bridge::toQFont(font));
  // Qt does the cutting with its own metrics of the same font. A negative width, from a layout
  // with no room left, counts as 0.
  return metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, std::max(0.0, width)).toStdString();
}

Rect fittedImageRect(const Image& image, const Rect& into) {
  if (!image.isValid()) return Rect();
  fnd::Size s = image.size();
  // The 1.0 in the minimum prevents enlarging, and the lower bounds of 1 keep an empty side from
  // dividing by zero. A 64 x 32 image into 32 x 32 gets 0.5 and becomes 32 x 16, placed 8 from the
  // minY edge.
  double scale = std::min({1.0, into.size.width / std::max(1.0, s.width), into.size.height / std::max(1.0, s.height)});
  double w = s.width * scale, h = s.height * scale;
  return Rect(std::round(into.midX() - w / 2), std::round(into.midY() - h / 2), w, h);
}

void bezelBorder(const Rect& rect) {
  Color::calibratedWhite(0.6).setStroke();
  BezierPath::strokeRect(rect.insetBy(0.5, 0.5));
}

Color textColor(bool enabled) { return enabled ? Color::controlText() : Color::disabledControlText(); }

void focusRing(const Rect& bounds) {
  // The band takes 3 units on each side, so anything under 6 has no room for it.
  if (bounds.size.width < 6 || bounds.size.height < 6) return;
  BezierPath band = roundedRect(bounds.insetBy(1.5, 1.5), 4);
  band.setLineWidth(3);
  Color::keyboardFocusIndicator().withAlphaComponent(1.0).setStroke();
  band.stroke();
  // The band covers 0 to 3 units in from the edge. This line of width 1, centred at 3.5, covers 3
  // to 4 and so touches it without overlap.
  BezierPath inner = roundedRect(bounds.insetBy(3.5, 3.5), 3);
  inner.setLineWidth(1);
  Color::calibratedWhite(1.0, 0.9).setStroke();
  inner.stroke();
}

}  // namespace kit::look
