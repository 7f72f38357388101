#pragma once

// Private to kit: a field's editor (the Qt line edit that has the keyboard) as assistive
// technology reads it: its text, caret and selection, edited as the user's own typing would be,
// with every position (its own, its characters') in the screen's pixels at any scale.

#include <QAccessibleWidget>

class QLineEdit;

namespace kit {

class AccessibleEditor : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
 public:
  explicit AccessibleEditor(QLineEdit* edit);

  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  // Text
  void addSelection(int startOffset, int endOffset) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;
  int cursorPosition() const override;
  QRect characterRect(int offset) const override;
  int selectionCount() const override;
  int offsetAtPoint(const QPoint& point) const override;
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  void removeSelection(int selectionIndex) override;
  void setCursorPosition(int position) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  void scrollToSubstring(int startIndex, int endIndex) override;

  // Editable text: each change is set as the whole new text, as the field takes it.
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  QLineEdit* edit() const;
  // The text as it is drawn (a password's dots).
  QString shown() const;
};

}  // namespace kit
