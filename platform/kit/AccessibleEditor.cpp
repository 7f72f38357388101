/*
 * Lets assistive technology read and edit a Qt line edit, answering each accessibility call from
 * the widget as it is at that moment, with no copy of the text kept here. Reading goes through the
 * displayed text, so a password field yields its mask characters, while edits are made on the
 * widget's real text. Offsets count from 0 with the end exclusive. A character's place is measured
 * outward from the caret, and finding the character at a point searches those same rectangles.
 */
#include "kit/AccessibleEditor.h"

#include <QFontMetrics>
#include <QLineEdit>

#include "kit/Accessibility.h"
#include "kit/InputGate.h"
#include "kit/View.h"

namespace kit {

AccessibleEditor::AccessibleEditor(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

QLineEdit* AccessibleEditor::edit() const { return static_cast<QLineEdit*>(widget()); }

QString AccessibleEditor::shown() const { return edit()->displayText(); }

QAccessible::Role AccessibleEditor::role() const { return QAccessible::EditableText; }

QAccessible::State AccessibleEditor::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.editable = true;
  s.selectableText = true;
  s.readOnly = edit()->isReadOnly();
  // Dimmed while a person could not use its field now (InputGate).
  for (QWidget* w = edit()->parentWidget(); w; w = w->parentWidget())
    if (const View* field = View::viewOfNativeWidget(w)) {
      // Adds to the base class's answer and never clears it. Only the nearest enclosing View is
      // asked, since the loop stops at the first one found.
      s.disabled = s.disabled || !InputGate::reaches(*field);
      break;
    }
  // Any echo mode but Normal counts as a password, so a field that echoes nothing is reported as
  // one too.
  s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
  if (edit()->hasSelectedText()) s.selected = true;
  return s;
}

QString AccessibleEditor::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return shown();
  if (t == QAccessible::Name && !edit()->accessibleName().isEmpty()) return edit()->accessibleName();
  return QAccessibleWidget::text(t);
}

void AccessibleEditor::setText(QAccessible::Text t, const QString& text) {
  if (t == QAccessible::Value) {
    // Goes through replaceText so that a read-only field refuses a new value as it refuses other
    // edits.
    replaceText(0, characterCount(), text);
    return;
  }
  QAccessibleWidget::setText(t, text);
}

QRect AccessibleEditor::rect() const {
  // widget() is dereferenced, so an editor that is gone must be answered with an empty rectangle
  // first.
  return isValid() ? accessibility::shownOnScreen(QAccessibleWidget::rect(), *widget()) : QRect();
}

void* AccessibleEditor::interface_cast(QAccessible::InterfaceType t) {
  // The result is a void pointer, so each cast must pick the exact base: the bases lie at
  // different addresses within the object, and a plain this would hand the caller the wrong one.
  if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

// --- Text

int AccessibleEditor::characterCount() const { return static_cast<int>(shown().size()); }

QString AccessibleEditor::text(int startOffset, int endOffset) const {
  if (startOffset > endOffset) return {};
  return shown().mid(startOffset, endOffset - startOffset);
}

QString AccessibleEditor::attributes(int offset, int* startOffset, int* endOffset) const {
  // One run of one look: the whole text.
  *startOffset = offset < 0 || offset > characterCount() ? -1 : 0;
  *endOffset = *startOffset < 0 ? -1 : characterCount();
  return {};
}

int AccessibleEditor::cursorPosition() const { return edit()->cursorPosition(); }

void AccessibleEditor::setCursorPosition(int position) { edit()->setCursorPosition(position); }

QRect AccessibleEditor::characterRect(int offset) const {
  const QString all = shown();
  if (offset < 0 || offset >= all.size()) return {};
  // Measured from the caret where the editor draws it, which takes in its margins, alignment and
  // scrolling: the caret's box is centred on the caret.
  const QFontMetrics fm(edit()->font());
  const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const int caretX = caret.left() + caret.width() / 2;
  const int start = fm.horizontalAdvance(all.left(offset));
  // With the caret's centre at 50, 24 pixels of text before the caret and 8 before the asked
  // character, x is 50 + 8 - 24 = 34.
  const int x = caretX + start - fm.horizontalAdvance(all.left(edit()->cursorPosition()));
  // Up to where the next one starts, so that neighbours meet.
  const int width = fm.horizontalAdvance(all.left(offset + 1)) - start;
  const QRect local(x, caret.top() + (caret.height() - fm.height()) / 2, width, fm.height());
  return accessibility::toScreenPixels(QRect(edit()->mapToGlobal(local.topLeft()), local.size()), *edit());
}

int AccessibleEditor::offsetAtPoint(const QPoint& point) const {
  // The point is in the screen's pixels, as characterRect answers.
  const int count = characterCount();
  // The first rectangle that holds the point wins; a point outside them all gives -1.
  for (int i = 0; i < count; ++i)
    if (characterRect(i).contains(point)) return i;
  return -1;
}

int AccessibleEditor::selectionCount() const { return edit()->hasSelectedText() ? 1 : 0; }

void AccessibleEditor::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // Both offsets are already 0 here, so another index or no selection reads as the empty range 0
  // to 0.
  if (selectionIndex != 0 || !edit()->hasSelectedText()) return;
  *startOffset = edit()->selectionStart();
  *endOffset = *startOffset + static_cast<int>(edit()->selectedText().size());
}

// A line edit has a single selection, so adding one replaces what was selected.
void AccessibleEditor::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void AccessibleEditor::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) edit()->deselect();
}

void AccessibleEditor::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  // QLineEdit takes a start and a length: offsets 2 to 5 become start 2, length 3.
  edit()->setSelection(startOffset, endOffset - startOffset);
}

// A line edit scrolls to keep its caret in view, so moving the caret brings the substring's start
// into sight.
void AccessibleEditor::scrollToSubstring(int startIndex, int) { edit()->setCursorPosition(startIndex); }

// --- Editable text

void AccessibleEditor::deleteText(int startOffset, int endOffset) {
  if (edit()->isReadOnly() || startOffset > endOffset) return;
  // Starts from text(), not shown(): the displayed text would write a password's mask characters
  // back as its content.
  edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
}

void AccessibleEditor::insertText(int offset, const QString& text) {
  if (edit()->isReadOnly()) return;
  edit()->setText(edit()->text().insert(offset, text));
}

void AccessibleEditor::replaceText(int startOffset, int endOffset, const QString& text) {
  if (edit()->isReadOnly() || startOffset > endOffset) return;
  // Equal offsets take nothing out and only insert; on abcd, 1 to 3 replaced by X gives aXd.
  edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
}

}  // namespace kit
