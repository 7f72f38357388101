/*
 * Keeps the drawing state (transform, colours, clip) with its save stack, and passes drawing on to
 * the do... methods a subclass supplies. One process-wide pointer names the current context; a
 * Scope sets it and puts the previous one back.
 */
#include "kit/GraphicsContext.h"

#include <numbers>

namespace kit {

namespace {
GraphicsContext* gCurrentContext = nullptr;
}  // namespace

GraphicsContext::~GraphicsContext() {
  // Leaves no dangling current pointer when a context dies while it is current.
  if (gCurrentContext == this) gCurrentContext = nullptr;
}

GraphicsContext* GraphicsContext::current() { return gCurrentContext; }

// Scopes nest through previous_, so they must end in the reverse order of their making.
GraphicsContext::Scope::Scope(GraphicsContext* ctx) : previous_(gCurrentContext) { gCurrentContext = ctx; }
GraphicsContext::Scope::~Scope() { gCurrentContext = previous_; }

void GraphicsContext::saveGraphicsState() { stack_.push_back(state_); }

void GraphicsContext::restoreGraphicsState() {
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
}

void GraphicsContext::translate(double dx, double dy) { state_.ctm = state_.ctm.translated(dx, dy); }
void GraphicsContext::rotateByDegrees(double degrees) {
  state_.ctm = state_.ctm.rotated(degrees * std::numbers::pi / 180.0);
}
void GraphicsContext::scale(double sx, double sy) { state_.ctm = state_.ctm.scaled(sx, sy); }
void GraphicsContext::concat(const fnd::AffineTransform& t) { state_.ctm = t.concat(state_.ctm); }

void GraphicsContext::clipToRect(const fnd::Rect& rect) {
  fnd::Rect r = state_.ctm.apply(rect.standardized());
  // The clip is stored in the context's own space, so later transforms do not move it. A first
  // clip is taken whole; later ones only narrow it: x 0 to 10, then 5 to 20, leaves 5 to 10. Only
  // restoring a saved state widens it again.
  state_.clip = state_.hasClip ? state_.clip.intersection(r) : r;
  state_.hasClip = true;
}

void GraphicsContext::fillPath(const BezierPath& path) {
  if (!path.isEmpty()) doFillPath(path);
}
void GraphicsContext::strokePath(const BezierPath& path) {
  if (!path.isEmpty()) doStrokePath(path);
}
void GraphicsContext::drawImage(const Image& image, const fnd::Rect& into, const fnd::Rect& from, double opacity) {
  doDrawImage(image, into, from, opacity);
}
void GraphicsContext::drawText(const std::string& text, const fnd::Rect& in, const Font& font, const Color& color,
                               TextAlignment alignment) {
  if (!text.empty()) doDrawText(text, in, font, color, alignment);
}
void GraphicsContext::drawText(const std::string& text, fnd::Point at, const Font& font, const Color& color) {
  // The width gets one spare point so that a line measured at exactly its own width does not wrap.
  fnd::Size s = font.sizeOfString(text);
  drawText(text, fnd::Rect(at, {s.width + 1, s.height}), font, color, TextAlignment::Left);
}

}  // namespace kit
