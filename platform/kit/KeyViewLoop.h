#pragma once

#include <vector>

namespace kit {

class View;

// The keyboard's way through a window: every view that can become key view, in reading order,
// found from the views' frames rather than written down per window. Siblings are read in rows
// from the top (views whose heights overlap by half form a row), each row from the left; a view
// comes before its own subviews (a tab view's tabs before the controls of its page).
//
// A loop written by hand (View::setNextKeyView) is kept: Tab follows the links while they lead
// to a view that can take the focus; where a chain of links ends, reading order goes on; a
// closed loop with nothing else to take the focus keeps it where it is.
class KeyViewLoop {
 public:
  // The views of the tree under root (root included) that can become key view, in reading order.
  static std::vector<View*> readingOrder(View* root);
  // Where Tab (forward) or Shift-Tab goes from `from` in the tree under root; from null (nothing
  // has the keyboard yet), the first or last. Null when nothing else can take the focus.
  static View* step(View* root, View* from, bool forward);
};

}  // namespace kit
