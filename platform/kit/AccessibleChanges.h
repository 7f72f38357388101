#pragma once

// Private to kit: what assistive technology is told of changes, gathered over one turn of the
// main loop and told at its end, only where the element differs from what the reader last heard.
// A control disabled and enabled again in one turn, a label set to the text it had, a name set
// to nothing, a field's hidden editor, a window still being filled before it shows: none of them
// is told. A control dimmed or lit is told once it has stayed so a moment with its window in
// front (at once where it has the keyboard), so the controls a task's end lights again come after
// its announcement, and a window in front only between two others tells nothing of them. An
// announcement is told last in its turn. A screen reader queues every event it gets and
// drops events once the queue fills (a common one, past 50, drops the showing and name changes
// waiting as soon as a window or the keyboard moves, and then reads none of them), so a flood of
// them hides what matters, such as the end of a preview.
// Every event of the program, Qt's own widgets' among them, comes through here.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAccessibleEvent;
class QAccessibleInterface;

namespace kit {

class AccessibleChanges : public QObject {
 public:
  // A control dimmed or lit is told so once it has stayed so this long with its window in front (at
  // once where it has the keyboard): a task that dims a window's controls and lights them again
  // within it (a quick preview) tells nothing of them, and the controls a task's end lights come
  // after its announcement, rather than a flood before it in which a reader loses the task's end.
  // Long enough for the notice that follows a scan's progress window on a busy machine (2 s
  // beside two busy processors), so that the main window between them tells nothing either.
  static constexpr std::chrono::milliseconds kDimmingHold{3000};
  static AccessibleChanges& shared();

  // Takes Qt's events (once; Application does it, through accessibility::install).
  void install();
  // An event of the program: a change of state, name, value or showing waits for the end of the
  // turn; any other is told now.
  void take(QAccessibleEvent& event);
  // Told now, whatever waits.
  void tellNow(QAccessibleEvent& event);
  // An announcement (its name and its showing), told at the end of the turn after its changes.
  void announce(QAccessibleInterface& announcement);
  // The end of the turn: what differs from what the reader last heard is told. The main loop does
  // it before it waits; kit's tests call it.
  void tellChanges();
  // The reader read an element's name: it knows it.
  void nameRead(QAccessibleInterface& element, const QString& name);
  // The reader read an element's value (a number, or a pop-up's chosen item as text).
  void valueRead(QAccessibleInterface& element, const QVariant& value);
  // Every event told is shown to the observer first (null: none), also where no assistive
  // technology listens.
  void setObserver(std::function<void(QAccessibleEvent&)> observer) { observer_ = std::move(observer); }
  bool hasObserver() const { return static_cast<bool>(observer_); }
  // Notes a window's activation or deactivation, which Qt's bridge tells the reader itself: the
  // same told again through Qt's accessibility events is not told. Tells a window's showing that a
  // keyboard's move into it waits for.
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  AccessibleChanges() = default;
  // What waits for the end of the turn for one element.
  struct Pending {
    bool disabled = false, checked = false, shown = false, name = false, value = false;
    // The state before the turn's first change of it.
    bool wasDisabled = false, wasChecked = false, wasShown = false;
    // Since when a dimming or lighting held back has been so with its window in front (see
    // kDimmingHold); unset while none is, or its window is behind another.
    std::optional<std::chrono::steady_clock::time_point> changedAt;
  };
  // What the reader last heard of one element.
  struct Heard {
    bool hasName = false, hasValue = false, hasActive = false, active = false;
    QString name;
    QVariant value;
  };
  // Keeps back the dimming or lighting of a control that a reader need not hear yet: its window is
  // behind another, or has been in front with it so for less than kDimmingHold. True when it is
  // kept (held() is then what waits for it).
  bool holdsBack(QWidget& control, QAccessibleInterface& element, Pending& what);
  static Pending held(const Pending& what);
  // Asks for a turn's end once what is held now is due.
  void wakeLater();
  void forward(QAccessibleEvent& event);
  bool waits(QAccessibleEvent& event);
  void tell(QAccessibleInterface& element, Pending& what);
  void forgetGone();
  // The keyboard moves into `top` before its showing is told (a box's button is handed the
  // keyboard before the box is shown, and a showing waits for the end of the turn): the window is
  // told shown first (an alert with its words), then the control that has the keyboard. True when
  // the move is to wait for the window's showing (heldFocus_, told at its Show event).
  bool focusWaitsForShowing(QAccessibleInterface& element, QWidget& top);
  // A shown window whose showing waits for the end of the turn is told shown now.
  void tellShowingNow(QWidget& top);
  void tellHeldFocus();
  std::map<QAccessible::Id, Pending> pending_;
  std::map<QAccessible::Id, Heard> heard_;
  std::vector<QAccessible::Id> announcements_;
  std::function<void(QAccessibleEvent&)> observer_;
  bool installed_ = false;
  bool telling_ = false;
  bool wakeAsked_ = false;  // a wake for held dimmings is on its way
  // Windows shown in this turn and told so before its end: met whole, as the others shown in it.
  std::vector<QPointer<QWidget>> shownEarly_;
  // The keyboard's move into a window not yet told shown, and that window.
  std::optional<QAccessible::Id> heldFocus_;
  QPointer<QWidget> heldFocusWindow_;
};

}  // namespace kit
