#pragma once

#include <vector>

namespace kit {

class View;

// The keyboard's way through a window: every view that can become key view, in reading order,
// found from the views' frames rather than written down per window. Siblings are read in rows
// from the top (views whose heights overlap by half form a row), each row from the left; a view
// comes before its own subviews (a tab view's tabs before the controls of its page).
//
// Links written by hand (View::setNextKeyView) are kept: an open chain of links is read as one
// run, in link order, where its first view comes in reading order; a closed loop keeps the focus
// among its own views (and where it is when none of the others can take it).
class KeyViewLoop {
 public:
  // The views of the tree under root (root included) that can become key view, in the order Tab
  // walks them outside closed loops.
  static std::vector<View*> readingOrder(View* root);
  // Where Tab (forward) or Shift-Tab goes from `from` in the tree under root; from null (nothing
  // has the keyboard yet), the first or last. Null when nothing else can take the focus.
  static View* step(View* root, View* from, bool forward);
};

}  // namespace kit
