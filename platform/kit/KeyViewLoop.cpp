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

// Along hand-written links from `from`: the first view that can take the focus; null when the
// links end or come round without one.
View* alongLinks(View* from, bool forward) {
  std::vector<const View*> seen{from};
  View* v = forward ? from->nextKeyView() : from->previousKeyView();
  while (v && std::find(seen.begin(), seen.end(), v) == seen.end()) {
    if (v->canBecomeKeyView()) return v;
    seen.push_back(v);
    v = forward ? v->nextKeyView() : v->previousKeyView();
  }
  return nullptr;
}

// True when the links from v come back to v: a loop written to keep the focus among its views.
bool inClosedLoop(const View* v) {
  std::vector<const View*> seen{v};
  for (const View* n = v->nextKeyView(); n; n = n->nextKeyView()) {
    if (n == v) return true;
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) return false;
    seen.push_back(n);
  }
  return false;
}

// The chain of links v belongs to, from its head (for a loop, from v), in link order.
std::vector<View*> chainOf(View* v) {
  View* head = v;
  std::vector<const View*> seen{v};
  for (View* p = v->previousKeyView(); p; p = p->previousKeyView()) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) {
      head = v;
      break;
    }
    seen.push_back(p);
    head = p;
  }
  std::vector<View*> chain{head};
  for (View* n = head->nextKeyView(); n && std::find(chain.begin(), chain.end(), n) == chain.end();
       n = n->nextKeyView())
    chain.push_back(n);
  return chain;
}

}  // namespace

std::vector<View*> KeyViewLoop::readingOrder(View* root) {
  std::vector<View*> read;
  if (root) collect(root, read);
  // A chain of links is read as one run where its first view is met.
  std::vector<View*> out;
  auto taken = [&](View* v) { return std::find(out.begin(), out.end(), v) != out.end(); };
  for (View* v : read) {
    if (taken(v)) continue;
    if (!v->nextKeyView() && !v->previousKeyView()) {
      out.push_back(v);
      continue;
    }
    for (View* c : chainOf(v))
      if (!taken(c) && c->canBecomeKeyView() && c->isDescendantOf(root) &&
          std::find(read.begin(), read.end(), c) != read.end())
        out.push_back(c);
  }
  return out;
}

View* KeyViewLoop::step(View* root, View* from, bool forward) {
  if (from && inClosedLoop(from)) return alongLinks(from, forward);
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
