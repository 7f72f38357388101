#include "kit/KeyViewLoop.h"

#include <algorithm>

#include "kit/View.h"

namespace kit {

using fnd::Rect;

namespace {

// Two frames share a row when their heights overlap by half the smaller one.
bool sameRow(const Rect& a, const Rect& b) {
  const double overlap = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  return overlap > 0 && overlap * 2 >= std::min(a.size.height, b.size.height);
}

void collect(View* view, std::vector<View*>& out) {
  if (view->isHidden()) return;
  if (view->canBecomeKeyView()) out.push_back(view);
  struct Placed {
    View* view;
    Rect frame;  // in the window's space, y up, whatever the superview's flipping
  };
  std::vector<Placed> children;
  for (View* child : view->subviews())
    if (!child->isHidden()) children.push_back({child, child->convertRectToView(child->bounds(), nullptr)});
  // From the top down; then rows, each from the left.
  std::stable_sort(children.begin(), children.end(),
                   [](const Placed& a, const Placed& b) { return a.frame.maxY() > b.frame.maxY(); });
  std::size_t rowStart = 0;
  while (rowStart < children.size()) {
    std::size_t rowEnd = rowStart + 1;
    while (rowEnd < children.size() && sameRow(children[rowStart].frame, children[rowEnd].frame)) ++rowEnd;
    std::stable_sort(children.begin() + static_cast<long>(rowStart), children.begin() + static_cast<long>(rowEnd),
                     [](const Placed& a, const Placed& b) { return a.frame.minX() < b.frame.minX(); });
    rowStart = rowEnd;
  }
  for (const Placed& p : children) collect(p.view, out);
}

// Along hand-written links from `from`: the first view that can take the focus; `closed` tells
// whether the links came back to `from` (or round in a circle) without one.
View* alongLinks(View* from, bool forward, bool& closed) {
  closed = false;
  std::vector<const View*> seen{from};
  View* v = forward ? from->nextKeyView() : from->previousKeyView();
  while (v) {
    if (std::find(seen.begin(), seen.end(), v) != seen.end()) {
      closed = true;
      return nullptr;
    }
    if (v->canBecomeKeyView()) return v;
    seen.push_back(v);
    v = forward ? v->nextKeyView() : v->previousKeyView();
  }
  return nullptr;
}

}  // namespace

std::vector<View*> KeyViewLoop::readingOrder(View* root) {
  std::vector<View*> out;
  if (root) collect(root, out);
  return out;
}

View* KeyViewLoop::step(View* root, View* from, bool forward) {
  if (from) {
    bool closed = false;
    if (View* linked = alongLinks(from, forward, closed)) return linked;
    if (closed) return nullptr;
  }
  const std::vector<View*> order = readingOrder(root);
  if (order.empty()) return nullptr;
  const auto n = static_cast<long>(order.size());
  const auto at = std::find(order.begin(), order.end(), from);
  // Nothing has the keyboard yet, or a view outside the order has it: start at an end.
  if (at == order.end()) return forward ? order.front() : order.back();
  const long i = at - order.begin();
  const long next = ((forward ? i + 1 : i - 1) % n + n) % n;
  View* target = order[static_cast<std::size_t>(next)];
  return target == from ? nullptr : target;
}

}  // namespace kit
