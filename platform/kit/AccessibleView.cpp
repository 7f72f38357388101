#include "kit/AccessibleView.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <cmath>

#include "foundation/RunLoop.h"
#include "kit/Accessibility.h"
#include "kit/AccessibleChanges.h"
#include "kit/AccessibleItem.h"
#include "kit/AccessibleRows.h"
#include "kit/Box.h"
#include "kit/Button.h"
#include "kit/DatePicker.h"
#include "kit/ImageView.h"
#include "kit/InputGate.h"
#include "kit/Matrix.h"
#include "kit/PopUpButton.h"
#include "kit/ProgressIndicator.h"
#include "kit/QtBridge.h"
#include "kit/Slider.h"
#include "kit/Stepper.h"
#include "kit/TabView.h"
#include "kit/TabViewItem.h"
#include "kit/TableView.h"
#include "kit/TextField.h"
#include "kit/Window.h"

namespace kit {

namespace {

bool isToggle(const Button& b) {
  switch (b.buttonType()) {
    case ButtonType::PushOnPushOff:
    case ButtonType::Toggle:
    case ButtonType::OnOff:
      return true;
    default:
      return b.bezelStyle() == BezelStyle::Disclosure;
  }
}

bool isCheckable(const View* v) {
  if (auto* b = dynamic_cast<const Button*>(v))
    return b->buttonType() == ButtonType::Switch || b->buttonType() == ButtonType::Radio || isToggle(*b);
  return false;
}

}  // namespace

// Runs an action asked for by assistive technology once the request has been answered: a press
// may open a menu or a modal window, which must not hold up the caller. It acts only where a
// person's press would reach by then (InputGate): a press on a dialog's OK under its own message
// would end the message's run instead of the dialog's; one on a control of a busy window would act
// under its work.
void AccessibleView::later(QWidget* widget, std::function<void(View&)> act, std::optional<fnd::Rect> part) {
  QPointer<QWidget> guard(widget);
  fnd::RunLoop::main().perform(
      [guard, act = std::move(act), part] {
        View* v = guard ? View::viewOfNativeWidget(guard) : nullptr;
        if (v && InputGate::reaches(*v, part)) act(*v);
      },
      fnd::kCommonModes);
}

namespace {

// A value set by assistive technology arrives as the user's own press would: the value, the
// action, then the end of the press (owners often take a value for good only then).
template <class Tracking>
void setAsUser(Tracking& control, double value) {
  if (!control.isEnabled()) return;
  control.setDoubleValue(value);
  control.sendAction();
  control.stopTracking(true);
}

}  // namespace

AccessibleView::AccessibleView(QWidget* widget) : QAccessibleWidget(widget) {}

AccessibleView::~AccessibleView() {
  for (const auto& [index, id] : items_) QAccessible::deleteAccessibleInterface(id);
}

QRect AccessibleView::rect() const {
  return isValid() ? accessibility::shownOnScreen(QAccessibleWidget::rect(), *widget()) : QRect();
}

View* AccessibleView::view() const { return View::viewOfNativeWidget(widget()); }

bool AccessibleView::isValid() const { return QAccessibleWidget::isValid() && view() != nullptr; }

QAccessible::Role AccessibleView::role() const {
  const View* v = view();
  if (!v) return QAccessible::Client;
  if (v->accessibilityRole() == View::AccessibilityRole::List) return QAccessible::List;
  if (v->accessibilityRole() == View::AccessibilityRole::ListItem) return QAccessible::ListItem;
  if (auto* b = dynamic_cast<const Button*>(v)) {
    if (b->buttonType() == ButtonType::Switch) return QAccessible::CheckBox;
    if (b->buttonType() == ButtonType::Radio) return QAccessible::RadioButton;
    return QAccessible::PushButton;
  }
  if (dynamic_cast<const PopUpButton*>(v)) return QAccessible::ComboBox;
  if (dynamic_cast<const Slider*>(v)) return QAccessible::Slider;
  if (dynamic_cast<const Stepper*>(v)) return QAccessible::SpinBox;
  if (auto* f = dynamic_cast<const TextField*>(v)) {
    // An editable field's own editor carries its role; the view around it is only its frame.
    return f->isEditable() ? QAccessible::Client : QAccessible::StaticText;
  }
  if (auto* t = dynamic_cast<const TableView*>(v)) return t->numberOfColumns() > 1 ? QAccessible::Table : QAccessible::List;
  if (dynamic_cast<const TabView*>(v)) return QAccessible::PageTabList;
  if (dynamic_cast<const Matrix*>(v)) return QAccessible::Grouping;
  // A time picker is its field and stepper, which the keyboard and a screen reader reach.
  if (dynamic_cast<const DatePicker*>(v)) return QAccessible::Grouping;
  if (dynamic_cast<const ProgressIndicator*>(v)) return QAccessible::ProgressBar;
  if (auto* i = dynamic_cast<const ImageView*>(v)) return i->hasAction() ? QAccessible::PushButton : QAccessible::Graphic;
  if (auto* box = dynamic_cast<const Box*>(v)) {
    if (box->boxType() == BoxType::Separator) return QAccessible::Separator;
    return box->title().empty() ? QAccessible::Client : QAccessible::Grouping;
  }
  // Any other control acts when pressed.
  if (dynamic_cast<const Control*>(v)) return QAccessible::PushButton;
  // A drawn view the keyboard reaches shows something to look at (a preview).
  if (v->canBecomeKeyView()) return QAccessible::Graphic;
  return QAccessible::Client;
}

QString AccessibleView::text(QAccessible::Text t) const {
  const View* v = view();
  if (!v) return {};
  switch (t) {
    case QAccessible::Name: {
      QString name = accessibility::spokenText(accessibility::nameOf(*v));
      AccessibleChanges::shared().nameRead(*const_cast<AccessibleView*>(this), name);
      return name;
    }
    case QAccessible::Description:
      return accessibility::spokenText(v->toolTip());
    case QAccessible::Value:
      if (auto* p = dynamic_cast<const PopUpButton*>(v)) {
        QString chosen = bridge::qs(p->titleOfSelectedItem());
        AccessibleChanges::shared().valueRead(*const_cast<AccessibleView*>(this), chosen);
        return chosen;
      }
      if (auto* tv = dynamic_cast<const TabView*>(v); tv && tv->selectedTabViewItem())
        return bridge::qs(tv->selectedTabViewItem()->label());
      if (hasValue()) return QString::number(currentValue().toDouble());
      return {};
    default:
      return QAccessibleWidget::text(t);
  }
}

QAccessible::State AccessibleView::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  const View* v = view();
  if (!v) return s;
  auto* control = dynamic_cast<const Control*>(v);
  const QAccessible::Role r = role();
  const bool interactive = (r != QAccessible::Client && r != QAccessible::StaticText && r != QAccessible::Graphic &&
                            r != QAccessible::Grouping && r != QAccessible::Separator && r != QAccessible::ProgressBar) ||
                           (r == QAccessible::Graphic && !control && v->canBecomeKeyView());
  // Dimmed also where a person could not use it now: under a busy window's overlay, in a window a
  // modal run blocks or one that takes no input.
  s.disabled = (control && !control->isEnabled()) || (interactive && !InputGate::reaches(*v));
  // What the keyboard can reach, also a control a click leaves the focus beside.
  s.focusable = interactive && !s.disabled && (v->canBecomeKeyView() || v->acceptsFirstResponder());
  // Only the window that has the keyboard has a focused control.
  s.focused = hasKeyboard();
  // A group of radio buttons is no stop of its own: its chosen button has the keyboard.
  if (dynamic_cast<const Matrix*>(v)) s.focused = false;
  if (auto* b = dynamic_cast<const Button*>(v)) {
    if (isCheckable(b)) {
      s.checkable = true;
      s.checked = b->state() == kOnState;
      s.checkStateMixed = b->state() == kMixedState;
    }
    if (b->bezelStyle() == BezelStyle::Disclosure) {
      s.expandable = true;
      s.expanded = b->state() != kOffState;
    }
    s.defaultButton = b->isDefaultButton();
  }
  if (auto* p = dynamic_cast<const PopUpButton*>(v)) {
    s.hasPopup = true;
    s.expandable = true;
    s.expanded = p->isHighlighted();
  }
  if (auto* f = dynamic_cast<const TextField*>(v)) s.readOnly = !f->isEditable();
  if (v->accessibilityRole() == View::AccessibilityRole::ListItem) {
    s.selectable = true;
    s.selected = v->isAccessibilitySelected();
  }
  if (dynamic_cast<const TableView*>(v)) s.multiSelectable = static_cast<const TableView*>(v)->allowsMultipleSelection();
  s.invisible = v->isHiddenOrHasHiddenAncestor();
  return s;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> AccessibleView::relations(QAccessible::Relation match) const {
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> out = QAccessibleWidget::relations(match);
  const View* v = view();
  if (!v || !(match & QAccessible::Label)) return out;
  if (View* label = accessibility::labelFor(*v); label && accessibility::isNamedByLabel(*v, *label))
    if (QAccessibleInterface* li = QAccessible::queryAccessibleInterface(label->nativeWidget()))
      out.append({li, QAccessible::Label});
  return out;
}

int AccessibleView::itemCount() const {
  const View* v = view();
  if (auto* t = dynamic_cast<const TableView*>(v)) {
    // Rows drawn empty after the last one that holds something are no items to read.
    int rows = t->numberOfRows();
    auto empty = [t](int row) {
      for (int c = 0; c < t->numberOfColumns(); ++c)
        if (!t->valueAt(c, row).toString().empty()) return false;
      return true;
    };
    while (rows > 0 && !t->isRowSelected(rows - 1) && empty(rows - 1)) --rows;
    return rows;
  }
  if (auto* tv = dynamic_cast<const TabView*>(v)) return tv->numberOfTabViewItems();
  if (auto* m = dynamic_cast<const Matrix*>(v)) return m->numberOfRows() * m->numberOfColumns();
  if (auto* p = dynamic_cast<const PopUpButton*>(v)) return p->numberOfItems();
  return 0;
}

QAccessibleInterface* AccessibleView::item(int index) const {
  if (index < 0 || index >= itemCount()) return nullptr;
  auto it = items_.find(index);
  if (it != items_.end()) return QAccessible::accessibleInterface(it->second);
  auto* made = new AccessibleItem(const_cast<AccessibleView*>(this), index);
  items_[index] = QAccessible::registerAccessibleInterface(made);
  return made;
}

bool AccessibleView::showsChildWidgets() const {
  // An item of a list is read whole: what it draws inside is its own.
  if (const View* v = view(); v && v->accessibilityRole() == View::AccessibilityRole::ListItem) return false;
  // A label draws its text itself or in an editor that is no control of its own.
  auto* f = dynamic_cast<const TextField*>(view());
  return !f || f->isEditable();
}

QList<QAccessibleInterface*> AccessibleView::shownChildWidgets() const {
  QList<QAccessibleInterface*> shown;
  if (!showsChildWidgets()) return shown;
  const int n = QAccessibleWidget::childCount();
  for (int i = 0; i < n; ++i) {
    QAccessibleInterface* c = QAccessibleWidget::child(i);
    auto* w = c ? qobject_cast<QWidget*>(c->object()) : nullptr;
    // A control kept hidden (an alert's button for another occasion) is nothing a person meets.
    if (c && !(w && w->isHidden()) && !isDecoration(*c)) shown.append(c);
  }
  // An alert is read as it is drawn, its text first, then its buttons: the order its parts were
  // made in is bottom to top.
  const View* v = view();
  if (v && v->window() && v->window()->isAlert())
    std::stable_sort(shown.begin(), shown.end(), [](QAccessibleInterface* a, QAccessibleInterface* b) {
      const QRect ra = a->rect(), rb = b->rect();
      return std::make_pair(ra.top(), ra.left()) < std::make_pair(rb.top(), rb.left());
    });
  return shown;
}

bool AccessibleView::isDecoration(QAccessibleInterface& element) {
  return element.role() == QAccessible::Graphic && !element.state().focusable &&
         element.text(QAccessible::Name).isEmpty();
}

int AccessibleView::childCount() const {
  // A field's editor is asked for next: it answers with the field's name as it is now.
  if (auto* f = dynamic_cast<TextField*>(view())) accessibility::nameEditor(*f);
  return itemCount() + static_cast<int>(shownChildWidgets().size());
}

QAccessibleInterface* AccessibleView::child(int index) const {
  const int items = itemCount();
  if (index < items) return item(index);
  const QList<QAccessibleInterface*> shown = shownChildWidgets();
  return index - items < shown.size() ? shown.at(index - items) : nullptr;
}

int AccessibleView::indexOfChild(const QAccessibleInterface* child) const {
  const int items = itemCount();
  for (int i = 0; i < items; ++i) {
    auto it = items_.find(i);
    if (it != items_.end() && QAccessible::accessibleInterface(it->second) == child) return i;
  }
  const int at = static_cast<int>(shownChildWidgets().indexOf(const_cast<QAccessibleInterface*>(child)));
  return at < 0 ? -1 : at + items;
}

bool AccessibleView::hasKeyboard() const {
  const View* v = view();
  const Window* w = v ? v->window() : nullptr;
  return w && w->isKeyWindow() && (w->keyboardFocusView() == v || w->firstResponder() == v);
}

QAccessibleInterface* AccessibleView::focusChild() const {
  // The selected row, tab or button of a view that has the keyboard.
  const View* v = view();
  if (v && hasKeyboard()) {
    int index = -1;
    if (auto* t = dynamic_cast<const TableView*>(v)) index = t->selectedRow();
    if (auto* tv = dynamic_cast<const TabView*>(v)) index = tv->indexOfSelectedTabViewItem();
    // A group's button the keyboard is on, chosen or not (a group of one button not chosen yet).
    if (auto* m = dynamic_cast<const Matrix*>(v); m && m->cellAt(m->keyRow(), m->keyColumn()))
      index = m->keyRow() * m->numberOfColumns() + m->keyColumn();
    if (dynamic_cast<const PopUpButton*>(v)) index = -1;  // the button itself has the keyboard
    if (index >= 0) return item(index);
  }
  return QAccessibleWidget::focusChild();
}

void* AccessibleView::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::ValueInterface && hasValue()) return static_cast<QAccessibleValueInterface*>(this);
  // A list's rows, to choose among.
  if (dynamic_cast<const TableView*>(view())) {
    if (!rows_) rows_ = std::make_unique<AccessibleRows>(*this);
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(rows_.get());
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (t == QAccessible::SelectionInterface) return static_cast<QAccessibleSelectionInterface*>(rows_.get());
#endif
  }
  return QAccessibleWidget::interface_cast(t);
}

// --- Actions

QStringList AccessibleView::actionNames() const {
  QStringList names;
  const View* v = view();
  if (v && v->accessibilityRole() == View::AccessibilityRole::ListItem)
    return state().disabled ? QStringList() : QStringList{QAccessibleActionInterface::pressAction()};
  auto* control = dynamic_cast<const Control*>(v);
  if (control && !state().disabled) {
    switch (role()) {
      case QAccessible::PushButton:
        names << (isCheckable(v) ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction());
        break;
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
        names << QAccessibleActionInterface::toggleAction();
        break;
      case QAccessible::ComboBox:
        names << QAccessibleActionInterface::showMenuAction();
        break;
      case QAccessible::Slider:
      case QAccessible::SpinBox:
        names << QAccessibleActionInterface::increaseAction() << QAccessibleActionInterface::decreaseAction();
        break;
      default:
        break;
    }
  }
  if (state().focusable) names << QAccessibleActionInterface::setFocusAction();
  return names;
}

void AccessibleView::doAction(const QString& actionName) {
  View* v = view();
  if (!v) return;
  if (actionName == QAccessibleActionInterface::setFocusAction()) {
    later(widget(), [](View& target) {
      if (Window* win = target.window()) win->makeFirstResponderShowingFocus(&target);
    });
    return;
  }
  const bool up = actionName == QAccessibleActionInterface::increaseAction();
  if (up || actionName == QAccessibleActionInterface::decreaseAction()) {
    later(widget(), [up](View& target) {
      if (auto* stepper = dynamic_cast<Stepper*>(&target)) {
        up ? stepper->stepUp() : stepper->stepDown();
        stepper->stopTracking(true);
      } else if (auto* slider = dynamic_cast<Slider*>(&target)) {
        setAsUser(*slider, slider->doubleValue() + (up ? 1 : -1) * (slider->maxValue() - slider->minValue()) / 20);
      }
    });
    return;
  }
  if (v->accessibilityRole() == View::AccessibilityRole::ListItem) {
    if (actionName == QAccessibleActionInterface::pressAction())
      later(widget(), [](View& target) { target.accessibilityPress(); });
    return;
  }
  if (actionNames().contains(actionName)) later(widget(), [](View& target) { target.performClick(); });
}

QStringList AccessibleView::keyBindingsForAction(const QString& actionName) const {
  const View* v = view();
  if (actionName == QAccessibleActionInterface::pressAction()) {
    if (auto* b = dynamic_cast<const Button*>(v); b && b->isDefaultButton()) return {QStringLiteral("Return")};
    return {QStringLiteral("space")};
  }
  return {};
}

// --- Value

bool AccessibleView::hasValue() const {
  const View* v = view();
  if (dynamic_cast<const Slider*>(v) || dynamic_cast<const Stepper*>(v)) return true;
  if (auto* p = dynamic_cast<const ProgressIndicator*>(v)) return !p->isIndeterminate();
  return false;
}

QVariant AccessibleView::currentValue() const {
  const View* v = view();
  QVariant value;
  if (auto* c = dynamic_cast<const Control*>(v)) value = c->doubleValue();
  if (auto* p = dynamic_cast<const ProgressIndicator*>(v)) value = p->doubleValue();
  if (value.isValid()) AccessibleChanges::shared().valueRead(*const_cast<AccessibleView*>(this), value);
  return value;
}

void AccessibleView::setCurrentValue(const QVariant& value) {
  const double to = value.toDouble();
  later(widget(), [to](View& target) {
    if (auto* slider = dynamic_cast<Slider*>(&target)) setAsUser(*slider, to);
    if (auto* stepper = dynamic_cast<Stepper*>(&target)) setAsUser(*stepper, to);
  });
}

QVariant AccessibleView::maximumValue() const {
  const View* v = view();
  if (auto* s = dynamic_cast<const Slider*>(v)) return s->maxValue();
  if (auto* s = dynamic_cast<const Stepper*>(v)) return s->maxValue();
  if (auto* p = dynamic_cast<const ProgressIndicator*>(v)) return p->maxValue();
  return {};
}

QVariant AccessibleView::minimumValue() const {
  const View* v = view();
  if (auto* s = dynamic_cast<const Slider*>(v)) return s->minValue();
  if (auto* s = dynamic_cast<const Stepper*>(v)) return s->minValue();
  if (auto* p = dynamic_cast<const ProgressIndicator*>(v)) return p->minValue();
  return {};
}

QVariant AccessibleView::minimumStepSize() const {
  const View* v = view();
  if (auto* s = dynamic_cast<const Stepper*>(v)) return s->increment();
  if (auto* s = dynamic_cast<const Slider*>(v)) return (s->maxValue() - s->minValue()) / 20;
  return 0.0;
}

}  // namespace kit
