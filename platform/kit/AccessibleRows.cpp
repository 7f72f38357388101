#include "kit/AccessibleRows.h"

#include "kit/AccessibleView.h"
#include "kit/InputGate.h"
#include "kit/TableView.h"

namespace kit {

TableView* AccessibleRows::table() const { return dynamic_cast<TableView*>(owner_.view()); }

int AccessibleRows::rowCount() const { return table() ? owner_.itemCount() : 0; }

QAccessibleInterface* AccessibleRows::cellAt(int row, int column) const {
  return column == 0 && row >= 0 && row < rowCount() ? owner_.item(row) : nullptr;
}

QList<int> AccessibleRows::selectedRows() const {
  QList<int> rows;
  const int count = rowCount();
  if (TableView* t = table())
    for (int row : t->selectedRowIndexes())
      if (row < count) rows << row;
  return rows;
}

QList<QAccessibleInterface*> AccessibleRows::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (int row : selectedRows()) cells << owner_.item(row);
  return cells;
}

bool AccessibleRows::isRowSelected(int row) const {
  TableView* t = table();
  return t && row >= 0 && row < rowCount() && t->isRowSelected(row);
}

bool AccessibleRows::selectRow(int row) {
  TableView* t = table();
  if (!t || row < 0 || row >= rowCount() || !InputGate::reaches(*t, t->rectOfRow(row))) return false;
  // As a press on the row, once the request has been answered: the owner may answer a choice
  // with a window of its own, which must not hold the reader up. A list of many choices adds it.
  AccessibleView::later(
      owner_.viewWidget(),
      [row](View& v) {
        auto* list = dynamic_cast<TableView*>(&v);
        if (!list || row >= list->numberOfRows()) return;
        if (!list->allowsMultipleSelection()) {
          list->performClickOnRow(row);
        } else if (!list->delegate() || list->delegate()->tableViewShouldSelectRow(*list, row)) {
          list->selectRow(row, true);
        }
      },
      t->rectOfRow(row));
  return true;
}

bool AccessibleRows::unselectRow(int row) {
  TableView* t = table();
  if (!isRowSelected(row) || !InputGate::reaches(*t, t->rectOfRow(row))) return false;
  // A list that must keep a choice keeps its last one, as a press cannot take it away either.
  if (!t->allowsEmptySelection() && t->numberOfSelectedRows() == 1) return false;
  AccessibleView::later(
      owner_.viewWidget(),
      [row](View& v) {
        if (auto* list = dynamic_cast<TableView*>(&v)) list->deselectRow(row);
      },
      t->rectOfRow(row));
  return true;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
bool AccessibleRows::isSelected(QAccessibleInterface* childItem) const {
  return isRowSelected(owner_.indexOfChild(childItem));
}

bool AccessibleRows::select(QAccessibleInterface* childItem) { return selectRow(owner_.indexOfChild(childItem)); }

bool AccessibleRows::unselect(QAccessibleInterface* childItem) {
  return unselectRow(owner_.indexOfChild(childItem));
}
#endif

}  // namespace kit
