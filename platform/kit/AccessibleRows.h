#pragma once

// Private to kit: the rows of a list (a table view) as assistive technology chooses among them.
// Qt's bridge carries a table's rows and their selection to AT-SPI's Table (Qt 6.4 has no other
// road for a selection); from Qt 6.5 the same choice is offered as AT-SPI's Selection. Each row is
// one cell of a single column, as it is one item of the list. A row is chosen as a press on it
// would choose it, and only where such a press would reach it (InputGate).

#include <QAccessibleInterface>
#include <QtGlobal>

namespace kit {

class AccessibleView;
class TableView;

class AccessibleRows : public QAccessibleTableInterface
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    ,
                       public QAccessibleSelectionInterface
#endif
{
 public:
  explicit AccessibleRows(AccessibleView& owner) : owner_(owner) {}

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override { return selectedRowCount(); }
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  int columnCount() const override { return 1; }
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override;
  bool selectColumn(int) override { return false; }
  bool unselectRow(int row) override;
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  int selectedItemCount() const override { return selectedRowCount(); }
  QList<QAccessibleInterface*> selectedItems() const override { return selectedCells(); }
  bool isSelected(QAccessibleInterface* childItem) const override;
  bool select(QAccessibleInterface* childItem) override;
  bool unselect(QAccessibleInterface* childItem) override;
  bool selectAll() override { return false; }
  bool clear() override { return false; }
#endif

 private:
  TableView* table() const;
  AccessibleView& owner_;
};

}  // namespace kit
