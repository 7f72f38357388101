#include "kit/MaximiseSteps.h"

namespace kit {

bool MaximiseSteps::answeredWithOwnSize(bool own, bool fillsScreen, bool follows) {
  if (!leaving_ || own) return false;
  if (fillsScreen) return !follows;
  // A size of the user's own ends the way out. The window's own size does not: the manager can
  // give it back between two of its steps (the window's request answered) and send one more.
  leaving_ = false;
  return false;
}

void MaximiseSteps::took(const fnd::Rect& before, bool fillsScreen) {
  if (fillsScreen)
    before_ = before;
  else
    before_.reset();
}

std::optional<fnd::Rect> MaximiseSteps::refused() {
  leaving_ = true;
  std::optional<fnd::Rect> back = before_;
  before_.reset();
  return back;
}

}  // namespace kit
