#pragma once

// Private to kit: a view as assistive technology reads it, with the role, name, states, actions
// and value of its kind of control.

#include <QAccessibleWidget>
#include <QList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "foundation/Geometry.h"

namespace kit {

class View;
class AccessibleItem;
class AccessibleRows;

class AccessibleView : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  // A picture with no name that takes no keyboard (an icon beside a control's words): nothing a
  // person meets, so it is no element of the tree and nothing of it is told.
  static bool isDecoration(QAccessibleInterface& element);
  explicit AccessibleView(QWidget* widget);
  ~AccessibleView() override;

  // The view behind the widget; null once it is gone.
  View* view() const;
  QWidget* viewWidget() const { return widget(); }
  bool isValid() const override;
  QAccessible::Role role() const override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  // In the screen's pixels, as assistive technology reads them (hit tests then compare alike).
  QRect rect() const override;
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override;
  // The items a view draws itself (a list's rows, a tab view's tabs, a group's buttons) come
  // first, then the widgets of the subviews.
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

  // The view has the keyboard (its window's focus ring or first responder on the key window).
  bool hasKeyboard() const;
  // Runs an action of assistive technology on the view once the request has been answered, if
  // a person could then use the view (at `part` of it, in its own coordinates).
  static void later(QWidget* widget, std::function<void(View&)> act, std::optional<fnd::Rect> part = std::nullopt);
  // Items drawn by the view.
  int itemCount() const;
  // The item's interface, made once and kept while the view lives.
  QAccessibleInterface* item(int index) const;

 private:
  bool hasValue() const;
  // Whether the widgets of the subviews are part of the tree (a label's own editor is not).
  bool showsChildWidgets() const;
  // The interfaces of the subviews' widgets that are part of the tree: none that is hidden.
  QList<QAccessibleInterface*> shownChildWidgets() const;
  mutable std::map<int, QAccessible::Id> items_;
  // A list's rows as a reader chooses among them; made when first asked for.
  std::unique_ptr<AccessibleRows> rows_;
};

}  // namespace kit
