/*
 * Owns a row of tab items and shows the view of the selected one. Clicks, arrow keys and program
 * calls select through selectTabViewItem, which asks the delegate; inserting a first item or
 * removing the selected one sets the selection directly. After each such change placeViews brings
 * the view tree in line: every item's view is a subview with the same frame, and only the selected
 * one is visible. Tab positions aren't stored: tabRect works them out from the labels for drawing,
 * hit testing and the focus ring.
 */
#include "kit/TabView.h"

#include <algorithm>
#include <cmath>

#include "kit/Accessibility.h"
#include "kit/ControlDrawing.h"

namespace kit {

using fnd::Point;
using fnd::Rect;

namespace {
constexpr double kTabHeight = 24;
constexpr double kTabPadding = 14;
}  // namespace

TabView::TabView(const Rect& frame) : View(frame) {}

TabView::~TabView() {
  // The items' views are owned by the items: take them out of the tree first.
  for (auto& item : items_)
    if (item->view()) item->view()->removeFromSuperview();
}

TabViewItem* TabView::addTabViewItem(std::unique_ptr<TabViewItem> item) {
  return insertTabViewItem(std::move(item), numberOfTabViewItems());
}

TabViewItem* TabView::insertTabViewItem(std::unique_ptr<TabViewItem> item, int index) {
  if (!item) return nullptr;
  // An index out of range goes to the nearest end instead of failing.
  index = std::clamp(index, 0, numberOfTabViewItems());
  item->tabView_ = this;
  TabViewItem* raw = item.get();
  items_.insert(items_.begin() + index, std::move(item));
  // The first item becomes selected without the delegate being asked, so a view with items has a
  // selection.
  if (!selected_) selected_ = raw;
  placeViews();
  if (delegate_) delegate_->tabViewDidChangeNumberOfTabViewItems(*this);
  setNeedsDisplay(true);
  return raw;
}

void TabView::removeTabViewItem(TabViewItem* item) {
  int i = indexOfTabViewItem(item);
  // Covers null and items of another tab view.
  if (i < 0) return;
  // Must come before the erase, which destroys the item and the view it owns.
  if (item->view()) item->view()->removeFromSuperview();
  bool wasSelected = item == selected_;
  items_.erase(items_.begin() + i);
  // The item that slid into the gap takes over, or the new last one: of three tabs, removing index
  // 2 selects index 1. The delegate's selection calls don't run here.
  if (wasSelected) selected_ = items_.empty() ? nullptr : items_[static_cast<size_t>(std::min(i, numberOfTabViewItems() - 1))].get();
  placeViews();
  if (delegate_) delegate_->tabViewDidChangeNumberOfTabViewItems(*this);
  setNeedsDisplay(true);
}

TabViewItem* TabView::tabViewItemAtIndex(int index) const {
  if (index < 0 || index >= numberOfTabViewItems()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

int TabView::indexOfTabViewItem(const TabViewItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

int TabView::indexOfTabViewItemWithIdentifier(const std::string& id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->identifier() == id) return static_cast<int>(i);
  return -1;
}

bool TabView::selectTabViewItemAtIndex(int index) { return selectTabViewItem(tabViewItemAtIndex(index)); }

bool TabView::selectTabViewItem(TabViewItem* item) {
  // The membership check compares pointers only, so it comes before any use of the item.
  if (!item || indexOfTabViewItem(item) < 0) return false;
  // Selecting the current tab again succeeds without any delegate call or redraw.
  if (item == selected_) return true;
  if (delegate_ && !delegate_->tabViewShouldSelectTabViewItem(*this, item)) return false;
  if (delegate_) delegate_->tabViewWillSelectTabViewItem(*this, item);
  // The delegate's "will" call still sees the old selection; its "did" call runs once the new view
  // is showing.
  selected_ = item;
  placeViews();
  setNeedsDisplay(true);
  accessibility::selectionChanged(*this, indexOfTabViewItem(item));
  if (delegate_) delegate_->tabViewDidSelectTabViewItem(*this, item);
  return true;
}

bool TabView::selectTabViewItemWithIdentifier(const std::string& id) {
  return selectTabViewItemAtIndex(indexOfTabViewItemWithIdentifier(id));
}

void TabView::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay(true);
}

Rect TabView::contentRect() const {
  Rect b = bounds();
  // Leaves 7 points at the sides and bottom, and 7 between the content and the tabs: a view 200
  // high gives content from 7 to 169, with the tabs starting at 176.
  return Rect(b.minX() + 7, b.minY() + 7, std::max(0.0, b.size.width - 14),
              std::max(0.0, b.size.height - kTabHeight / 2 - 14 - kTabHeight / 2));
}

Rect TabView::tabRect(int index) const {
  if (index < 0 || index >= numberOfTabViewItems()) return Rect();
  std::vector<double> widths;
  double total = 0;
  for (const auto& item : items_) {
    // A label 40 wide gives a tab of 68.
    double w = std::ceil(item->sizeOfLabel(false).width + 2 * kTabPadding);
    widths.push_back(w);
    total += w;
  }
  Rect b = bounds();
  // Wider than the view: every tab gets an equal share and its label is truncated.
  if (total > b.size.width - 4) {
    // Three tabs in a view 204 wide share 200 points: each gets 66, and the row of 198 starts at x
    // 3.
    double each = std::floor((b.size.width - 4) / numberOfTabViewItems());
    std::fill(widths.begin(), widths.end(), each);
    total = each * numberOfTabViewItems();
  }
  double x = std::round(b.midX() - total / 2);
  for (int i = 0; i < index; ++i) x += widths[static_cast<size_t>(i)];
  return Rect(x, b.maxY() - kTabHeight, widths[static_cast<size_t>(index)], kTabHeight);
}

TabViewItem* TabView::tabViewItemAtPoint(Point p) const {
  for (int i = 0; i < numberOfTabViewItems(); ++i)
    if (tabRect(i).contains(p)) return tabViewItemAtIndex(i);
  return nullptr;
}

void TabView::placeViews() {
  Rect content = contentRect();
  for (auto& item : items_) {
    View* v = item->view();
    if (!v) continue;
    // Items can be inserted, or given a view, at any time, so views not yet in the tree are added
    // here.
    if (v->superview() != this) addSubview(v);
    v->setFrame(content);
    v->setHidden(item.get() != selected_);
  }
}

void TabView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  // Runs even when the frame is unchanged; TabViewItem::setView relies on that to get a new view
  // placed.
  placeViews();
}

bool TabView::canBecomeKeyView() const {
  return window() && !isHiddenOrHasHiddenAncestor() && numberOfTabViewItems() > 1;
}

void TabView::keyDown(const Event& event) {
  const std::string& c = event.characters();
  const int d = c == keys::kRightArrow ? 1 : c == keys::kLeftArrow ? -1 : 0;
  if (d == 0) return View::keyDown(event);
  const int next = indexOfSelectedTabViewItem() + d;
  // The arrows stop at the first and last tab without wrapping. With no tabs the selected index is
  // -1 and nothing is selected.
  if (next >= 0 && next < numberOfTabViewItems()) selectTabViewItemAtIndex(next);
}

Rect TabView::focusRingBounds() const {
  Rect all;
  // Starts from the first tab's rectangle, so that the default one doesn't take part in the union.
  for (int i = 0; i < numberOfTabViewItems(); ++i) all = i == 0 ? tabRect(i) : all.unionWith(tabRect(i));
  // Widens the row by 3 points on each side, but not beyond the view.
  return all.insetBy(-3, 0).intersection(bounds());
}

void TabView::mouseDown(const Event& event) {
  Point p = convertPointFromView(event.locationInWindow(), nullptr);
  if (TabViewItem* item = tabViewItemAtPoint(p)) selectTabViewItem(item);
}

void TabView::drawRect(const Rect&) {
  Rect b = bounds();
  // The pane: a rounded frame from the middle of the tabs down.
  Rect pane(b.minX() + 0.5, b.minY() + 0.5, b.size.width - 1, b.size.height - kTabHeight / 2 - 1);
  Color::calibratedWhite(0, 0.04).setFill();
  BezierPath panePath = look::roundedRect(pane, 4);
  panePath.fill();
  Color::calibratedWhite(0.6).setStroke();
  panePath.stroke();
  for (int i = 0; i < numberOfTabViewItems(); ++i) {
    // Trims 2 points above and below for drawing only; a press still counts over the full height
    // given by tabRect.
    Rect t = tabRect(i).insetBy(0, 2);
    TabViewItem* item = tabViewItemAtIndex(i);
    bool sel = item == selected_;
    look::bezel(t, 0, sel, true);
    if (sel) {
      // The tint is translucent and drawn before the label, so the bezel shows through and the
      // text stays on top.
      Color::selectedControl().withAlphaComponent(0.35).setFill();
      BezierPath::fillRect(t.insetBy(1, 1));
    }
    item->drawLabel(true, t.insetBy(4, 0));
  }
}

}  // namespace kit
