#pragma once

// Private to kit: one item a view draws itself (a row of a list, a tab of a tab view, a button of
// a radio group), as assistive technology reads it: a child of the view's interface.

#include <QAccessibleInterface>
#include <optional>

#include "foundation/Geometry.h"

namespace kit {

class AccessibleView;
class View;

class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface, public QAccessibleTableCellInterface {
 public:
  AccessibleItem(AccessibleView* parent, int index);

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // A list's row, as the one cell of its row (AccessibleRows).
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return index_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  View* view() const;
  // Where the item is drawn in its view's own space (none for a pop-up's menu item).
  std::optional<fnd::Rect> partOfView() const;
  AccessibleView* parent_;
  int index_;
};

}  // namespace kit
