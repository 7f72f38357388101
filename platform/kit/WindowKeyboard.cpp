#include <QWidget>

#include "kit/KeyViewLoop.h"
#include "kit/TextField.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "kit/WindowImpl.h"

// The keyboard side of Window: Tab and Shift-Tab along the key-view loop, and the focus ring of
// the view the keyboard reached.

namespace kit {

void Window::selectNextKeyView() { selectKeyView(true); }
void Window::selectPreviousKeyView() { selectKeyView(false); }

void Window::selectKeyView(bool forward) {
  auto* current = dynamic_cast<View*>(d_->firstResponder);
  if (current && current->window() != this) current = nullptr;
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
}

}  // namespace kit
