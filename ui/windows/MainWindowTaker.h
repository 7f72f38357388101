#pragma once

#include "foundation/NotificationCenter.h"

namespace kit {
class Window;
}

// A message box that takes the main window from the scan modes while it is being built: it
// posts "showMessagePost" and every live scan mode answers with setMainWindow. The driver's box
// and the launcher's box both do, and the two are different classes: an observer learns which
// box it got only through fromNotification, which answers null for any other poster of the name
// (never a cast of an address to a class the object is not).
class Quirel_MainWindowTaker {
 public:
  static constexpr const char* kShowMessagePost = "showMessagePost";

  virtual void setMainWindow(kit::Window* window) = 0;
  virtual kit::Window* getMainWindow() const = 0;

  // The live box a "showMessagePost" names, or null.
  static Quirel_MainWindowTaker* fromNotification(const fnd::Notification& notification);

 protected:
  // `identity`: the address the box posts as the notification's sender (its window).
  explicit Quirel_MainWindowTaker(const void* identity);
  ~Quirel_MainWindowTaker();
  Quirel_MainWindowTaker(const Quirel_MainWindowTaker&) = delete;
  Quirel_MainWindowTaker& operator=(const Quirel_MainWindowTaker&) = delete;

  // Posts "showMessagePost" with the box's identity as sender; the scan modes answer in it.
  void postShowMessage();

 private:
  const void* identity_;
};
