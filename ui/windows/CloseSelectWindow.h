#pragma once

#include "kit/Window.h"

// The window of the close-select question and of the save-folder notice. Once answered it takes
// no more events, so a late click cannot answer twice.
class Quirel_CloseSelectWindow : public kit::Window {
 public:
  Quirel_CloseSelectWindow(const fnd::Rect& contentRect, unsigned styleMask) : kit::Window(contentRect, styleMask) {}

  void setStopEvent(bool on) { mStopEvent = on; }
  bool stopEvent() const { return mStopEvent; }
  bool acceptsUserInput() const override { return !mStopEvent; }
  // The close-select question has no cancel: its one button carries the choice made in it, which
  // may be to close the program, so neither Escape nor the window manager's close answers it
  // (the close is refused, as for any window without a close button or a cancel). The notice's
  // OK answers both.
  void setAnswersEscape(bool on) { mAnswersEscape = on; }
  void cancelOperation() override {
    if (mAnswersEscape) kit::Window::cancelOperation();
  }
  bool acceptsWindowManagerClose() const override { return mAnswersEscape; }

 private:
  bool mStopEvent = false;
  bool mAnswersEscape = true;
};
