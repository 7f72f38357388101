/*
 * Paints a picture button with a title and runs its own mouse loop for a press. drawRect() picks
 * the picture from the enabled state, mEnter and mDown. Between presses the tracking rectangle's
 * events set mEnter; during a press mouseDown() sets it by testing each event's position. The
 * title label is created by the first setTitle() and realigned by updateTitleTextField(), which
 * runs on resizing, on enabling and at each drawing.
 */
#include "ui/controls/ColorButton.h"

#include <cmath>

#include "kit/GraphicsContext.h"
#include "kit/MouseTracking.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "ui/controls/ClickHandshake.h"

Quirel_ColorButton::Quirel_ColorButton(const fnd::Rect& frame) : kit::Control(frame) { installTrackingRect(); }

Quirel_ColorButton::~Quirel_ColorButton() {
  if (mTrackingRectTag != -1) removeTrackingRect(mTrackingRectTag);
}

// A tag of -1 means that no rectangle is installed. The old one is removed first, so repeated
// calls from setFrame() and resetCursorRects() do not pile up rectangles.
void Quirel_ColorButton::installTrackingRect() {
  if (mTrackingRectTag != -1) removeTrackingRect(mTrackingRectTag);
  mTrackingRectTag = addTrackingRect(bounds(), nullptr, false);
}

void Quirel_ColorButton::setImage(const kit::Image& enter, const kit::Image& exit, const kit::Image& down,
                                  const kit::Image& disable) {
  mEnterImage = enter;
  mExitImage = exit;
  mDownImage = down;
  mDisableImage = disable;
  redraw();
}

void Quirel_ColorButton::setTitle(const std::string& title, const std::optional<kit::Color>& enabledColor,
                                  const std::optional<kit::Color>& disabledColor,
                                  const std::optional<kit::Font>& font) {
  if (!mTextF) {
    auto label = std::make_unique<kit::TextField>(fnd::Rect(0, 0, 0, kTitleHeight));
    label->setDrawsBackground(false);
    label->setBezeled(false);
    label->setBordered(false);
    label->setEditable(false);
    label->setSelectable(false);
    label->setAlignment(kit::TextAlignment::Center);
    mTextF = static_cast<kit::TextField*>(addSubview(std::move(label)));
  }
  mTextF->setStringValue(title);
  // An omitted colour clears the stored one, and the label then keeps the colour it has; an
  // omitted font keeps the old font.
  mEnabledTextColor = enabledColor;
  mDisabledTextColor = disabledColor;
  if (font) mTextF->setFont(*font);
  updateTitleTextField();
}

void Quirel_ColorButton::updateTitleTextField() {
  if (!mTextF) return;
  fnd::Rect label = mTextF->frame();
  double height = label.size.height;
  // Rounded down to a whole unit: a button 30 high with a label 17 high gives 6.5, so y is 6.
  double y = std::floor((bounds().size.height - height) * 0.5);
  fnd::Rect placed(label.origin.x, y, bounds().size.width, height);
  if (!(placed == label)) mTextF->setFrame(placed);
  const std::optional<kit::Color>& color = isEnabled() ? mEnabledTextColor : mDisabledTextColor;
  // Called while drawing: setting the colour again would ask for another drawing, for ever.
  if (color && !(mTextF->textColor() == *color)) mTextF->setTextColor(*color);
}

void Quirel_ColorButton::setEnabled(bool enabled) {
  kit::Control::setEnabled(enabled);
  updateTitleTextField();
  redraw();
}

void Quirel_ColorButton::setFrame(const fnd::Rect& frame) {
  // Compared before the base call replaces the old frame; only a real change needs a new tracking
  // rectangle.
  bool changed = !(frame == this->frame());
  kit::Control::setFrame(frame);
  updateTitleTextField();
  if (changed) installTrackingRect();
}

void Quirel_ColorButton::resetCursorRects() { installTrackingRect(); }

void Quirel_ColorButton::mouseEntered(const kit::Event&) {
  // The pointer-over picture is shown only for an enabled button in the key window.
  mEnter = isEnabled() && window() && window()->isKeyWindow();
  redraw();
}

void Quirel_ColorButton::mouseExited(const kit::Event&) {
  mEnter = false;
  if (isEnabled()) redraw();
}

void Quirel_ColorButton::mouseDown(const kit::Event& event) {
  mEnter = true;
  if (ignoresMultipleClicks() && event.clickCount() != 1) return;
  if (!isEnabled() || mDown) return;
  // Asked after the checks above, so a disabled or already pressed button announces nothing. When
  // the press is swallowed, mDownOnOffFlg is true again on return and the next press can act.
  if (!Quirel_ClickHandshake::pass(kButtonDownPost, this, mDownOnOffFlg)) return;
  mDown = true;
  redraw();
  bool releasedInside = false;
  kit::MouseTracking tracking(window());
  // Disabling the button while it is held ends the loop, and no action follows.
  while (isEnabled() && mDown) {
    // A press that ends without a release (MouseTracking) ends without an action.
    std::optional<kit::Event> next = tracking.next();
    if (!next) break;
    bool inside = bounds().contains(convertPointFromView(next->locationInWindow(), nullptr));
    if (next->type() == kit::EventType::LeftMouseUp) {
      releasedInside = inside;
      break;
    }
    if (inside != mEnter) {
      mEnter = inside;
      redraw();
    }
  }
  if (releasedInside && isEnabled() && mDown && hasAction()) {
    // Cleared before the action is sent, so code run by the action finds isDown() false.
    mDown = false;
    redraw();
    sendAction();
  }
  mDown = false;
  redraw();
}

void Quirel_ColorButton::drawImage(const kit::Image& image, double fraction) {
  if (!image.isValid()) return;
  image.drawInRect(bounds(), {}, fraction);
}

void Quirel_ColorButton::drawRect(const fnd::Rect&) {
  updateTitleTextField();
  kit::GraphicsContext* ctx = kit::GraphicsContext::current();
  if (!ctx) return;
  ctx->setFillColor(mBgColor ? *mBgColor : kit::Color::windowBackground());
  ctx->fillRect(bounds());
  // A disabled button without a picture of its own shows the exit picture at half opacity.
  if (!isEnabled()) {
    if (mDisableImage.isValid())
      drawImage(mDisableImage, 1.0);
    else
      drawImage(mExitImage, 0.5);
  } else if (mEnter) {
    drawImage(mDown ? mDownImage : mEnterImage, 1.0);
  } else {
    // Also reached during a press while the pointer is outside: mDown is still true, but the
    // button looks released.
    drawImage(mExitImage, 1.0);
  }
}
