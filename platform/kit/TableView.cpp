/*
 * Shows rows of text cells and keeps the set of selected rows. reloadData stores the data source's
 * row count, which then bounds selection, hit testing and drawing, while cell values are fetched
 * again at every draw. Presses, arrow keys and clicks by program ask the delegate before selecting
 * a row, apply the selection rules, and end in changeSelection, which alone assigns the set and
 * tells observers. Drawing and hit testing both measure rows from rowsTop(), so a change to one
 * must be matched in the other.
 */
#include "kit/TableView.h"

#include <algorithm>
#include <cmath>

#include "foundation/NotificationCenter.h"
#include "kit/ClipView.h"
#include "kit/Accessibility.h"
#include "kit/ControlDrawing.h"
#include "kit/ScrollView.h"

namespace kit {

using fnd::Point;
using fnd::Rect;

TableView::TableView(const Rect& frame) : Control(frame) {}
TableView::~TableView() = default;

TableColumn* TableView::addTableColumn(TableColumn column) {
  // The upper bound is raised to minWidth because std::clamp is undefined when its bounds cross:
  // width 100 with minimum 50 and maximum 20 becomes 50.
  column.width = std::clamp(column.width, column.minWidth, std::max(column.minWidth, column.maxWidth));
  columns_.push_back(std::move(column));
  setNeedsDisplay(true);
  // Points into the vector, so adding or removing a column later can leave it dangling; look the
  // column up again instead of keeping it.
  return &columns_.back();
}

void TableView::removeTableColumn(const std::string& identifier) {
  columns_.erase(std::remove_if(columns_.begin(), columns_.end(),
                                [&](const TableColumn& c) { return c.identifier == identifier; }),
                 columns_.end());
  setNeedsDisplay(true);
}

TableColumn* TableView::tableColumnWithIdentifier(const std::string& identifier) {
  for (auto& c : columns_)
    if (c.identifier == identifier) return &c;
  return nullptr;
}

TableColumn* TableView::tableColumnAtIndex(int index) {
  if (index < 0 || index >= numberOfColumns()) return nullptr;
  return &columns_[static_cast<size_t>(index)];
}

void TableView::reloadData() {
  rows_ = source_ ? std::max(0, source_->numberOfRowsInTableView(*this)) : 0;
  std::set<int> kept;
  for (int r : selection_)
    if (r < rows_) kept.insert(r);
  // Goes past the empty-selection rule: rows that no longer exist are dropped even if none remain.
  // Observers run here with the new row count but before the table is resized.
  if (kept != selection_) changeSelection(std::move(kept));
  sizeToRows();
  setNeedsDisplay(true);
}

fnd::Value TableView::valueAt(int column, int row) const {
  if (!source_ || column < 0 || column >= numberOfColumns() || row < 0 || row >= rows_) return fnd::Value();
  return source_->objectValueForTableColumn(const_cast<TableView&>(*this), &columns_[static_cast<size_t>(column)], row);
}

fnd::Size TableView::scrollableSize() const {
  double w = 0;
  for (const TableColumn& c : columns_) w += c.width;
  // Two columns of 100 and ten rows of 17 under a 20 high header give 200 by 190.
  return fnd::Size{w, rowsTop() + rows_ * rowHeight_};
}

void TableView::sizeToRows() {
  // Inside a clip view the table is as large as its columns and rows, and at least as large as
  // the visible area. A scroll view around it decides again whether its scrollers are needed.
  auto* clip = dynamic_cast<ClipView*>(superview());
  if (!clip) return;
  // Comes before the clip view's bounds are read below, since showing or hiding scrollers can
  // change the visible area.
  if (auto* scroll = dynamic_cast<ScrollView*>(clip->superview())) scroll->tile();
  const fnd::Size need = scrollableSize();
  const double w = std::max(need.width, clip->bounds().size.width);
  const double h = std::max(need.height, clip->bounds().size.height);
  setFrame(Rect(frame().origin, fnd::Size{w, h}));
  clip->scrollToPoint(clip->bounds().origin);
}

void TableView::resizeWithOldSuperviewSize(fnd::Size oldSuperviewSize) {
  if (dynamic_cast<ClipView*>(superview())) {
    sizeToRows();
    return;
  }
  Control::resizeWithOldSuperviewSize(oldSuperviewSize);
}

// The set is ordered, so with rows 2 and 5 selected this answers 5.
int TableView::selectedRow() const { return selection_.empty() ? -1 : *selection_.rbegin(); }

void TableView::changeSelection(std::set<int> rows) {
  // Selecting what is already selected ends here, with no redraw and no notification.
  if (rows == selection_) return;
  // Stored before anyone is told, so the delegate and observers read the new selection.
  selection_ = std::move(rows);
  setNeedsDisplay(true);
  if (!selection_.empty()) accessibility::selectionChanged(*this, *selection_.begin());
  if (delegate_) delegate_->tableViewSelectionDidChange(*this);
  fnd::NotificationCenter::defaultCenter().post(kSelectionDidChangeNotification, this);
}

void TableView::selectRowIndexes(const std::set<int>& rows, bool extend) {
  std::set<int> next = extend && allowsMultiple_ ? selection_ : std::set<int>{};
  for (int r : rows) {
    if (r < 0 || r >= rows_) continue;
    // Without multiple selection the last valid row wins, which is the highest: {1, 3} selects 3.
    if (!allowsMultiple_) next.clear();
    next.insert(r);
  }
  // Rows out of range were skipped, so nothing may be left; the old selection then stays if it may
  // not become empty.
  if (next.empty() && !allowsEmpty_ && !selection_.empty()) return;
  changeSelection(std::move(next));
}

bool TableView::deselectAll() {
  if (!allowsEmpty_ && !selection_.empty()) return false;
  changeSelection({});
  return true;
}

void TableView::deselectRow(int row) {
  if (!isRowSelected(row)) return;
  if (!allowsEmpty_ && selection_.size() == 1) return;
  std::set<int> next = selection_;
  next.erase(row);
  changeSelection(std::move(next));
}

void TableView::setRowHeight(double h) {
  // At least 1, because rowAtPoint and drawRect divide by it.
  rowHeight_ = std::max(1.0, h);
  sizeToRows();
  setNeedsDisplay(true);
}

void TableView::setHasHeader(bool on) {
  header_ = on;
  sizeToRows();
  setNeedsDisplay(true);
}

void TableView::setUsesAlternatingRowBackgroundColors(bool on) {
  alternating_ = on;
  setNeedsDisplay(true);
}

Rect TableView::rectOfRow(int row) const {
  if (row < 0 || row >= rows_) return Rect();
  return Rect(0, rowsTop() + row * rowHeight_, bounds().size.width, rowHeight_);
}

void TableView::scrollRowToVisible(int row) {
  const Rect r = rectOfRow(row);
  if (!r.isEmpty()) scrollRectToVisible(r);
}

int TableView::rowAtPoint(Point p) const {
  double y = p.y - rowsTop();
  // Points in the header or the top margin give a negative y and belong to no row. With a header
  // and rows of 17, a point at 60 gives 40 / 17, so row 2.
  if (y < 0 || p.x < 0 || p.x >= bounds().size.width) return -1;
  int row = static_cast<int>(std::floor(y / rowHeight_));
  return row < rows_ ? row : -1;
}

bool TableView::performClickOnRow(int row) {
  if (!isEnabled()) return false;
  clickedRow_ = row;
  if (row >= 0 && row < rows_) {
    if (!delegate_ || delegate_->tableViewShouldSelectRow(*this, row)) selectRow(row, false);
  } else if (allowsEmpty_) {
    deselectAll();
  }
  // Sent even when the delegate refused the row or the selection stayed the same.
  sendAction();
  return true;
}

void TableView::trackMouseDown(const Event& event) {
  int row = rowAtPoint(locationOf(event));
  // Command and Shift act alike: each toggles the pressed row, and neither selects a range.
  bool extend = allowsMultiple_ && (event.modifierFlags() & (kCommandKeyMask | kShiftKeyMask)) != 0;
  clickedRow_ = row;
  if (row >= 0) {
    if (!delegate_ || delegate_->tableViewShouldSelectRow(*this, row)) {
      if (extend && isRowSelected(row))
        deselectRow(row);
      else
        selectRow(row, extend);
    }
  } else if (allowsEmpty_) {
    deselectAll();
  }
  // The empty handler ignores dragging; the selection was settled by the press.
  trackMouse([](const Event&) {});
  if (event.clickCount() == 2 && doubleAction_) {
    // Runs a copy, so the callable survives if the handler replaces the table's double action.
    Action run = doubleAction_;
    run(*this);
  } else {
    sendAction();
  }
}

void TableView::selectFirstRowIfNone() {
  if (selectedRow() >= 0 || !isEnabled()) return;
  for (int row = 0; row < rows_; ++row) {
    // Passes over refused rows; if all are refused, nothing is selected.
    if (delegate_ && !delegate_->tableViewShouldSelectRow(*this, row)) continue;
    selectRow(row, false);
    scrollRectToVisible(rectOfRow(row));
    break;
  }
}

void TableView::keyDown(const Event& event) {
  const std::string& c = event.characters();
  int delta = c == keys::kUpArrow ? -1 : c == keys::kDownArrow ? 1 : 0;
  if (delta == 0) return View::keyDown(event);
  // With nothing selected, selectedRow() is -1, so Down gives 0 and Up gives -2, clamped to 0. The
  // inner max keeps the bounds in order when there are no rows.
  int row = std::clamp(selectedRow() + delta, 0, std::max(0, rows_ - 1));
  if (rows_ > 0 && (!delegate_ || delegate_->tableViewShouldSelectRow(*this, row))) selectRow(row, false);
  // Only as far as it takes to show the row: a list that shows it already stays where it is.
  scrollRectToVisible(rectOfRow(row));
}

void TableView::drawRect(const Rect&) {
  Rect b = bounds();
  Color::controlBackground().setFill();
  BezierPath::fillRect(b);
  Font f = font();
  // Counts past the last data row so that stripes fill the view: 200 high with a header and rows
  // of 17 gives 180 / 17, rounded up to 11.
  int rowCount = std::max(rows_, static_cast<int>(std::ceil((b.size.height - rowsTop()) / rowHeight_)));
  for (int r = 0; r < rowCount; ++r) {
    Rect rr(0, rowsTop() + r * rowHeight_, b.size.width, rowHeight_);
    if (r < rows_ && isRowSelected(r)) {
      Color::selectedControl().setFill();
      BezierPath::fillRect(rr);
    } else if (alternating_ && r % 2 == 1) {
      Color::calibratedRGB(0.94, 0.96, 0.99).setFill();
      BezierPath::fillRect(rr);
    }
    if (r >= rows_) continue;
    double x = 0;
    for (int c = 0; c < numberOfColumns(); ++c) {
      const TableColumn& col = columns_[static_cast<size_t>(c)];
      // The last column takes the remaining width: two columns of 100 in a table 260 wide draw as
      // 100 and 160.
      double w = c == numberOfColumns() - 1 ? std::max(col.width, b.size.width - x) : col.width;
      fnd::Value v = valueAt(c, r);
      std::string text = v.kind() == fnd::Value::Kind::Integer ? std::to_string(v.toInteger()) : v.toString();
      look::textLine(text, Rect(x + 4, rr.minY(), std::max(0.0, w - 8), rr.size.height), f,
                     isEnabled() ? Color::controlText() : Color::disabledControlText(), TextAlignment::Left);
      x += w;
    }
  }
  if (header_) {
    Rect h(0, 0, b.size.width, headerHeight());
    Color::calibratedWhite(0.93).setFill();
    BezierPath::fillRect(h);
    Color::calibratedWhite(0.7).setFill();
    BezierPath::fillRect(Rect(0, headerHeight() - 1, b.size.width, 1));
    double x = 0;
    for (const auto& col : columns_) {
      look::textLine(col.title, Rect(x + 4, 0, std::max(0.0, col.width - 8), headerHeight()), Font::systemFont(11),
                     Color::controlText(), TextAlignment::Left);
      x += col.width;
      // The divider fills the column's last unit: a first column of 100 puts it at 99.
      BezierPath::fillRect(Rect(x - 1, 2, 1, headerHeight() - 4));
    }
  }
}

}  // namespace kit
