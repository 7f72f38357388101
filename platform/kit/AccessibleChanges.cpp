#include "kit/AccessibleChanges.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "kit/AccessibleView.h"
#include "kit/Application.h"
#include "kit/TextField.h"
#include "kit/View.h"
#include "kit/Window.h"

namespace kit {

namespace {

void fromQt(QAccessibleEvent* event) { AccessibleChanges::shared().take(*event); }

// The widget an element is drawn in: its own, or (an item a view draws) its view's.
QWidget* widgetOf(QAccessibleInterface& element) {
  if (auto* w = qobject_cast<QWidget*>(element.object())) return w;
  QAccessibleInterface* parent = element.parent();
  return parent ? qobject_cast<QWidget*>(parent->object()) : nullptr;
}

// The editor a label draws its text with: no element of the tree (its label is), so nothing of
// it is told.
bool isLabelsEditor(const QWidget* widget) {
  auto* edit = qobject_cast<const QLineEdit*>(widget);
  if (!edit || !edit->parentWidget()) return false;
  auto* field = dynamic_cast<const TextField*>(View::viewOfNativeWidget(edit->parentWidget()));
  return field && !field->isEditable();
}

bool isTextEvent(QAccessible::Event type) {
  switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
      return true;
    default:
      return false;
  }
}

// The window a control is drawn in is behind another of the program's: another is the key
// window, as the kit keeps it (Qt's active window for a control that is no view of the kit's).
bool behindAnother(const QWidget& control) {
  if (const View* v = View::viewOfNativeWidget(&control); v && v->window()) {
    const Window* key = Application::shared().keyWindow();
    return key && key != v->window();
  }
  const QWidget* active = QApplication::activeWindow();
  return active && active != control.window();
}

QVariant valueOf(QAccessibleInterface& element) {
  if (QAccessibleValueInterface* value = element.valueInterface()) return value->currentValue();
  return element.text(QAccessible::Value);
}

}  // namespace

AccessibleChanges& AccessibleChanges::shared() {
  static AccessibleChanges changes;
  return changes;
}

void AccessibleChanges::install() {
  if (installed_) return;
  installed_ = true;
  QAccessible::installUpdateHandler(&fromQt);
  if (qApp) qApp->installEventFilter(this);
  // The end of a turn: the loop has nothing left to do and is about to wait.
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [] { AccessibleChanges::shared().tellChanges(); });
}

void AccessibleChanges::forward(QAccessibleEvent& event) {
  if (observer_) observer_(event);
  if (!QAccessible::isActive()) return;
  // Past the handler that brought it here, on to Qt's bridge.
  QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(&event);
  QAccessible::installUpdateHandler(handler);
}

void AccessibleChanges::tellNow(QAccessibleEvent& event) {
  // Told now, it is not told again at the end of the turn.
  if (QAccessibleInterface* element = event.accessibleInterface()) pending_.erase(QAccessible::uniqueId(element));
  forward(event);
}

void AccessibleChanges::announce(QAccessibleInterface& announcement) {
  const QAccessible::Id id = QAccessible::uniqueId(&announcement);
  pending_.erase(id);
  if (std::find(announcements_.begin(), announcements_.end(), id) == announcements_.end()) announcements_.push_back(id);
}

void AccessibleChanges::take(QAccessibleEvent& event) {
  QAccessibleInterface* element = event.accessibleInterface();
  if (!element) return forward(event);
  QWidget* widget = widgetOf(*element);
  if (widget && isLabelsEditor(widget)) return;
  if (AccessibleView::isDecoration(*element)) return;
  // A caret or selection moved in a field without the keyboard is nothing a reader follows.
  if (widget && (event.type() == QAccessible::TextCaretMoved || event.type() == QAccessible::TextSelectionChanged) &&
      !widget->hasFocus())
    return;
  if (isTextEvent(event.type()) && widget && !widget->window()->isVisible()) return;
  if (event.type() == QAccessible::Focus && widget && focusWaitsForShowing(*element, *widget->window())) return;
  // A window told active or inactive as it already was: nothing to tell. Told at once, never at
  // the end of the turn: a reader takes the focus events that follow as the new window's.
  if (event.type() == QAccessible::StateChanged) {
    QAccessible::State changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
    if (changed.active) {
      const bool active = element->state().active;
      Heard& heard = heard_[QAccessible::uniqueId(element)];
      changed.active = false;
      if (changed == QAccessible::State() && heard.hasActive && heard.active == active) return;
      heard.hasActive = true;
      heard.active = active;
    }
  }
  // A window told shown already, as the keyboard moved into it, is not told again.
  if (event.type() == QAccessible::ObjectShow && widget && widget->isWindow() &&
      std::find(shownEarly_.begin(), shownEarly_.end(), widget) != shownEarly_.end())
    return;
  if (!waits(event)) forward(event);
}

bool AccessibleChanges::waits(QAccessibleEvent& event) {
  QAccessibleInterface* element = event.accessibleInterface();
  const QAccessible::Id id = QAccessible::uniqueId(element);
  switch (event.type()) {
    case QAccessible::StateChanged: {
      const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
      QAccessible::State rest = changed;
      rest.disabled = rest.focusable = rest.checked = rest.checkStateMixed = false;
      if (!(rest == QAccessible::State()) || !(changed.disabled || changed.checked || changed.checkStateMixed)) return false;
      const QAccessible::State now = element->state();
      Pending& p = pending_[id];
      // Told because it changed: before the turn's first change it was the other way.
      if (changed.disabled && !p.disabled) {
        p.disabled = true;
        p.wasDisabled = !now.disabled;
      }
      // A dimming or a lighting is held from the moment it happened.
      if (changed.disabled && !p.changedAt) p.changedAt = std::chrono::steady_clock::now();
      if ((changed.checked || changed.checkStateMixed) && !p.checked) {
        p.checked = true;
        p.wasChecked = changed.checked ? !now.checked : now.checked;
      }
      return true;
    }
    case QAccessible::NameChanged:
      pending_[id].name = true;
      return true;
    case QAccessible::ValueChanged:
      pending_[id].value = true;
      return true;
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide: {
      if (qobject_cast<QWidget*>(element->object()) == nullptr) return false;
      Pending& p = pending_[id];
      if (!p.shown) {
        p.shown = true;
        p.wasShown = event.type() == QAccessible::ObjectHide;
      }
      return true;
    }
    default:
      return false;
  }
}

bool AccessibleChanges::eventFilter(QObject* target, QEvent* event) {
  // The window the keyboard moved into before it showed is showing: it is told so, then the move.
  if (event->type() == QEvent::Show && heldFocusWindow_ && target == heldFocusWindow_.data()) {
    QWidget& window = *heldFocusWindow_;
    if (QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&window)) {
      shownEarly_.push_back(&window);
      QAccessibleEvent shown(element, QAccessible::ObjectShow);
      forward(shown);
    }
    tellHeldFocus();
    return false;
  }
  if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate) return false;
  auto* window = qobject_cast<QWidget*>(target);
  if (!window || !window->isWindow()) return false;
  const bool active = event->type() == QEvent::WindowActivate;
  // Qt's bridge tells this one: the reader has heard the window so, and is told it no more.
  if (QAccessible::isActive())
    if (QAccessibleInterface* element = QAccessible::queryAccessibleInterface(window)) {
      Heard& heard = heard_[QAccessible::uniqueId(element)];
      heard.hasActive = true;
      heard.active = active;
    }
  return false;
}

void AccessibleChanges::tellChanges() {
  if ((pending_.empty() && announcements_.empty()) || telling_) return;
  telling_ = true;
  std::map<QAccessible::Id, Pending> now;
  now.swap(pending_);
  // Windows shown in this turn: a reader meets each whole, so nothing in it is told apart.
  std::set<const QWidget*> newWindows;
  for (const auto& [id, p] : now) {
    QAccessibleInterface* element = QAccessible::accessibleInterface(id);
    auto* w = element ? qobject_cast<QWidget*>(element->object()) : nullptr;
    if (w && w->isWindow() && p.shown && !p.wasShown && w->isVisible()) newWindows.insert(w);
  }
  // A keyboard's move into a window that was not shown after all: told as it stands.
  if (heldFocus_) tellHeldFocus();
  for (const QPointer<QWidget>& w : shownEarly_)
    if (w && w->isVisible()) newWindows.insert(w.data());
  shownEarly_.clear();
  for (auto& [id, p] : now) {
    QAccessibleInterface* element = QAccessible::accessibleInterface(id);
    if (!element || !element->isValid()) continue;
    if (QWidget* w = widgetOf(*element)) {
      const QWidget* top = w->window();
      // A window not shown is read by nobody; only its own showing or hiding is told.
      if (w != top && (!top->isVisible() || newWindows.count(top))) continue;
      if (w != top && p.disabled && holdsBack(*w, *element, p)) {
        pending_[id] = held(p);
        p.disabled = false;
      }
    }
    tell(*element, p);
  }
  // What a task's end announces is told last, after the changes of its turn: a reader speaks it
  // after the window and the control that took the keyboard, rather than cut short by them.
  std::vector<QAccessible::Id> announcements;
  announcements.swap(announcements_);
  for (QAccessible::Id id : announcements) {
    QAccessibleInterface* element = QAccessible::accessibleInterface(id);
    if (!element || !element->isValid()) continue;
    QAccessibleEvent name(element, QAccessible::NameChanged);
    forward(name);
    QAccessibleEvent shown(element, QAccessible::ObjectShow);
    forward(shown);
  }
  if (heard_.size() > 4096) forgetGone();
  telling_ = false;
}

bool AccessibleChanges::focusWaitsForShowing(QAccessibleInterface& element, QWidget& top) {
  // A newer move of the keyboard stands for one still held.
  heldFocus_.reset();
  heldFocusWindow_.clear();
  if (!top.isVisible()) {
    heldFocus_ = QAccessible::uniqueId(&element);
    heldFocusWindow_ = &top;
    return true;
  }
  tellShowingNow(top);
  return false;
}

void AccessibleChanges::tellShowingNow(QWidget& top) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&top);
  if (window) {
    const auto it = pending_.find(QAccessible::uniqueId(window));
    if (it != pending_.end() && it->second.shown && !it->second.wasShown) {
      Pending shown;
      shown.shown = true;
      // Its other changes (a name given before it showed) stay for the end of the turn.
      it->second.shown = false;
      shownEarly_.push_back(&top);
      tell(*window, shown);
    }
  }
}

void AccessibleChanges::tellHeldFocus() {
  const std::optional<QAccessible::Id> id = std::exchange(heldFocus_, std::nullopt);
  heldFocusWindow_.clear();
  QAccessibleInterface* element = id ? QAccessible::accessibleInterface(*id) : nullptr;
  // A newer move would have taken its place: this one still stands, unless the control went.
  if (!element || !element->isValid()) return;
  QAccessibleEvent focus(element, QAccessible::Focus);
  forward(focus);
}

bool AccessibleChanges::holdsBack(QWidget& control, QAccessibleInterface& element, Pending& what) {
  // The controls of a window behind another (the main window while a progress window runs) are
  // dimmed and lit again with it: what changed is told once the window has been in front again
  // a moment, so that a window that comes in front only between two others (the main window
  // between a scan's progress window and its notice) tells nothing of them.
  const bool behind = behindAnother(control);
  // Dimmed or lit: it differs from what the reader last heard.
  const bool changed = element.state().disabled != what.wasDisabled;
  const auto now = std::chrono::steady_clock::now();
  if (!changed || behind) {
    what.changedAt.reset();
  } else if (!what.changedAt) {
    what.changedAt = now;
  }
  const bool young = changed && !control.hasFocus() && what.changedAt && now - *what.changedAt < kDimmingHold;
  // Behind another window it is held whatever it reads as now: a control lit under a box that
  // blocks its window reads as dimmed until the box goes (InputGate), and is told then.
  if (behind) return true;
  if (!changed || !young) return false;
  if (young) wakeLater();
  return true;
}

void AccessibleChanges::wakeLater() {
  // Nothing else may come to end a turn: the loop is woken when what waits is due.
  if (wakeAsked_) return;
  wakeAsked_ = true;
  QTimer::singleShot(kDimmingHold + std::chrono::milliseconds(10), this, [this] {
    wakeAsked_ = false;
    tellChanges();
  });
}

AccessibleChanges::Pending AccessibleChanges::held(const Pending& what) {
  Pending kept;
  kept.disabled = true;
  kept.wasDisabled = what.wasDisabled;
  kept.changedAt = what.changedAt;
  return kept;
}

void AccessibleChanges::tell(QAccessibleInterface& element, Pending& what) {
  const QAccessible::Id id = QAccessible::uniqueId(&element);
  const QAccessible::State state = element.state();
  if (what.disabled && state.disabled != what.wasDisabled) {
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent e(&element, changed);
    forward(e);
  }
  if (what.checked && state.checked != what.wasChecked) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent e(&element, changed);
    forward(e);
  }
  if (what.shown) {
    QWidget* w = widgetOf(element);
    const bool shown = w ? w->isVisible() : !state.invisible;
    if (shown != what.wasShown) {
      QAccessibleEvent e(&element, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
      forward(e);
    }
  }
  if (what.name) {
    const Heard before = heard_[id];
    const QString name = element.text(QAccessible::Name);
    // A name set to nothing is not told: the reader keeps the one it has.
    if (!name.isEmpty() && !(before.hasName && before.name == name)) {
      QAccessibleEvent e(&element, QAccessible::NameChanged);
      forward(e);
      heard_[id].hasName = true;
      heard_[id].name = name;
    } else {
      heard_[id].hasName = before.hasName;
      heard_[id].name = before.name;
    }
  }
  if (what.value) {
    const Heard before = heard_[id];
    const QVariant value = valueOf(element);
    if (!(before.hasValue && before.value == value)) {
      QAccessibleValueChangeEvent e(&element, value);
      forward(e);
    }
    heard_[id].hasValue = true;
    heard_[id].value = value;
  }
}

void AccessibleChanges::nameRead(QAccessibleInterface& element, const QString& name) {
  if (!QAccessible::isActive() && !observer_) return;
  Heard& heard = heard_[QAccessible::uniqueId(&element)];
  heard.hasName = true;
  heard.name = name;
}

void AccessibleChanges::valueRead(QAccessibleInterface& element, const QVariant& value) {
  if (!QAccessible::isActive() && !observer_) return;
  Heard& heard = heard_[QAccessible::uniqueId(&element)];
  heard.hasValue = true;
  heard.value = value;
}

void AccessibleChanges::forgetGone() {
  for (auto it = heard_.begin(); it != heard_.end();)
    it = QAccessible::accessibleInterface(it->first) ? std::next(it) : heard_.erase(it);
}

}  // namespace kit
