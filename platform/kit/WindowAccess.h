#pragma once

// Private to kit: the entries of Window that the Qt side (widget, input filter) uses.

#include "foundation/Geometry.h"

class QWidget;

namespace kit {

class Window;

struct WindowAccess {
  static void resized(Window* window, int width, int height);
  // The window system moved the window: its frame's top-left on the screen, y down.
  static void moved(Window* window, int x, int top);
  static void closeRequested(Window* window);
  // The window manager's close, seen before Qt (which drops it for a window a modal window
  // blocks): whether the window took it on itself.
  static bool closeAskedWhileModal(Window* window);
  // The window's state on the window system (maximised, minimised) changed.
  static void stateChanged(Window* window);
  // The window manager's mark of a maximise, one way or both, changed (Qt reads only both).
  static void managerMarkChanged(Window* window);
  static void pointerLeft(Window* window);
  static void activated(Window* window);
  // After an activation, once Qt has told of its own focus: the element with the keyboard, told
  // again where Qt's focus is not what a person hears (accessibility::keyboardReached).
  static void activationTold(Window* window);
  // The window is on the screen (its first exposure after a quiet show).
  static void mapped(Window* window);
  // The window's hook before dispatch (Pass when it has none).
  static int runHook(Window* window, const class Event& event);
  // The kit window behind a top-level Qt widget, or null.
  static Window* windowOfWidget(QWidget* topLevel);
};

}  // namespace kit
