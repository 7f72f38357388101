#pragma once

// Private to kit: a window as assistive technology reads it: a frame for the main window, a
// dialog for panels and for windows run modally or above the main window, named by its title.

#include <QAccessibleWidget>

namespace kit {

class Window;

class AccessibleWindow : public QAccessibleWidget {
 public:
  explicit AccessibleWindow(QWidget* widget);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  // In the screen's pixels, as assistive technology reads them.
  QRect rect() const override;

 private:
  Window* kitWindow() const;
};

}  // namespace kit
