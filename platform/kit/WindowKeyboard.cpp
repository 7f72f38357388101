#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "kit/Accessibility.h"
#include "kit/InputGate.h"
#include "kit/KeyViewLoop.h"
#include "kit/Panel.h"
#include "kit/TextField.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "kit/WindowImpl.h"

// The keyboard side of Window: Tab and Shift-Tab along the key-view loop, and the focus ring of
// the view the keyboard reached.

namespace kit {

void Window::selectNextKeyView() { selectKeyView(true); }

void Window::cancelOperation() {
  // The cancel the window names (cancelButton: the one set, the push button that answers Escape,
  // or a notice's only button); never a button picked by its words, which are a table's.
  if (View* button = cancelButton()) {
    // Only where a press would reach it (InputGate): a cancel under a busy window's overlay does
    // nothing.
    if (InputGate::reaches(*button)) button->performClick();
    return;
  }
  // Escape never closes a window the program lives in (one to minimise or resize, not a panel):
  // that is the program's own end.
  const bool programsOwn =
      !dynamic_cast<Panel*>(this) && (styleMask() & (kMiniaturizableWindowMask | kResizableWindowMask)) != 0;
  if ((styleMask() & kClosableWindowMask) && !programsOwn) performClose();
}
void Window::selectPreviousKeyView() { selectKeyView(false); }

namespace {

// The widget that really takes Qt's focus for a view: the end of its focus-proxy chain.
QWidget* qtFocusTarget(const View* view) {
  QWidget* w = view ? view->nativeWidget() : nullptr;
  while (w && w->focusProxy()) w = w->focusProxy();
  return w;
}

}  // namespace

void Window::orderFocusChain() {
  View* content = d_->content.get();
  if (!content) return;
  QWidget* previous = nullptr;
  for (View* v : KeyViewLoop::readingOrder(content)) {
    QWidget* w = qtFocusTarget(v);
    if (!w || w == previous || w->window() != d_->widget) continue;
    // A stop for Qt's Tab too; a click still gives the focus only where it did.
    w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus));
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void Window::focusNativeWidgetOf(Responder* responder) {
  // Qt's own focus goes with the first responder: a Qt editor the keyboard left shows no caret,
  // and Qt, when the window is activated again, gives the focus back to the same place rather
  // than to the first stop of its chain. The window itself holds it when no view does.
  auto* view = dynamic_cast<View*>(responder);
  // An alert keeps Qt's focus on its window itself: it holds no editor of Qt's, its controls take
  // their keys through the window, and with a child of a notice holding Qt's focus the program's
  // windows came back over another program the user had clicked into (under openbox).
  QWidget* target = view && !isAlert() ? qtFocusTarget(view) : d_->widget;
  if (!target || target->window() != d_->widget || QApplication::focusWidget() == target) return;
  if (d_->widget->focusWidget() == target && !d_->widget->isActiveWindow()) return;
  target->setFocus(d_->selectingKeyView ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void Window::selectKeyView(bool forward) {
  auto* current = dynamic_cast<View*>(d_->firstResponder);
  if (current && current->window() != this) current = nullptr;
  orderFocusChain();
  View* target = KeyViewLoop::step(d_->content.get(), current, forward);
  if (!target) return;
  d_->selectingKeyView = true;
  const bool moved = makeFirstResponder(target);
  d_->selectingKeyView = false;
  if (!moved) return;
  showKeyboardFocus(target);
  // A view reached by the keyboard in a scrolled list comes into sight.
  target->scrollRectToVisible(target->bounds());
  // As Tab into a field does everywhere: the whole text, ready to be typed over.
  if (auto* field = dynamic_cast<TextField*>(target); field && field->lineEdit()) field->lineEdit()->selectAll();
}

View* Window::keyboardFocusView() const { return d_->keyboardFocus; }

View* Window::initialKeyView() const {
  View* content = d_->content.get();
  if (!content) return nullptr;
  // An alert is answered by its default button: the keyboard starts there, Space and Return alike.
  auto* button = d_->defaultButton;
  if (isAlert() && button && button->window() == this && button->canBecomeKeyView()) return button;
  return KeyViewLoop::step(content, nullptr, true);
}

void Window::takeInitialKeyView() {
  d_->keyboardWaiting = false;
  if (d_->firstResponder != this) return;
  View* first = initialKeyView();
  // A window whose controls are not there or not enabled yet as it opens (the main window while
  // the scanner is opened) gives the keyboard to the first that can take it, at a later pass.
  d_->keyboardWaiting = first == nullptr;
  if (!first) return;
  const bool taken = makeFirstResponderShowingFocus(first);
  if (auto* field = dynamic_cast<TextField*>(first); taken && field && field->lineEdit()) field->lineEdit()->selectAll();
}

bool Window::makeFirstResponderShowingFocus(View* view) {
  if (!view || view->window() != this) return false;
  // As Tab would: a button a click leaves the focus beside takes it (a screen reader's SetFocus).
  const bool wasSelecting = d_->selectingKeyView;
  d_->selectingKeyView = true;
  const bool taken = makeFirstResponder(view);
  d_->selectingKeyView = wasSelecting;
  if (!taken) return false;
  showKeyboardFocus(view);
  return true;
}

void Window::showKeyboardFocus(View* view) {
  if (d_->keyboardFocus == view) return;
  auto redraw = [](View* v) {
    if (!v) return;
    v->setNeedsDisplay(true);
    // An editor of Qt's covers its view: it draws the ring itself.
    if (QWidget* w = v->nativeWidget())
      for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->update();
  };
  redraw(d_->keyboardFocus);
  d_->keyboardFocus = view;
  redraw(view);
  if (view) accessibility::keyboardReached(*view);
}

void WindowAccess::activationTold(Window* window) {
  if (View* view = window->d_->keyboardFocus; view && window->isKeyWindow()) accessibility::keyboardReached(*view);
}

}  // namespace kit
