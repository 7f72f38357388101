/*
 * Keeps the cells of a radio group in one row-major vector, lays them out by arithmetic on the
 * bounds and draws them itself, with no subviews. Mouse and keyboard clicks both end in
 * selectCellAtRow followed by sendAction, so a handler of the action already sees the new
 * selection. Drawing, hit testing and the focus ring all take their geometry from cellFrame and so
 * agree on where a cell is. Pointers handed out by cellAt last only until the grid is resized.
 */
#include "kit/Matrix.h"

#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "kit/Accessibility.h"
#include "kit/BezierPath.h"
#include "kit/Color.h"
#include "kit/ControlDrawing.h"
#include "kit/Font.h"
#include "kit/Window.h"

namespace kit {

using fnd::Point;
using fnd::Rect;
using fnd::Size;

Matrix::Matrix(const Rect& frame, int rows, int columns)
    : Control(frame), rows_(std::max(0, rows)), columns_(std::max(0, columns)) {
  cells_.resize(static_cast<size_t>(rows_ * columns_));
}

Matrix::~Matrix() = default;

void Matrix::addRow() {
  ++rows_;
  // Rows are stored one after another, so growing the vector at its end leaves the existing cells
  // at their indices.
  cells_.resize(static_cast<size_t>(rows_ * columns_));
  setNeedsDisplay(true);
}

void Matrix::addColumn() {
  std::vector<MatrixCell> grown(static_cast<size_t>(rows_ * (columns_ + 1)));
  // A wider row shifts every cell after the first row, so each is copied to its new place. index()
  // still counts with the old columns_, which is why the count goes up only after the copy.
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) grown[static_cast<size_t>(r * (columns_ + 1) + c)] = cells_[index(r, c)];
  cells_ = std::move(grown);
  ++columns_;
  setNeedsDisplay(true);
}

void Matrix::removeRow(int row) {
  if (row < 0 || row >= rows_) return;
  cells_.erase(cells_.begin() + index(row, 0), cells_.begin() + index(row, 0) + columns_);
  --rows_;
  // The selection stays with its cell: with row 3 selected, removing row 1 leaves row 2 selected.
  // Removing the selected row leaves nothing selected.
  if (selRow_ == row) {
    selRow_ = selCol_ = -1;
  } else if (selRow_ > row) {
    --selRow_;
  }
  setNeedsDisplay(true);
}

void Matrix::renewRows(int rows, int columns) {
  rows_ = std::max(0, rows);
  columns_ = std::max(0, columns);
  cells_.assign(static_cast<size_t>(rows_ * columns_), MatrixCell{});
  selRow_ = selCol_ = -1;
  setNeedsDisplay(true);
}

MatrixCell* Matrix::cellAt(int row, int column) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  return &cells_[index(row, column)];
}

const MatrixCell* Matrix::cellAt(int row, int column) const {
  return const_cast<Matrix*>(this)->cellAt(row, column);
}

// The first match in row order wins. Cells start with tag 0, so a search for 0 also finds cells
// never given a tag.
MatrixCell* Matrix::cellWithTag(int tag) {
  for (auto& c : cells_)
    if (c.tag == tag) return &c;
  return nullptr;
}

void Matrix::setCellTitle(int row, int column, const std::string& title) {
  if (MatrixCell* c = cellAt(row, column)) {
    c->title = title;
    setNeedsDisplay(true);
  }
}

void Matrix::setToolTip(const std::string& text, int row, int column) {
  if (MatrixCell* c = cellAt(row, column)) c->toolTip = text;
}

std::string Matrix::toolTipForCell(int row, int column) const {
  const MatrixCell* c = cellAt(row, column);
  return c ? c->toolTip : std::string();
}

void Matrix::selectCellAtRow(int row, int column) {
  MatrixCell* target = cellAt(row, column);
  if (!target && !allowsEmpty_) return;
  // Every cell is turned off, not just the one last selected, since callers can change a state
  // through cellAt.
  for (auto& c : cells_) c.state = kOffState;
  if (target) {
    target->state = kOnState;
    selRow_ = row;
    selCol_ = column;
  } else {
    selRow_ = selCol_ = -1;
  }
  setNeedsDisplay(true);
  // Cells are reported by their row-major position: row 1, column 2 of a grid of 3 columns is 5.
  // Clearing the selection reports nothing.
  if (target) accessibility::selectionChanged(*this, row * columns_ + column);
}

bool Matrix::selectCellWithTag(int tag) {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c)
      if (cells_[index(r, c)].tag == tag) {
        selectCellAtRow(r, c);
        return true;
      }
  return false;
}

void Matrix::deselectAllCells() {
  if (!allowsEmpty_) return;
  selectCellAtRow(-1, -1);
}

MatrixCell* Matrix::selectedCell() { return cellAt(selRow_, selCol_); }

void Matrix::setAutosizesCells(bool on) {
  autosizes_ = on;
  setNeedsDisplay(true);
}

Size Matrix::cellSize() const {
  // An empty grid falls back to the set size, which also keeps the divisions below from dividing
  // by zero.
  if (!autosizes_ || rows_ == 0 || columns_ == 0) return cellSize_;
  Size b = bounds().size;
  return Size{std::max(0.0, (b.width - spacing_.width * (columns_ - 1)) / columns_),
              std::max(0.0, (b.height - spacing_.height * (rows_ - 1)) / rows_)};
}

void Matrix::setCellSize(Size size) {
  cellSize_ = size;
  setNeedsDisplay(true);
}

void Matrix::setIntercellSpacing(Size spacing) {
  spacing_ = spacing;
  setNeedsDisplay(true);
}

Rect Matrix::cellFrame(int row, int column) const {
  Size s = cellSize();
  double x = column * (s.width + spacing_.width);
  // Y runs upwards, so rows are measured down from the top edge. With bounds 58 high, 3 autosized
  // rows and spacing 2, a cell is (58 - 4) / 3 = 18 high and row 1 spans y 20 to 38.
  double top = bounds().size.height - row * (s.height + spacing_.height);
  return Rect(x, top - s.height, s.width, s.height);
}

// A point in the spacing between cells hits none, and row and column are then left as they were.
bool Matrix::getRowColumnForPoint(Point p, int* row, int* column) const {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c)
      if (cellFrame(r, c).contains(p)) {
        if (row) *row = r;
        if (column) *column = c;
        return true;
      }
  return false;
}

void Matrix::sizeToCells() {
  // The set size is used, not cellSize(), which under autosizing would be derived from the very
  // frame being changed.
  Size s = cellSize_;
  setFrameSize(Size{columns_ * s.width + std::max(0, columns_ - 1) * spacing_.width,
                    rows_ * s.height + std::max(0, rows_ - 1) * spacing_.height});
}

bool Matrix::performClickOnCell(int row, int column) {
  const MatrixCell* c = cellAt(row, column);
  if (!isEnabled() || !c || !c->enabled) return false;
  selectCellAtRow(row, column);
  sendAction();
  return true;
}

bool Matrix::performClick() { return performClickOnCell(keyRow(), keyColumn()); }

void Matrix::keyDown(const Event& event) {
  const std::string& c = event.characters();
  const int dr = c == keys::kDownArrow ? 1 : c == keys::kUpArrow ? -1 : 0;
  const int dc = c == keys::kRightArrow ? 1 : c == keys::kLeftArrow ? -1 : 0;
  if (c == " ") {
    performClick();
    return;
  }
  if (dr == 0 && dc == 0) return View::keyDown(event);
  int row = std::max(0, selRow_), col = std::max(0, selCol_);
  // Steps over disabled cells and stops at the grid's edge without wrapping, leaving the selection
  // alone when no enabled cell lies that way.
  for (;;) {
    row += dr;
    col += dc;
    const MatrixCell* cell = cellAt(row, col);
    if (!cell) return;
    if (cell->enabled) break;
  }
  performClickOnCell(row, col);
}

void Matrix::trackMouseDown(const Event& event) {
  int row = -1, col = -1;
  if (!getRowColumnForPoint(locationOf(event), &row, &col) || !cellAt(row, col)->enabled) {
    trackMouse([](const Event&) {});
    return;
  }
  pressedRow_ = row;
  pressedCol_ = col;
  setNeedsDisplay(true);
  bool inside = true;
  // The pressed look follows the pointer off the cell and back on, while row and col keep the cell
  // where the press began; only a release over that one selects it.
  bool finished = trackMouse([&](const Event& e) {
    int r = -1, c = -1;
    inside = getRowColumnForPoint(locationOf(e), &r, &c) && r == row && c == col;
    int showRow = inside ? row : -1;
    if (showRow != pressedRow_) {
      pressedRow_ = showRow;
      pressedCol_ = inside ? col : -1;
      setNeedsDisplay(true);
    }
  });
  pressedRow_ = pressedCol_ = -1;
  setNeedsDisplay(true);
  // Enabled is asked again because it can change while the tracking runs.
  if (finished && inside && isEnabled()) {
    selectCellAtRow(row, col);
    sendAction();
  }
}

void Matrix::mouseMoved(const Event& event) {
  int r = -1, c = -1;
  std::string tip;
  if (getRowColumnForPoint(locationOf(event), &r, &c)) tip = cells_[index(r, c)].toolTip;
  if (tip.empty()) tip = View::toolTip();
  // Shown by Qt; the matrix's own tip stays as it was set.
  if (QWidget* w = nativeWidget()) w->setToolTip(QString::fromStdString(tip));
}

void Matrix::drawRect(const Rect&) {
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const MatrixCell& cell = cells_[index(r, c)];
      Rect f = cellFrame(r, c);
      bool enabled = isEnabled() && cell.enabled;
      double size = std::min(14.0, f.size.height);
      Rect box(f.minX() + 1, std::round(f.midY() - size / 2), size, size);
      look::radioButton(box, cell.state != kOffState, r == pressedRow_ && c == pressedCol_, enabled);
      look::textLine(cell.title, Rect(box.maxX() + 4, f.minY(), std::max(0.0, f.maxX() - box.maxX() - 4), f.size.height),
                     font(), look::textColor(enabled), TextAlignment::Left);
    }
  }
  if (window() && window()->keyboardFocusView() == this) drawFocusedLabelRing();
}

void Matrix::drawFocusedLabelRing() {
  const int r = keyRow();
  const int c = keyColumn();
  if (r >= rows_ || c >= columns_) return;
  // Round the label only, clear of the circle, as high as one line of it.
  const Rect f = cellFrame(r, c);
  const double size = std::min(14.0, f.size.height);
  // The ring starts 2 before the title, which drawRect puts 4 after the circle, and the 4 added to
  // the text's width leaves 2 on its far side too.
  const double left = f.minX() + 1 + size + 2;
  const double width = std::min(std::ceil(font().widthOfString(cells_[index(r, c)].title)) + 4, f.maxX() - left);
  const double height = std::min(f.size.height, std::ceil(font().lineHeight()) + 2);
  if (width <= 0) return;
  // The inset is half the line width of 1.5, so the stroke stays within the rectangle.
  BezierPath ring = look::roundedRect(Rect(left, std::round(f.midY() - height / 2), width, height).insetBy(0.75, 0.75), 3);
  ring.setLineWidth(1.5);
  Color::keyboardFocusIndicator().withAlphaComponent(1.0).setStroke();
  ring.stroke();
}

}  // namespace kit
