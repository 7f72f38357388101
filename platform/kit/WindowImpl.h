#pragma once

// Private to kit: the state of a window, shared by the files of Window.

#include <QCloseEvent>
#include <QMoveEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cfloat>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/Cursor.h"
#include "kit/MaximiseSteps.h"
#include "kit/QtBridge.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "kit/WindowAccess.h"

namespace kit {

// The top-level widget behind a window: as large as the content.
class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(Window* window) : QWidget(nullptr, Qt::Window), window_(window) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bridge::toQColor(Color::windowBackground()));
    setPalette(pal);
  }
  Window* window() const { return window_; }
  void forget() { window_ = nullptr; }
  bool applying = false;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (window_ && !applying) WindowAccess::resized(window_, width(), height());
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (window_ && !applying) WindowAccess::moved(window_, pos().x(), pos().y());
  }
  void closeEvent(QCloseEvent* event) override {
    // The window manager's close button: the window decides, through performClose.
    event->ignore();
    if (window_) WindowAccess::closeRequested(window_);
  }
  // Watches its own native window while shown quietly (Window::showNativeWindow) for the first
  // exposure, which comes once the window manager has mapped it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWindow* handle = windowHandle();
    if (window_ && watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
      handle->removeEventFilter(this);
      WindowAccess::mapped(window_);
    }
    return false;
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    // The window manager maximised, restored or minimised the window.
    if (window_ && event->type() == QEvent::WindowStateChange) WindowAccess::stateChanged(window_);
    // The window manager activated us (a click on the frame, a window switcher): follow it.
    if (window_ && event->type() == QEvent::ActivationChange && isActiveWindow()) {
      WindowAccess::activated(window_);
      // Qt gives its focus back after this event: what has the keyboard is told after that.
      QTimer::singleShot(0, this, [this] {
        if (window_) WindowAccess::activationTold(window_);
      });
    }
  }
  // Before Qt reads it: the window manager's maximise one way, which Qt does not report, and its
  // close of a window a modal window blocks, which Qt drops unseen.
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override {
    if (window_ && bridge::isMaximiseMarkChange(eventType, message)) WindowAccess::managerMarkChanged(window_);
    if (window_ && bridge::isWindowManagerClose(eventType, message) && WindowAccess::closeAskedWhileModal(window_))
      return true;
    return QWidget::nativeEvent(eventType, message, result);
  }
  void leaveEvent(QEvent* event) override {
    QWidget::leaveEvent(event);
    if (window_) WindowAccess::pointerLeft(window_);
  }

 private:
  Window* window_;
};

struct Window::Impl {
  WindowWidget* widget = nullptr;
  std::unique_ptr<View> content;
  fnd::Rect frame;
  unsigned style = 0;
  std::string title;
  std::string alertText;
  fnd::Size minSize{0, 0};
  fnd::Size maxSize{FLT_MAX, FLT_MAX};
  // A resizable window whose size is its own all the same (sizeIsOwn): held at it as one of
  // fixed size is.
  bool ownSize = false;
  int level = kNormalWindowLevel;
  Window* parent = nullptr;
  std::vector<Window*> children;
  Responder* firstResponder = nullptr;
  View* defaultButton = nullptr;
  View* keyboardFocus = nullptr;  // the view Tab gave the focus to: it shows the focus ring
  bool selectingKeyView = false;  // Tab is moving the focus
  bool keyboardWaiting = false;   // opened with no control to take the keyboard: the first that can, takes it
  WindowDelegate* delegate = nullptr;
  std::function<EventHookResult(const Event&)> hook;
  bool acceptsMouseMoved = false;
  fnd::Point mouseLocation;
  View* mouseDownView = nullptr;
  bool visible = false;
  bool zoomed = false;
  fnd::Rect unzoomedFrame;
  // The window manager's maximise the window refused, and its steps out of it.
  MaximiseSteps maximise;
  bool miniaturized = false;
  bool cursorRectsValid = false;
  bool cursorFromRect = false;
  Cursor appliedCursor;
  double alpha = 1.0;
  bool closing = false;
  bool justShown = false;   // shown since the last pass of the loop: it may ask for activation
  bool shownQuietly = false;  // shown while another program was active: it asks for nothing
  View* cancelButton = nullptr;
  bool closeKept = false;  // the window manager's close, refused while busy, still to be performed
  bool platformModal = false;
  Window* modalOver = nullptr;  // the window a modal run keeps this one above
  bool modalityDeferred = false;  // modal in kit, on screen once the user comes back
  // The program's count of presses and releases taken when the user came back (Application).
  std::uint64_t pressesAtComeBack = 0;
  std::uint64_t releasesAtComeBack = 0;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // for calls that may outlive us
};


}  // namespace kit
