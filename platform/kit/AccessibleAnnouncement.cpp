#include "kit/AccessibleAnnouncement.h"

#include <QVariant>
#include <QWidget>

#include "kit/Accessibility.h"
#include "kit/Announcement.h"
#include "kit/Window.h"

namespace kit {

namespace {
constexpr const char* kObjectName = "kit-announcement";
constexpr const char* kTextProperty = "kitAnnouncedText";
}  // namespace

AccessibleAnnouncement::AccessibleAnnouncement(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}

bool AccessibleAnnouncement::holdsAnnouncement(const QObject* widget) {
  return widget && widget->objectName() == QLatin1String(kObjectName);
}

QWidget* AccessibleAnnouncement::of(QWidget& window) {
  if (auto* found = window.findChild<QWidget*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)) return found;
  auto* board = new QWidget(&window);
  board->setObjectName(QLatin1String(kObjectName));
  board->setAttribute(Qt::WA_TransparentForMouseEvents);
  board->setFocusPolicy(Qt::NoFocus);
  // One pixel in the window's corner, under the content: shown to assistive technology, never
  // drawn over anything.
  board->setGeometry(0, 0, 1, 1);
  board->lower();
  board->show();
  return board;
}

void AccessibleAnnouncement::setText(QWidget& announcement, const QString& text) {
  announcement.setProperty(kTextProperty, text);
}

QString AccessibleAnnouncement::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return widget()->property(kTextProperty).toString();
  return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleAnnouncement::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.focusable = false;
  s.readOnly = true;
  return s;
}

QRect AccessibleAnnouncement::rect() const {
  return isValid() ? accessibility::shownOnScreen(QAccessibleWidget::rect(), *widget()) : QRect();
}

void announce(Window& window, const std::string& text) {
  QWidget* top = window.nativeWidget();
  if (!top) return;
  QWidget* board = AccessibleAnnouncement::of(*top);
  AccessibleAnnouncement::setText(*board, accessibility::spokenText(text));
  accessibility::announced(*board);
}

}  // namespace kit
