/*
 * Filters a panel's events before the kit dispatches them. Mouse moves and exits update three
 * flags that decide when the dialog is told to redraw, and a left press outside the content must
 * pass the title-bar rules first. Option key posts follow the dispatch.
 */
#include "ui/controls/FloatingPanel.h"

#include "foundation/NotificationCenter.h"
#include "kit/MouseTracking.h"

void Quirel_FloatingPanel::post(const char* name) { fnd::NotificationCenter::defaultCenter().post(name, this); }

fnd::Rect Quirel_FloatingPanel::titleButtonBand() const {
  const fnd::Rect close = standardWindowButtonFrame(kit::WindowButton::Close);
  // With the close button at x 8 and a zoom rectangle at x 48, 14 wide, the width is 48 + 14 - 8 =
  // 54, so the band ends at x 62.
  return fnd::Rect(close.origin.x, close.origin.y, mFinalZoomRect.origin.x + mFinalZoomRect.size.width - close.origin.x,
                   contentRectSize().height);
}

void Quirel_FloatingPanel::trackTitleButtons(fnd::Point at, bool inContent) {
  if (inContent) {
    if (mTitleBtnFlg2) {
      post(kFinalRefreshPost);
      mTitleBtnFlg2 = false;
    }
  } else if (titleButtonBand().contains(at)) {
    post(kFinalRefreshPost);
    // Each flag belongs to a different way out of the band, so all are armed together and each way
    // out posts once until the band is entered again.
    mTitleBtnFlg1 = mTitleBtnFlg2 = mTitleBtnFlg3 = true;
  } else if (mTitleBtnFlg1) {
    post(kFinalRefreshPost);
    mTitleBtnFlg1 = false;
  }
}

bool Quirel_FloatingPanel::passTitleBarDown(fnd::Point at) {
  // The buttons are tested before the title-bar switch, so a click on one follows mEnabled even
  // while title-bar presses are swallowed.
  for (kit::WindowButton button : testedButtons())
    if (standardWindowButtonFrame(button).contains(at)) return mEnabled;
  if (mTitleDownOnOff) return true;
  // The press and everything up to its release go nowhere; the wait also ends when the
  // panel closes or the application ends.
  kit::MouseTracking::untilRelease(this);
  return false;
}

void Quirel_FloatingPanel::sendEvent(const kit::Event& event) {
  const fnd::Point at = event.locationInWindow();
  const fnd::Size content = contentRectSize();
  const bool inContent = at.x >= 0 && at.y >= 0 && at.x < content.width && at.y < content.height;
  switch (event.type()) {
    case kit::EventType::MouseMoved:
      trackTitleButtons(at, inContent);
      break;
    case kit::EventType::MouseExited:
      if (mTitleBtnFlg3) {
        post(kFinalRefreshPost);
        mTitleBtnFlg3 = false;
      }
      break;
    case kit::EventType::LeftMouseDown:
      // Returning here skips the dispatch below, so a refused press never reaches the kit.
      if (!inContent && !passTitleBarDown(at)) return;
      break;
    default:
      break;
  }
  kit::Panel::sendEvent(event);
  if (event.type() == kit::EventType::FlagsChanged)
    post((event.modifierFlags() & kit::kAlternateKeyMask) ? kOptionKeyDownPost : kOptionKeyUpPost);
}
