#include "kit/AccessibleWindow.h"

#include "kit/Accessibility.h"
#include "kit/Application.h"
#include "kit/Panel.h"
#include "kit/QtBridge.h"
#include "kit/WindowImpl.h"

namespace kit {

AccessibleWindow::AccessibleWindow(QWidget* widget) : QAccessibleWidget(widget) {}

Window* AccessibleWindow::kitWindow() const {
  auto* w = dynamic_cast<WindowWidget*>(widget());
  return w ? w->window() : nullptr;
}

QAccessible::Role AccessibleWindow::role() const {
  const Window* w = kitWindow();
  if (!w) return QAccessible::Window;
  // A notice or a question is read out as it opens, with its text.
  if (w->isAlert()) return QAccessible::AlertMessage;
  const Application& app = Application::shared();
  // The window the program lives in is a frame; what stands over it is a dialog. A window one
  // can minimise or resize is the one the program lives in; any other asks or tells something.
  // From the window's kind alone, never from which window is main now: the main window stays a
  // frame while another one is in front.
  const bool documentLike = (w->styleMask() & (kMiniaturizableWindowMask | kResizableWindowMask)) != 0;
  if (!documentLike || app.modalWindow() == w || dynamic_cast<const Panel*>(w) || !w->canBecomeMainWindow() ||
      w->parentWindow())
    return QAccessible::Dialog;
  return QAccessible::Window;
}

QString AccessibleWindow::text(QAccessible::Text t) const {
  const Window* w = kitWindow();
  if (t == QAccessible::Name && w) return accessibility::spokenText(w->title());
  // An alert's text is read from the labels that show it, once: told again as the window's
  // description, a reader reads it twice.
  return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleWindow::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  const Window* w = kitWindow();
  if (w && Application::shared().modalWindow() == w) s.modal = true;
  return s;
}

QRect AccessibleWindow::rect() const {
  return isValid() ? accessibility::toScreenPixels(QAccessibleWidget::rect(), *widget()) : QRect();
}

}  // namespace kit
