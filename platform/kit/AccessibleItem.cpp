/*
 * Presents one tab, matrix cell, pop-up menu item or table row to assistive technology as a child
 * of its view's AccessibleView. An item holds only its parent and an index; its role, text, place
 * and state are looked up on each call by testing which kind of view the parent has. The rectangle
 * of the item within the view serves three ends: its place on screen, whether input reaches it,
 * and where a requested action is aimed. Actions are not run inside the request but handed to
 * AccessibleView::later, which gets the view to act on.
 */
#include "kit/AccessibleItem.h"

#include <QWidget>
#include <QWindow>
#include <cmath>

#include "kit/Accessibility.h"
#include "kit/InputGate.h"
#include "kit/AccessibleView.h"
#include "kit/Matrix.h"
#include "kit/MenuItem.h"
#include "kit/PopUpButton.h"
#include "kit/QtBridge.h"
#include "kit/TabView.h"
#include "kit/TabViewItem.h"
#include "kit/TableView.h"
#include "kit/Window.h"

namespace kit {

// Nothing of the item itself is copied here, so the index means whatever the view holds at that
// place when asked, and the parent must outlive the item.
AccessibleItem::AccessibleItem(AccessibleView* parent, int index) : parent_(parent), index_(index) {}

View* AccessibleItem::view() const { return parent_->view(); }

// An item goes invalid by itself once the view has shrunk to its index or below: with 3 items
// left, index 3 is no longer valid. The parent is tested first, so an invalid one is not asked for
// its count.
bool AccessibleItem::isValid() const { return parent_->isValid() && index_ < parent_->itemCount(); }

QWindow* AccessibleItem::window() const { return parent_->window(); }

QAccessibleInterface* AccessibleItem::parent() const { return parent_; }

QAccessible::Role AccessibleItem::role() const {
  const View* v = view();
  if (dynamic_cast<const TabView*>(v)) return QAccessible::PageTab;
  if (dynamic_cast<const Matrix*>(v)) return QAccessible::RadioButton;
  if (auto* p = dynamic_cast<const PopUpButton*>(v)) {
    const MenuItem* item = p->itemAtIndex(index_);
    return item && item->isSeparatorItem() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  // Only a table with several columns has rows to speak of; one with a single column reads as a
  // plain list.
  if (auto* t = dynamic_cast<const TableView*>(v); t && t->numberOfColumns() > 1) return QAccessible::Row;
  return QAccessible::ListItem;
}

QString AccessibleItem::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return {};
  View* v = view();
  if (auto* tv = dynamic_cast<TabView*>(v)) {
    const TabViewItem* item = tv->tabViewItemAtIndex(index_);
    return item ? bridge::qs(item->label()) : QString();
  }
  if (auto* m = dynamic_cast<Matrix*>(v)) {
    // Cells are numbered row by row: with 3 columns, index 7 is row 2, column 1. The state, the
    // action and the rectangle use the same split and must change together with it.
    const MatrixCell* cell = m->cellAt(index_ / m->numberOfColumns(), index_ % m->numberOfColumns());
    return cell ? bridge::qs(cell->title) : QString();
  }
  if (auto* p = dynamic_cast<PopUpButton*>(v)) {
    const MenuItem* item = p->itemAtIndex(index_);
    return item ? bridge::qs(item->title()) : QString();
  }
  if (auto* table = dynamic_cast<TableView*>(v)) {
    // The row as it reads: its columns' texts, left to right.
    QStringList parts;
    // Empty cells are left out, so that no stray commas are read: the texts "a", "" and "c" give
    // "a, c".
    for (int c = 0; c < table->numberOfColumns(); ++c) {
      const std::string text = table->valueAt(c, index_).toString();
      if (!text.empty()) parts << bridge::qs(text);
    }
    return parts.join(QStringLiteral(", "));
  }
  return {};
}

QRect AccessibleItem::rect() const {
  View* v = view();
  if (!v || !isValid() || !v->nativeWidget()) return {};
  // A pop-up's items have no rectangle in the view, so they go on with an empty one.
  const fnd::Rect r = partOfView().value_or(fnd::Rect());
  // From the view's space (unturned) to its widget's pixels, then to the screen.
  const fnd::Rect b = v->bounds();
  // Widget pixels count down from the top. In an unflipped view 100 high whose bounds start at 0,
  // a rectangle from y 10 to 30 has its top at 100 - 30 = 70; in a flipped view it is 10.
  const double top = v->isFlipped() ? r.minY() - b.minY() : b.maxY() - r.maxY();
  const QRect local(static_cast<int>(std::floor(r.minX() - b.minX())), static_cast<int>(std::floor(top)),
                    static_cast<int>(std::ceil(r.size.width)), static_cast<int>(std::ceil(r.size.height)));
  return accessibility::shownOnScreen(QRect(v->nativeWidget()->mapToGlobal(local.topLeft()), local.size()),
                                       *v->nativeWidget());
}

QAccessible::State AccessibleItem::state() const {
  QAccessible::State s;
  View* v = view();
  if (!v || !isValid()) {
    s.invalid = true;
    return s;
  }
  // Asked once and used for both dimming and hiding, so an item is never enabled or visible while
  // its view is not.
  const QAccessible::State owner = parent_->state();
  // Dimmed where a press on the item itself would not reach it, as on a tab under a busy
  // window's overlay.
  s.disabled = owner.disabled || !InputGate::reaches(*v, partOfView());
  s.invisible = owner.invisible;
  bool selected = false;
  // The item a closed pop-up shows is no stop of its own: the pop-up itself has the keyboard.
  bool takesFocus = true;
  bool keyItem = false;
  if (auto* tv = dynamic_cast<TabView*>(v)) selected = tv->indexOfSelectedTabViewItem() == index_;
  if (auto* t = dynamic_cast<TableView*>(v)) selected = t->isRowSelected(index_);
  if (auto* p = dynamic_cast<PopUpButton*>(v)) {
    selected = p->indexOfSelectedItem() == index_;
    const MenuItem* item = p->itemAtIndex(index_);
    // The null test has to come before the item is dereferenced; an index without an item counts
    // as disabled.
    s.disabled = s.disabled || !item || item->isSeparatorItem() || !p->menu().isItemEnabled(*item);
    // The pop-up's menu shows only while it is open.
    s.invisible = s.invisible || !p->isHighlighted();
    takesFocus = p->isHighlighted();
  }
  if (auto* m = dynamic_cast<Matrix*>(v)) {
    const int row = index_ / m->numberOfColumns(), column = index_ % m->numberOfColumns();
    const MatrixCell* cell = m->cellAt(row, column);
    selected = m->selectedRow() == row && m->selectedColumn() == column;
    keyItem = m->keyRow() == row && m->keyColumn() == column;
    s.checkable = true;
    s.checked = cell && cell->state == kOnState;
    s.disabled = s.disabled || (cell && !cell->enabled);
  }
  // Must follow the branches above, since the pop-up's and the matrix's can still disable the
  // item.
  s.selectable = !s.disabled;
  s.selected = selected;
  // The items of a group of radio buttons are its stops; a list's and a tab view's go with them.
  s.focusable = !s.disabled && v->canBecomeKeyView();
  // Qt's keyboard focus is on the view, not on an item, so the item's focus is worked out: the
  // view has the keyboard and this is its selected or key item.
  s.focused = parent_->hasKeyboard() && (selected || keyItem) && takesFocus;
  return s;
}

void* AccessibleItem::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  // The cell interface is offered for a table's rows alone; for the other views the answer is
  // null.
  if (t == QAccessible::TableCellInterface && dynamic_cast<const TableView*>(view()))
    return static_cast<QAccessibleTableCellInterface*>(this);
  return nullptr;
}

QStringList AccessibleItem::actionNames() const {
  if (state().disabled || role() == QAccessible::Separator) return {};
  return {role() == QAccessible::RadioButton ? QAccessibleActionInterface::toggleAction()
                                             : QAccessibleActionInterface::pressAction()};
}

void AccessibleItem::doAction(const QString& actionName) {
  // A disabled item and a separator have no action names, so a request on them ends here, as does
  // an unknown name.
  if (!actionNames().contains(actionName)) return;
  // As a click on the item, once the request has been answered, where a click would reach it then.
  const int index = index_;
  // The function runs later, when this item may be gone, so it captures the index by value and not
  // this; the item's rectangle is worked out now, while the item is there.
  AccessibleView::later(
      parent_->viewWidget(),
      [index](View& v) {
        if (auto* tv = dynamic_cast<TabView*>(&v)) tv->selectTabViewItemAtIndex(index);
        if (auto* t = dynamic_cast<TableView*>(&v)) t->performClickOnRow(index);
        if (auto* m = dynamic_cast<Matrix*>(&v)) m->performClickOnCell(index / m->numberOfColumns(), index % m->numberOfColumns());
        // As choosing the item from the opened menu.
        if (auto* p = dynamic_cast<PopUpButton*>(&v)) {
          // Selected before the actions are sent, so that whatever they run finds the new choice
          // in place. The item's own action goes first, then the pop-up's.
          p->selectItemAtIndex(index);
          if (MenuItem* item = p->itemAtIndex(index); item && item->action()) item->perform();
          p->sendAction();
        }
      },
      partOfView());
}

// Belongs to the table cell interface, hence false for other views; their selection is told
// through state().
bool AccessibleItem::isSelected() const {
  auto* t = dynamic_cast<const TableView*>(view());
  return t && t->isRowSelected(index_);
}

QAccessibleInterface* AccessibleItem::table() const { return parent_; }

// The item's rectangle in its view's own coordinates. None for a pop-up, whose items are not laid
// out within the button.
std::optional<fnd::Rect> AccessibleItem::partOfView() const {
  View* v = view();
  if (auto* tv = dynamic_cast<TabView*>(v)) return tv->tabRect(index_);
  if (auto* m = dynamic_cast<Matrix*>(v)) return m->cellFrame(index_ / m->numberOfColumns(), index_ % m->numberOfColumns());
  if (auto* t = dynamic_cast<TableView*>(v)) return t->rectOfRow(index_);
  return std::nullopt;
}

}  // namespace kit
