#pragma once

// Private to kit: the window manager's maximise of a window that does not follow it, step by step.

#include <optional>

#include "foundation/Geometry.h"

namespace kit {

// A window manager sends the sizes of a maximise and its maximised mark in its own order: fluxbox
// gives the size before the mark, and after the mark is gone still gives back one direction
// after the other. Neither a size nor the mark alone says whose a size is; this keeps what a
// window needs to end at its own size, and to remember no other, whatever the order.
class MaximiseSteps {
 public:
  // A size the manager gave the window: `own` the window's own, `fillsScreen` reaching across
  // the screen one way as a maximise does, `follows` the window would take it maximised.
  // True when it is a step of a maximise the window refused, to be answered with its own size.
  bool answeredWithOwnSize(bool own, bool fillsScreen, bool follows);
  // The window took a size as the user's, `before` its frame until then. One that fills the
  // screen may be a maximise whose mark has not come yet.
  void took(const fnd::Rect& before, bool fillsScreen);
  // The window refused a maximise: the manager's steps out of it follow. Answers the frame to go
  // back to where the size taken last was that maximise's.
  std::optional<fnd::Rect> refused();
  bool leaving() const { return leaving_; }

 private:
  bool leaving_ = false;
  std::optional<fnd::Rect> before_;
};

}  // namespace kit
