#pragma once

// Private to kit: what assistive technology is told of changes, gathered over one turn of the
// main loop and told at its end, only where the element differs from what the reader last heard.
// A control disabled and enabled again in one turn, a label set to the text it had, a name set
// to nothing, a field's hidden editor, a window still being filled before it shows: none of them
// is told. A screen reader queues every event it gets and drops events once the queue fills
// (Orca past 100), so a flood of them hides what matters, such as the end of a preview.
// Every event of the program, Qt's own widgets' among them, comes through here.

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>

class QAccessibleEvent;
class QAccessibleInterface;

namespace kit {

class AccessibleChanges : public QObject {
 public:
  static AccessibleChanges& shared();

  // Takes Qt's events (once; Application does it, through accessibility::install).
  void install();
  // An event of the program: a change of state, name, value or showing waits for the end of the
  // turn; any other is told now.
  void take(QAccessibleEvent& event);
  // Told now, whatever waits (an announcement).
  void tellNow(QAccessibleEvent& event);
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
  // same told again through Qt's accessibility events is not told.
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  AccessibleChanges() = default;
  // What waits for the end of the turn for one element.
  struct Pending {
    bool disabled = false, checked = false, shown = false, name = false, value = false;
    // The state before the turn's first change of it.
    bool wasDisabled = false, wasChecked = false, wasShown = false;
  };
  // What the reader last heard of one element.
  struct Heard {
    bool hasName = false, hasValue = false, hasActive = false, active = false;
    QString name;
    QVariant value;
  };
  void forward(QAccessibleEvent& event);
  bool waits(QAccessibleEvent& event);
  void tell(QAccessibleInterface& element, Pending& what);
  void forgetGone();
  std::map<QAccessible::Id, Pending> pending_;
  std::map<QAccessible::Id, Heard> heard_;
  std::function<void(QAccessibleEvent&)> observer_;
  bool installed_ = false;
  bool telling_ = false;
};

}  // namespace kit
