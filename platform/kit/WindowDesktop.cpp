// The window on a desktop beside other programs: its native type and transient parent, raising
// and lowering it, the window system's modality, and the window manager's close (the model is
// described in Window.h).

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/ApplicationImpl.h"
#include "kit/Button.h"
#include "kit/QtBridge.h"
#include "kit/Screen.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "kit/WindowImpl.h"
#include "kit/ZOrderManager.h"

namespace kit {

using fnd::Rect;

namespace {

// The window a tool window or dialog of ours stands over when nothing closer names one.
Window* shownMainWindowOtherThan(const Window* window) {
  Window* main = Application::shared().mainWindow();
  return main && main != window && main->isVisible() ? main : nullptr;
}

bool isPushButton(const Button& button) {
  switch (button.buttonType()) {
    case ButtonType::MomentaryLight:
    case ButtonType::MomentaryChange:
    case ButtonType::MomentaryPushIn:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Window::prepareToShow() {
  QWidget* w = d_->widget;
  // The type is the window's for as long as it is shown: changing it makes a new native window.
  if (!w->isVisible()) {
    // From the window's role alone, never from whichever window happens to be main or key: a
    // window the user sizes (the main window) is a window of its own, whatever was in front
    // when it came.
    Qt::WindowType type = Qt::Window;
    if (d_->platformModal) {
      type = Qt::Dialog;
    } else if ((d_->style & kUtilityWindowMask) || d_->parent) {
      type = Qt::Tool;
    } else if (d_->style & kResizableWindowMask) {
      type = Qt::Window;
    } else if (Window* main = shownMainWindowOtherThan(this); main && d_->level >= main->level()) {
      type = Qt::Dialog;
    }
    const Qt::WindowFlags flags = w->windowFlags();
    if ((flags & Qt::WindowType_Mask) != type) w->setWindowFlags((flags & ~Qt::WindowType_Mask) | type);
  }
  if (w->windowType() == Qt::Window) {
    // A window of its own stands over nothing, whatever it stood over when last shown.
    if (QWindow* handle = w->windowHandle(); handle && handle->transientParent()) handle->setTransientParent(nullptr);
    return;
  }
  // The window system reads the transient parent when the window is mapped.
  Window* parent = d_->modalOver ? d_->modalOver : d_->parent ? d_->parent : shownMainWindowOtherThan(this);
  QWindow* parentHandle = nullptr;
  if (parent) {
    parent->d_->widget->winId();
    parentHandle = parent->d_->widget->windowHandle();
  }
  w->winId();
  if (QWindow* handle = w->windowHandle(); handle && handle->transientParent() != parentHandle)
    handle->setTransientParent(parentHandle);
}

void Window::keepOnScreen() {
  Screen screen = Screen::mainScreen();
  if (!bridge::hasWindowSystem() || !screen.exists()) return;
  // On a desktop a window comes wholly on the screen's free area, no larger than it where its
  // own minimum allows, so that none of its controls lies out of reach.
  const Rect vf = screen.visibleFrame();
  Rect f = d_->frame;
  if (d_->style & kResizableWindowMask) {
    f.origin.y += f.size.height;
    f.size.width = std::max(d_->minSize.width, std::min(f.size.width, vf.size.width));
    f.size.height = std::max(d_->minSize.height, std::min(f.size.height, vf.size.height));
    f.origin.y -= f.size.height;
  }
  f = placedOnScreen(f, vf);
  if (f != d_->frame) setFrame(f, false);
}

bool Window::mayAskWindowSystem() const {
  if (!bridge::hasWindowSystem()) return true;
  // Shown while another program was active: it waits for the user, however the loop goes on.
  if (d_->shownQuietly) return false;
  return d_->justShown || QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void Window::raiseOnScreen() {
  // The offscreen platform keeps no stacking (and says so on every raise).
  if (!bridge::hasWindowSystem() || !d_->visible || !mayAskWindowSystem()) return;
  d_->widget->raise();
  // Our windows in front of this one in the z-order stay in front of it.
  const std::vector<Window*> order = ZOrderManager::shared().windowsFrontToBack();
  auto it = std::find(order.begin(), order.end(), this);
  while (it != order.begin()) {
    --it;
    if ((*it)->d_->visible) (*it)->d_->widget->raise();
  }
}

void Window::lowerOnScreen() {
  if (!bridge::hasWindowSystem() || !d_->visible || !mayAskWindowSystem()) return;
  d_->widget->lower();
}

void Window::beginPlatformModality(Window* over) {
  if (!bridge::hasWindowSystem() || d_->platformModal) return;
  if (!d_->widget->isVisible() && anotherProgramIsActive()) {
    // Qt activates a window modal to the window system as it maps it, whatever the program is
    // doing: while another program is active the run's window is shown as a plain dialog, kit
    // keeping the run modal, and becomes modal on screen when the user comes back.
    d_->platformModal = true;
    d_->modalOver = over;
    d_->modalityDeferred = true;
    return;
  }
  setPlatformModality(true, over);
}

void Window::endPlatformModality() {
  if (!d_->platformModal) return;
  if (d_->modalityDeferred) {
    d_->modalityDeferred = false;
    d_->platformModal = false;
    d_->modalOver = nullptr;
    return;
  }
  if (!d_->visible) {
    setPlatformModality(false, nullptr);
    return;
  }
  // Most callers close the window right after the run: leave it to them (orderOut), and only a
  // window still shown on the next pass stops being modal there.
  d_->modalOver = nullptr;
  fnd::RunLoop::main().perform(
      [alive = std::weak_ptr<bool>(d_->alive), this] {
        if (alive.expired() || !d_->platformModal || Application::shared().modalWindow() == this) return;
        setPlatformModality(false, nullptr);
      },
      fnd::kCommonModes);
}

void Window::setPlatformModality(bool modal, Window* over) {
  QWidget* w = d_->widget;
  d_->modalityDeferred = false;
  d_->platformModal = modal;
  d_->modalOver = modal ? over : nullptr;
  // Qt reads a window's modality when it is shown, and a modal window hidden after its modality
  // was cleared would block the others for ever: change it only while hidden. A shown window
  // keeps its native window (and type) through the hide and show.
  const bool shown = w->isVisible();
  if (shown) bridge::hideUntilWithdrawn(w, [w] { w->hide(); });
  w->setWindowModality(!modal ? Qt::NonModal : over ? Qt::WindowModal : Qt::ApplicationModal);
  if (shown) {
    if (w->windowType() != Qt::Window) prepareToShow();
    w->show();
  }
}

// --- The window manager's close

void Window::setCancelButton(View* button) { d_->cancelButton = button; }

View* Window::cancelButton() const {
  auto usable = [](const View* v) {
    if (!v || v->isHiddenOrHasHiddenAncestor()) return false;
    auto* control = dynamic_cast<const Control*>(v);
    return !control || control->isEnabled();
  };
  if (d_->cancelButton) return usable(d_->cancelButton) ? d_->cancelButton : nullptr;
  Button* escape = nullptr;
  std::vector<Button*> titled;
  std::function<void(View*)> walk = [&](View* v) {
    for (View* sub : v->subviews()) {
      if (auto* b = dynamic_cast<Button*>(sub); b && usable(b) && isPushButton(*b)) {
        if (!escape && b->keyEquivalent() == std::string(1, keys::kEscape) && b->keyEquivalentModifierMask() == 0)
          escape = b;
        if (!b->title().empty()) titled.push_back(b);
      }
      walk(sub);
    }
  };
  if (d_->content) walk(d_->content.get());
  if (escape) return escape;
  return titled.size() == 1 ? titled.front() : nullptr;
}

void Window::qtCloseRequested() {
  d_->closeKept = false;
  if (!d_->visible) return;
  Application& app = Application::shared();
  Window* modal = app.modalWindow();
  const bool heldByModal = modal && !app.allowedWhileModal(this, modal);
  if (!acceptsWindowManagerClose() || heldByModal) {
    // Where the window keeps such a close, it is kept whatever holds it, the window's own busy
    // state or a box in front, and done once both are gone: a box's answer never drops it. The
    // box is brought forward to be answered; nothing is refused, so no bell.
    if (keepsRefusedWindowManagerClose()) {
      d_->closeKept = true;
      app.d_->needsUpdate = true;
      if (heldByModal) raiseOnScreen();
      return;
    }
    refuseWindowManagerClose();
    return;
  }
  if (d_->style & kClosableWindowMask) {
    performClose();
    return;
  }
  if (View* button = cancelButton()) {
    button->performClick();
    return;
  }
  refuseWindowManagerClose();
}

bool Window::qtCloseAskedWhileModal() {
  // While a modal window stands (ours, or one Qt still holds modal for a moment after its run),
  // Qt drops the close of every window it blocks before the window sees it: the close is taken
  // here instead, on the loop's next pass, and kept or refused there as any other. The modal
  // window's own close goes Qt's way.
  Window* modal = Application::shared().modalWindow();
  QWindow* platformModal = QGuiApplication::modalWindow();
  if ((!modal && !platformModal) || modal == this || (platformModal && platformModal == d_->widget->windowHandle()))
    return false;
  fnd::RunLoop::main().perform(
      [alive = std::weak_ptr<bool>(d_->alive), this] {
        if (!alive.expired()) qtCloseRequested();
      },
      fnd::kCommonModes);
  return true;
}

bool Window::performKeptClose() {
  if (!d_->closeKept) return false;
  Application& app = Application::shared();
  Window* modal = app.modalWindow();
  if (d_->visible && (!acceptsWindowManagerClose() || (modal && !app.allowedWhileModal(this, modal)))) return true;
  const std::weak_ptr<bool> alive = d_->alive;
  qtCloseRequested();
  return !alive.expired() && d_->closeKept;
}

void Window::refuseWindowManagerClose() {
  // The same answer every time: the window stays and comes to the front, under the windows of
  // ours that stand in front of it (a progress window over a busy main window), and the bell
  // says no. The keyboard stays where it is.
  QApplication::beep();
  raiseOnScreen();
}

}  // namespace kit
