#pragma once

#include "kit/Window.h"

// The window of the close-select question and of the save-folder notice. Once answered it takes
// no more events, so a late click cannot answer twice.
class Quirel_CloseSelectWindow : public kit::Window {
 public:
  Quirel_CloseSelectWindow(const fnd::Rect& contentRect, unsigned styleMask) : kit::Window(contentRect, styleMask) {}

  void setStopEvent(bool on) { mStopEvent = on; }
  bool stopEvent() const { return mStopEvent; }
  void sendEvent(const kit::Event& event) override;
  // The close-select question has no cancel: its one button carries the choice made in it, which
  // may be to close the program, so Escape answers nothing there. The notice's OK answers it.
  void setAnswersEscape(bool on) { mAnswersEscape = on; }
  void cancelOperation() override {
    if (mAnswersEscape) kit::Window::cancelOperation();
  }

 private:
  bool mStopEvent = false;
  bool mAnswersEscape = true;
};
