#pragma once

// Private to kit: what a window announces (kit/Announcement.h), as assistive technology reads
// it: a notification of the window, named by its text, on a small widget of the window's own
// that draws nothing and takes neither the mouse nor the keyboard.

#include <QAccessibleWidget>

namespace kit {

class AccessibleAnnouncement : public QAccessibleWidget {
 public:
  explicit AccessibleAnnouncement(QWidget* widget);

  // Whether widget is a window's announcement.
  static bool holdsAnnouncement(const QObject* widget);
  // The window's announcement widget, made when it has none.
  static QWidget* of(QWidget& window);
  static void setText(QWidget& announcement, const QString& text);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QRect rect() const override;
};

}  // namespace kit
