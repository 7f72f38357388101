/*
 * Runs an image button whose look depends on whether it is enabled, whether the pointer counts as
 * over it (mEnter), whether it is pressed (mDown) and whether its state is on. The tracking
 * rectangle drives mEnter between presses, while mouseDown runs its own event loop and drives
 * mDown and the state until the release. The handlers only change these values and ask for a
 * redraw; drawRect then chooses the look from them.
 */
#include "ui/controls/ToolButton.h"

#include <cmath>

#include "kit/BezierPath.h"
#include "kit/Color.h"
#include "kit/GraphicsContext.h"
#include "kit/MouseTracking.h"
#include "kit/Window.h"
#include "ui/controls/ClickHandshake.h"

Quirel_ToolButton::Quirel_ToolButton(const fnd::Rect& frame) : kit::Control(frame) { installTrackingRect(); }

Quirel_ToolButton::~Quirel_ToolButton() {
  if (mTrackingRectTag != -1) removeTrackingRect(mTrackingRectTag);
}

void Quirel_ToolButton::installTrackingRect() {
  // The old rectangle goes first, so the button has at most one installed at a time.
  if (mTrackingRectTag != -1) removeTrackingRect(mTrackingRectTag);
  // A replacement starts where the hover look is: the window rebuilds the rectangles right
  // after the pointer entered, and the exit must still come.
  mTrackingRectTag = addTrackingRect(bounds(), nullptr, mEnter);
}

void Quirel_ToolButton::setFrame(const fnd::Rect& frame) {
  // Compared before the base call, which replaces the old frame.
  const bool changed = !(frame == this->frame());
  kit::Control::setFrame(frame);
  if (changed) installTrackingRect();
}

void Quirel_ToolButton::resetCursorRects() {
  kit::Control::resetCursorRects();
  installTrackingRect();
}

void Quirel_ToolButton::setImage(const kit::Image& enter, const kit::Image& exit, const kit::Image& disable) {
  mEnterImage = enter;
  mExitImage = exit;
  mDisableImage = disable;
}

void Quirel_ToolButton::setState(int state) {
  kit::Control::setState(state);
  setNeedsDisplay();
}

void Quirel_ToolButton::setEnabled(bool enabled) {
  kit::Control::setEnabled(enabled);
  // The base setter is enough here, since the redraw is requested below in either case.
  if (!enabled) kit::Control::setState(kit::kOffState);
  setNeedsDisplay();
}

void Quirel_ToolButton::setLook(bool down, int state) {
  // The tracking loop calls this for each event it receives, so a redraw is requested only when
  // something changes.
  if (mDown == down && this->state() == state) return;
  mDown = down;
  kit::Control::setState(state);
  setNeedsDisplay();
}

void Quirel_ToolButton::mouseDown(const kit::Event& event) {
  // The second press of a double click has a count of 2 and is ignored, and mDown blocks a press
  // that arrives while another is still being handled.
  if (!isEnabled() || mDown || event.clickCount() != 1) return;
  if (!Quirel_ClickHandshake::pass(kToolButtonDownPost, this, mDownOnOffFlg)) return;
  // A press can come while the hover look is off, for instance when the pointer entered while the
  // window was not key; drawRect shows the pressed look only with mEnter on.
  mEnter = true;
  setLook(true, kit::kOnState);
  // The press also ends without an action when the button is disabled meanwhile.
  kit::MouseTracking tracking(window(), [this] { return !isEnabled(); });
  for (;;) {
    std::optional<kit::Event> next = tracking.next();
    // Tracking ended without a release; clearing mDown keeps the action below from being sent.
    if (!next) {
      mDown = false;
      setNeedsDisplay();
      break;
    }
    const bool up = next->type() == kit::EventType::LeftMouseUp;
    if (bounds().contains(convertPointFromView(next->locationInWindow(), nullptr))) {
      setLook(true, kit::kOnState);
    } else {
      // Only a release outside clears mEnter. During a drag outside it is left alone, because
      // setLook does not turn it on again when the pointer comes back.
      if (up) mEnter = false;
      setLook(false, kit::kOffState);
    }
    if (up) break;
  }
  // After a release, mDown is still true only if the pointer was inside. It stays true while the
  // action runs, so a press handled during the action is ignored.
  if (isEnabled() && mDown && hasAction()) sendAction();
  mDown = false;
  setNeedsDisplay();
}

void Quirel_ToolButton::mouseEntered(const kit::Event&) {
  mEnter = isEnabled() && window() && window()->isKeyWindow();
  setNeedsDisplay();
}

void Quirel_ToolButton::mouseExited(const kit::Event&) {
  mEnter = false;
  // The disabled look does not depend on mEnter, so it needs no redraw.
  if (isEnabled()) setNeedsDisplay();
}

void Quirel_ToolButton::drawImage(const kit::Image& image, double fraction) {
  if (!image.isValid()) return;
  const fnd::Size b = bounds().size;
  const fnd::Size i = image.size();
  // A 16-point-wide picture in a 25-point-wide button gives (25 - 16) * 0.5 = 4.5, which is
  // rounded down to 4.
  image.drawAtPoint(fnd::Point{std::floor((b.width - i.width) * 0.5), std::floor((b.height - i.height) * 0.5)}, {},
                    fraction);
}

void Quirel_ToolButton::strokeEdge(fnd::Point from, fnd::Point to, const kit::Color& color) {
  color.set();
  kit::BezierPath edge;
  edge.setLineWidth(1.0);
  edge.setLineCapStyle(kit::LineCapStyle::Square);
  edge.moveTo(from);
  edge.lineTo(to);
  edge.stroke();
}

void Quirel_ToolButton::drawRect(const fnd::Rect&) {
  kit::GraphicsContext* ctx = kit::GraphicsContext::current();
  if (!ctx) return;
  const fnd::Rect b = bounds();
  const double top = b.origin.y + b.size.height;
  const double right = b.origin.x + b.size.width;
  auto sunkenEdges = [&] {
    strokeEdge({0, 0}, {0, top}, kit::Color::darkGray());
    strokeEdge({0, top}, {right, top}, kit::Color::darkGray());
  };
  ctx->setFillColor(kit::Color::windowBackground());
  ctx->fillRect(b);
  if (!isEnabled()) {
    if (mDisableImage.isValid())
      drawImage(mDisableImage, 1.0);
    else
      drawImage(mExitImage, 0.5);
    return;
  }
  if (mEnter) {
    if (mDown) {
      ctx->setFillColor(kit::Color::gray());
      ctx->fillRect(b);
      sunkenEdges();
      drawImage(mEnterImage, 0.5);
      return;
    }
    if (state() == kit::kOnState) {
      ctx->setFillColor(kit::Color::controlShadow());
      ctx->fillRect(b);
      sunkenEdges();
    } else {
      strokeEdge({0, 0}, {0, top}, kit::Color::white());
      strokeEdge({0, top}, {right, top}, kit::Color::white());
      strokeEdge({0, 0}, {right - 1, 0}, kit::Color::darkGray());
      strokeEdge({right, 0}, {right, top}, kit::Color::darkGray());
    }
    drawImage(mEnterImage, 1.0);
    return;
  }
  // Without mEnter, mDown has no effect on the look; only the latched state does.
  if (state() == kit::kOnState) {
    ctx->setFillColor(kit::Color::controlShadow());
    ctx->fillRect(b);
    sunkenEdges();
  }
  drawImage(mExitImage, 1.0);
}
