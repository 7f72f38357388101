/*
 * Turns a click or a matching key into a state change and an action, and draws the button for its
 * type, bezel and state. Mouse and keyboard presses come through Control and end in clicked(),
 * which sets the new state by type and then sends the action; performKeyEquivalent gets there
 * through performClick. drawRect takes one of three paths: a mark with its title, a disclosure
 * triangle, or a face whose content drawTitleAndImage lays out.
 */
#include "kit/Button.h"

#include <algorithm>
#include <cmath>

#include "kit/Accessibility.h"
#include "kit/ControlDrawing.h"
#include "kit/InputGate.h"
#include "kit/Window.h"

namespace kit {

using fnd::Rect;

namespace {
constexpr double kMarkSize = 14;  // check box and radio button
constexpr double kMarkGap = 4;
}  // namespace

Button::Button(const Rect& frame) : Control(frame) {}
Button::~Button() = default;

// An unchanged title returns early, sparing a redraw and a notice to accessibility.
void Button::setTitle(const std::string& title) {
  if (title_ == title) return;
  title_ = title;
  setNeedsDisplay(true);
  accessibility::nameChanged(*this);
}

void Button::setButtonType(ButtonType type) {
  type_ = type;
  setNeedsDisplay(true);
}

void Button::setBezelStyle(BezelStyle style) {
  bezel_ = style;
  setNeedsDisplay(true);
}

void Button::setBordered(bool on) {
  bordered_ = on;
  setNeedsDisplay(true);
}

void Button::setImage(const Image& image) {
  image_ = image;
  // A first image would stay unseen under NoImage, so the position moves to ImageOverlaps. A
  // caller that wants NoImage with an image in place must set the position after the image.
  if (imagePosition_ == ImagePosition::NoImage && image.isValid()) imagePosition_ = ImagePosition::ImageOverlaps;
  setNeedsDisplay(true);
}

void Button::setAlternateImage(const Image& image) {
  alternateImage_ = image;
  setNeedsDisplay(true);
}

void Button::setImagePosition(ImagePosition position) {
  imagePosition_ = position;
  setNeedsDisplay(true);
}

void Button::setKeyEquivalent(const std::string& key) {
  keyEquivalent_ = key;
  setNeedsDisplay(true);
}

bool Button::performKeyEquivalent(const Event& event) {
  // Only where a press would reach it (InputGate): a button under a busy window's overlay.
  if (keyEquivalent_.empty() || !InputGate::reaches(*this)) return false;
  if (event.type() != EventType::KeyDown) return false;
  unsigned relevant = kShiftKeyMask | kControlKeyMask | kAlternateKeyMask | kCommandKeyMask;
  // Just these four modifiers are compared, so other flag bits do not block the key, while an
  // extra Shift does.
  if ((event.modifierFlags() & relevant) != (keyModifiers_ & relevant)) return false;
  // With a modifier mask the key's plain character counts, as Control may change what characters()
  // holds; the next test accepts characters() as well.
  const std::string& chars = keyModifiers_ ? event.charactersIgnoringModifiers() : event.characters();
  if (chars != keyEquivalent_ && event.characters() != keyEquivalent_) return false;
  return performClick();
}

bool Button::isDefaultButton() const {
  if (type_ != ButtonType::MomentaryPushIn && type_ != ButtonType::MomentaryLight) return false;
  const Window* w = window();
  if (w && w->defaultButton() == this) return true;
  return keyEquivalent_ == "\r" && keyModifiers_ == 0;
}

void Button::clicked() {
  switch (type_) {
    case ButtonType::Switch:
    case ButtonType::PushOnPushOff:
    case ButtonType::Toggle:
    case ButtonType::OnOff:
      // With mixed allowed the order is off, on, mixed, off; without it, a click on a mixed button
      // still goes to off.
      if (allowsMixed_ && state() == kOnState)
        setState(kMixedState);
      else
        setState(state() == kOffState ? kOnState : kOffState);
      break;
    case ButtonType::Radio:
      // Turns on this button alone: others of a group are not touched here, and a click on one
      // already on sends the action again.
      setState(kOnState);
      break;
    default:
      break;
  }
  // Sent last, so that the action reads the new state.
  sendAction();
}

const Image& Button::shownImage() const {
  // Mixed counts as on here.
  bool on = state() != kOffState;
  if (on && alternateImage_.isValid() &&
      (type_ == ButtonType::Toggle || type_ == ButtonType::OnOff || type_ == ButtonType::PushOnPushOff ||
       type_ == ButtonType::Switch || type_ == ButtonType::Radio))
    return alternateImage_;
  if (isHighlighted() && type_ == ButtonType::MomentaryChange && alternateImage_.isValid()) return alternateImage_;
  return image_;
}

void Button::drawTitleAndImage(const Rect& area, bool enabled) {
  const Image& img = shownImage();
  Color color = look::textColor(enabled);
  bool hasImage = img.isValid() && imagePosition_ != ImagePosition::NoImage;
  if (hasImage && (imagePosition_ == ImagePosition::ImageOnly || title_.empty() ||
                   imagePosition_ == ImagePosition::ImageOverlaps)) {
    img.drawInRect(look::fittedImageRect(img, area), {}, enabled ? 1.0 : 0.5);
    if (imagePosition_ == ImagePosition::ImageOverlaps)
      look::textLine(title_, area, font(), color, TextAlignment::Center);
    return;
  }
  if (hasImage && imagePosition_ == ImagePosition::ImageLeft) {
    // Image and title are centred as one group with 4 between them. In an area from x 6 to 94, an
    // image 16 wide and a title 40 wide make 60, so the image starts at 20 and the title at 40. A
    // group too wide for the area starts at its left edge.
    Rect imgRect = look::fittedImageRect(img, Rect(area.minX(), area.minY(), area.size.height, area.size.height));
    double textWidth = font().widthOfString(title_);
    double total = imgRect.size.width + 4 + textWidth;
    double x = std::max(area.minX(), std::round(area.midX() - total / 2));
    imgRect.origin.x = x;
    img.drawInRect(imgRect, {}, enabled ? 1.0 : 0.5);
    look::textLine(title_, Rect(x + imgRect.size.width + 4, area.minY(), area.maxX() - x - imgRect.size.width - 4,
                                area.size.height),
                   font(), color, TextAlignment::Left);
    return;
  }
  if (hasImage) {
    img.drawInRect(look::fittedImageRect(img, area), {}, enabled ? 1.0 : 0.5);
  }
  look::textLine(title_, area, font(), color, TextAlignment::Center);
}

fnd::Size Button::cellSize() const {
  if (type_ != ButtonType::Switch && type_ != ButtonType::Radio) return frame().size;
  // A title 50.3 wide gives 18 + 4 + 51 = 73; rounding up leaves room for its last fraction.
  double width = kMarkSize + 4;
  double height = kMarkSize + 4;
  if (!title_.empty()) {
    width += kMarkGap + std::ceil(font().widthOfString(title_));
    height = std::max(height, std::ceil(font().lineHeight()));
  }
  return fnd::Size(width, height);
}

void Button::drawRect(const Rect&) {
  Rect b = bounds();
  bool enabled = isEnabled();
  bool pressed = isHighlighted();
  if (type_ == ButtonType::Switch || type_ == ButtonType::Radio) {
    double size = std::min(kMarkSize, b.size.height);
    Rect box(b.minX() + 1, std::round(b.midY() - size / 2), size, size);
    if (type_ == ButtonType::Switch)
      look::checkBox(box, state(), pressed, enabled);
    else
      look::radioButton(box, state() != kOffState, pressed, enabled);
    Rect text(box.maxX() + kMarkGap, b.minY(), std::max(0.0, b.maxX() - box.maxX() - kMarkGap), b.size.height);
    look::textLine(title_, text, font(), look::textColor(enabled), TextAlignment::Left);
    return;
  }
  if (bezel_ == BezelStyle::Disclosure) {
    look::disclosureTriangle(b, state() != kOffState, enabled);
    return;
  }
  if (bordered_) {
    // A PushOnPushOff button stays drawn as pressed while it is on.
    bool shownPressed = pressed || ((type_ == ButtonType::PushOnPushOff) && state() == kOnState);
    // Half the height caps the corner: a rounded button 24 high gets 6, one 10 high gets 5.
    double radius = bezel_ == BezelStyle::Rounded ? std::min(6.0, b.size.height / 2) : 0;
    if (bezel_ == BezelStyle::ShadowlessSquare || bezel_ == BezelStyle::SmallSquare) radius = 0;
    const Rect face = b.insetBy(bezel_ == BezelStyle::Rounded ? 2 : 0, bezel_ == BezelStyle::Rounded ? 2 : 0);
    look::bezel(face, radius, shownPressed, enabled);
    if (enabled && isDefaultButton()) look::defaultButtonRing(face, radius);
  } else if (pressed) {
    Color::calibratedWhite(0, 0.15).setFill();
    BezierPath::fillRect(b);
  }
  drawTitleAndImage(b.insetBy(bordered_ ? 6 : 0, 0), enabled);
}

}  // namespace kit
