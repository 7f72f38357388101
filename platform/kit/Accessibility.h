#pragma once

// Private to kit: what assistive technology is told about views and windows. Qt's accessibility
// carries it (over AT-SPI on the desktop); these calls announce changes the way Qt's own
// widgets do, and cost nothing while no assistive technology listens.

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <string>

class QAccessibleEvent;
class QWidget;

namespace kit {

class TextField;
class View;

namespace accessibility {

// Installs kit's factory of accessible interfaces (once; Application does it).
void install();

// A control's value changed (slider, stepper, progress, field, pop-up choice).
void valueChanged(View& view);
// A control's checked state changed.
void checkedChanged(View& view);
// A control was enabled or disabled.
void enabledChanged(View& view);
// A control's name changed (a button's title, a label's text).
void nameChanged(View& view);
// A list's selected row, a tab view's tab or a group's chosen button changed: the item at
// index, which also has the keyboard when the view has.
void selectionChanged(View& view, int index);
// A view read as an item of a list (View::AccessibilityRole) became the chosen one.
void itemChosen(View& view);
// The keyboard reached `view`. Qt tells of its own focus widget; where that is not what a person
// hears as focused (a group's chosen button, a list's selected row, a tab, or a control of a
// window that keeps Qt's focus on itself, as an alert does), that element is told as focused.
void keyboardReached(View& view);
// A window's announcement (kit/Announcement.h) took a new text: it is told as a notification
// newly shown, which a screen reader reads out, with its new name.
void announced(QWidget& announcement);

// Qt places widgets in its own scaled pixels; assistive technology reads positions in the
// screen's pixels (those a pointer or a screenshot uses). The screen at origin keeps its top
// left corner in both; everything on it stretches by factor from there.
QRect toScreenPixels(const QRect& scaled, double factor, QPoint origin);
// The same for a rectangle on the screen that shows widget.
QRect toScreenPixels(const QRect& scaled, const QWidget& widget);
// Of an element of widget at `scaled` (Qt's pixels on the screen), the part its window shows, in
// the screen's pixels: a list taller than the scrolled area it lies in reads as that area, and a
// row scrolled out of sight as nothing.
QRect shownOnScreen(const QRect& scaled, const QWidget& widget);

// A text as a screen reader is to read it: a text shown on several lines has its line breaks
// (a carriage return, a line feed, both, or Unicode's line and paragraph separators) read as
// the space between two words, never as nothing ("used.Do").
QString spokenText(const std::string& text);

// Names a field's own editor as the field (the editor is what has the keyboard).
void nameEditor(TextField& field);

// Every event told is also shown to the observer (null: none), also where no assistive technology
// listens: kit's tests read them this way.
void setEventObserver(std::function<void(QAccessibleEvent&)> observer);
// Changes of state, name, value and showing are told at the end of the turn of the main loop,
// only where they differ from what the reader last heard (kit/AccessibleChanges.h); the loop
// does this before it waits, kit's tests by this call.
void tellChanges();

// The name a person would give the view: its own title or text; else, for a button, the words
// drawn on it, then its tool tip, then the label before it; for other controls the label the
// window places before it, then its tool tip.
std::string nameOf(const View& view);
// Whether the view takes its name from that label (the label is then its labelled-by relation).
bool isNamedByLabel(const View& view, const View& label);
// The label the window places before the view (on its row to the left, else just above it);
// null when there is none.
View* labelFor(const View& view);

}  // namespace accessibility
}  // namespace kit
