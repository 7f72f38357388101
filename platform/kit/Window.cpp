#include "kit/Window.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/Cursor.h"
#include "kit/Font.h"
#include "kit/QtBridge.h"
#include "kit/Screen.h"
#include "kit/TextField.h"
#include "kit/View.h"
#include "kit/WindowAccess.h"
#include "kit/WindowDelegate.h"
#include "kit/WindowImpl.h"
#include "kit/ZOrderManager.h"

namespace kit {

using fnd::Point;
using fnd::Rect;
using fnd::Size;

void WindowAccess::resized(Window* window, int width, int height) { window->qtResized(width, height); }
void WindowAccess::moved(Window* window, int x, int top) {
  // Offscreen nobody but the program moves windows.
  if (bridge::hasWindowSystem()) window->qtMoved(x, top);
}
void WindowAccess::mapped(Window* window) { window->mappedQuietly(); }
void WindowAccess::closeRequested(Window* window) { window->qtCloseRequested(); }
bool WindowAccess::closeAskedWhileModal(Window* window) { return window->qtCloseAskedWhileModal(); }
void WindowAccess::stateChanged(Window* window) {
  // Offscreen the state is the program's own (performZoom); on a desktop the window manager's.
  if (bridge::hasWindowSystem()) window->qtStateChanged();
}
void WindowAccess::managerMarkChanged(Window* window) { window->qtManagerMarkChanged(); }
void WindowAccess::activated(Window* window) {
  // Offscreen, activation follows our own calls only; elsewhere the window manager's too.
  if (bridge::hasWindowSystem()) Application::shared().platformActivated(window);
}
void WindowAccess::pointerLeft(Window* window) { window->updateTracking({-1e9, -1e9}, false); }
int WindowAccess::runHook(Window* window, const Event& event) {
  return static_cast<int>(window->d_->hook ? window->d_->hook(event) : EventHookResult::Pass);
}
Window* WindowAccess::windowOfWidget(QWidget* topLevel) {
  auto* w = dynamic_cast<WindowWidget*>(topLevel);
  return w ? w->window() : nullptr;
}

// --- Construction

Rect Window::frameRectForContentRect(const Rect& contentRect, unsigned styleMask) {
  Rect r = contentRect;
  if (styleMask & kTitledWindowMask) r.size.height += kTitleBarHeight;
  return r;
}

Rect Window::contentRectForFrameRect(const Rect& frameRect, unsigned styleMask) {
  Rect r = frameRect;
  if (styleMask & kTitledWindowMask) r.size.height = std::max(0.0, r.size.height - kTitleBarHeight);
  return r;
}

double Window::minFrameWidthWithTitle(const std::string& title, unsigned styleMask) {
  if (!(styleMask & kTitledWindowMask)) return 0;
  // The buttons sit 20 points apart from x 7 (close, miniaturise, zoom; zoom for a resizable
  // window); the title keeps 8 points from the last one shown.
  double buttonRoom = 8;
  if (styleMask & kResizableWindowMask)
    buttonRoom = 47 + 14 + 8;
  else if (styleMask & kMiniaturizableWindowMask)
    buttonRoom = 27 + 14 + 8;
  else if (styleMask & kClosableWindowMask)
    buttonRoom = 7 + 14 + 8;
  const Font font = Font::systemFont((styleMask & kUtilityWindowMask) ? Font::smallSystemFontSize()
                                                                       : Font::systemFontSize());
  return std::ceil(font.widthOfString(title)) + 2 * buttonRoom;
}

Rect Window::contentRectForFrameRect(const Rect& frameRect) const { return contentRectForFrameRect(frameRect, d_->style); }
Rect Window::frameRectForContentRect(const Rect& contentRect) const { return frameRectForContentRect(contentRect, d_->style); }

Window::Window(const Rect& contentRect, unsigned styleMask) : d_(std::make_unique<Impl>()) {
  d_->style = styleMask;
  d_->frame = frameRectForContentRect(contentRect.standardized(), styleMask);
  d_->firstResponder = this;
  d_->widget = new WindowWidget(this);
  if (!(styleMask & kTitledWindowMask)) {
    d_->widget->setWindowFlag(Qt::FramelessWindowHint, true);
  } else {
    // The window manager's minimise and maximise are the ones the style allows: a window that
    // cannot be minimised (a modal notice among them) must not vanish with the main window blocked
    // behind it, and one that cannot be resized has no maximise. Every titled window has the close
    // button: it means the window's close, its cancel or its only button, or is refused visibly.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMinimizeButtonHint, styleMask & kMiniaturizableWindowMask);
    flags.setFlag(Qt::WindowMaximizeButtonHint, styleMask & kResizableWindowMask);
    d_->widget->setWindowFlags(flags);
  }
  Size cs = contentRectSize();
  auto content = std::make_unique<View>(Rect(0, 0, cs.width, cs.height));
  content->setAutoresizingMask(kViewWidthSizable | kViewHeightSizable);
  setContentView(std::move(content));
  Application::shared().addWindow(this);
  applyFrame(false);
}

Window::~Window() {
  // Hand the key on as an ordered-out window does; our delegate may be gone already.
  d_->delegate = nullptr;
  d_->hook = nullptr;
  if (d_->visible) orderOut();
  Application::shared().removeWindow(this);
  ZOrderManager::shared().forget(this);
  if (d_->parent) d_->parent->removeChildWindow(this);
  for (Window* child : d_->children) child->d_->parent = nullptr;
  d_->children.clear();
  if (d_->content) {
    View* content = d_->content.get();
    content->setWindowRecursive(nullptr);
    if (QWidget* cw = content->nativeWidget()) cw->setParent(nullptr);
    d_->content.reset();
  }
  if (WindowWidget* w = d_->widget) {
    w->forget();
    w->hide();
    // The native window goes now. The widget itself is deleted only when the outermost loop
    // comes round (it may be the one dispatching this very call), which a modal run started
    // meanwhile holds off; a window manager that took up the window's show late, after the hide,
    // would map the native window left till then, beneath whatever the program shows next.
    if (QWindow* handle = w->windowHandle()) handle->destroy();
    if (QCoreApplication::instance())
      w->deleteLater();
    else
      delete w;
    d_->widget = nullptr;
  }
}

// --- Frame and content

Rect Window::frame() const { return d_->frame; }
Size Window::contentRectSize() const { return contentRectForFrameRect(d_->frame, d_->style).size; }

void Window::applyFrame(bool display) {
  Size cs = contentRectSize();
  int w = std::max(1, static_cast<int>(std::lround(cs.width)));
  int h = std::max(1, static_cast<int>(std::lround(cs.height)));
  d_->widget->applying = true;
  // A window the user may not resize says so to the window manager by a fixed size, which also
  // takes away its maximise (a dialog laid out for one size, stretched over the screen).
  if (!(d_->style & kResizableWindowMask) || d_->ownSize) d_->widget->setFixedSize(w, h);
  Screen screen = Screen::mainScreen();
  if (screen.exists() && bridge::hasWindowSystem()) {
    // On a desktop the frame is the window manager's: its top-left is where Qt moves a window
    // to (and where the window manager puts the frame of a window it maps), so a frame read back
    // from a move comes back to the same place.
    d_->widget->move(static_cast<int>(std::lround(d_->frame.origin.x)),
                     static_cast<int>(std::lround(screen.frame().size.height - d_->frame.maxY())));
    d_->widget->resize(w, h);
  } else if (screen.exists()) {
    // Qt places the content's top-left, y down from the top of the main screen.
    double top = screen.frame().size.height - (d_->frame.origin.y + cs.height);
    d_->widget->setGeometry(static_cast<int>(std::lround(d_->frame.origin.x)), static_cast<int>(std::lround(top)), w, h);
  } else {
    d_->widget->resize(w, h);
  }
  d_->widget->applying = false;
  layoutContent();
  if (display) this->display();
}

void Window::layoutContent() {
  Size cs = contentRectSize();
  if (d_->content) {
    d_->content->setFrame(Rect(0, 0, cs.width, cs.height));
    d_->content->updateWidgetGeometry();
  }
  d_->cursorRectsValid = false;
}

void Window::setFrame(const Rect& frame, bool display, bool) {
  Rect old = d_->frame;
  Rect nf = frame.standardized();
  if (nf == old) {
    if (display) this->display();
    return;
  }
  d_->frame = nf;
  applyFrame(display);
  if (d_->delegate && old.size != nf.size) d_->delegate->windowDidResize(*this);
  if (d_->delegate && old.origin != nf.origin) d_->delegate->windowDidMove(*this);
}

void Window::setFrameOrigin(Point origin) { setFrame(Rect(origin, d_->frame.size), false); }

void Window::setFrameTopLeftPoint(Point topLeft) {
  setFrame(Rect(topLeft.x, topLeft.y - d_->frame.size.height, d_->frame.size.width, d_->frame.size.height), false);
}

void Window::setContentSize(Size size) {
  Rect content = contentRectForFrameRect(d_->frame);
  // Keeps the top edge where it is.
  Rect nf = frameRectForContentRect(Rect(content.origin.x, content.maxY() - size.height, size.width, size.height));
  setFrame(nf, true);
}

Size Window::minSize() const { return d_->minSize; }
Size Window::maxSize() const { return d_->maxSize; }

void Window::setMinSize(Size size) {
  d_->minSize = size;
  applySizeLimits();
  updateMaximiseButton();
}

void Window::setMaxSize(Size size) {
  d_->maxSize = size;
  applySizeLimits();
  updateMaximiseButton();
}

// The window manager reads the limits a resizable window keeps; one of fixed size, or whose
// size is its own, is held at its size (applyFrame).
void Window::applySizeLimits() {
  if (!(d_->style & kResizableWindowMask) || d_->ownSize) return;
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 16777215.0)); };
  const Size low = contentRectForFrameRect(Rect(Point{}, d_->minSize)).size;
  const Size high = contentRectForFrameRect(Rect(Point{}, d_->maxSize)).size;
  d_->widget->setMinimumSize(clampInt(low.width), clampInt(low.height));
  d_->widget->setMaximumSize(clampInt(high.width), clampInt(high.height));
}

void Window::center() {
  Screen screen = Screen::mainScreen();
  if (!screen.exists()) return;
  const Rect vf = screen.visibleFrame();
  // Over the window it belongs to (its parent, else the main window), else over the screen.
  Window* owner = d_->parent;
  if (!owner) {
    Window* main = Application::shared().mainWindow();
    if (main && main != this && main->isVisible()) owner = main;
  }
  const Rect over = owner ? owner->frame() : vf;
  Size s = d_->frame.size;
  // Centred across, and a little above the middle (a third of the free space above).
  double x = std::floor(over.origin.x + (over.size.width - s.width) / 2);
  double y = std::floor(over.origin.y + (over.size.height - s.height) * 2.0 / 3.0);
  setFrameOrigin(placedOnScreen(Rect(x, y, s.width, s.height), vf).origin);
}

Rect Window::placedOnScreen(const Rect& frame, const Rect& visible) {
  // Wholly on the screen where it fits; where it does not, its top-left (title bar) stays on.
  Rect r = frame;
  r.origin.x = std::max(visible.origin.x, std::min(r.origin.x, visible.maxX() - r.size.width));
  r.origin.y = std::min(visible.maxY() - r.size.height, std::max(r.origin.y, visible.origin.y));
  return r;
}

unsigned Window::styleMask() const { return d_->style; }
const std::string& Window::title() const { return d_->title; }
void Window::setTitle(const std::string& title) {
  d_->title = title;
  d_->widget->setWindowTitle(bridge::qs(title));
}
void Window::setAlertText(const std::string& text) { d_->alertText = text; }
const std::string& Window::alertText() const { return d_->alertText; }
bool Window::isAlert() const { return !d_->alertText.empty(); }

Rect Window::standardWindowButtonFrame(WindowButton button) const {
  if (!(d_->style & kTitledWindowMask)) return Rect();
  double top = contentRectSize().height;
  double x = button == WindowButton::Close ? 7 : (button == WindowButton::Miniaturize ? 27 : 47);
  return Rect(x, top + 3, 14, 16);
}

View* Window::contentView() const { return d_->content.get(); }

void Window::setContentView(std::unique_ptr<View> view) {
  if (!view) return;
  if (d_->content) {
    View* old = d_->content.get();
    old->setWindowRecursive(nullptr);
    if (QWidget* w = old->nativeWidget()) w->setParent(nullptr);
  }
  d_->content = std::move(view);
  View* content = d_->content.get();
  if (QWidget* w = content->nativeWidget()) {
    w->setParent(d_->widget);
    w->setVisible(!content->isHidden());
  }
  Size cs = contentRectSize();
  content->setWindowRecursive(this);
  content->setFrame(Rect(0, 0, cs.width, cs.height));
  content->updateWidgetGeometry();
  d_->cursorRectsValid = false;
}

// --- Order and visibility

void Window::orderFront() {
  if (!d_->visible) {
    d_->visible = true;
    d_->closing = false;
    d_->justShown = true;
    keepOnScreen();
    prepareToShow();
    orderFocusChain();
    // A window opens with the keyboard on a control, so that a screen reader reads more than its
    // title and the first key acts at once; one the program gave a view keeps that view.
    takeInitialKeyView();
    if (!d_->widget->focusWidget()) focusNativeWidgetOf(d_->firstResponder);
    showNativeWindow();
  }
  ZOrderManager::shared().orderFront(this);
  for (Window* child : d_->children)
    if (child->isVisible()) ZOrderManager::shared().orderFront(child);
  raiseOnScreen();
}

void Window::orderFrontRegardless() { orderFront(); }

void Window::makeKeyAndOrderFront() {
  orderFront();
  makeKeyWindow();
}

void Window::orderBack() {
  if (!d_->visible) {
    d_->visible = true;
    d_->justShown = true;
    keepOnScreen();
    prepareToShow();
    showNativeWindow();
  }
  lowerOnScreen();
  ZOrderManager::shared().orderBack(this);
}

void Window::orderOut() {
  if (!d_->visible) return;
  d_->keyboardWaiting = false;
  std::vector<Window*> children = d_->children;
  for (Window* child : children) child->orderOut();
  Application::shared().handOverBeforeWithdrawal(this);
  d_->visible = false;
  d_->mouseDownView = nullptr;
  bridge::hideKeptWithdrawn(d_->widget);
  if (d_->platformModal && Application::shared().modalWindow() != this) setPlatformModality(false, nullptr);
  ZOrderManager::shared().orderOut(this);
  Application::shared().windowDidOrderOut(this);
}

bool Window::isVisible() const { return d_->visible; }

void Window::close() {
  if (d_->closing) return;
  d_->closing = true;
  if (d_->delegate) d_->delegate->windowWillClose(*this);
  fnd::NotificationCenter::defaultCenter().post("NSWindowWillCloseNotification", this);
  orderOut();
  Application::shared().windowClosed(this);
}

void Window::performClose() {
  if (!(d_->style & kClosableWindowMask)) return;
  if (d_->delegate && !d_->delegate->windowShouldClose(*this)) return;
  close();
}

void Window::performZoom() {
  if (bridge::hasWindowSystem() && d_->visible) {
    // The window manager's maximise: it fills the work area, carries the maximised state and
    // gives back the size before it; the frame follows what the window manager does.
    Screen screen = Screen::mainScreen();
    const Rect target = d_->zoomed ? d_->unzoomedFrame : (screen.exists() ? screen.visibleFrame() : d_->frame);
    if (d_->delegate && !d_->delegate->windowShouldZoom(*this, target)) return;
    if (!d_->zoomed) d_->unzoomedFrame = d_->frame;
    d_->zoomed = !d_->zoomed;
    if (d_->zoomed)
      d_->widget->showMaximized();
    else
      d_->widget->showNormal();
    return;
  }
  Screen screen = Screen::mainScreen();
  Rect target = d_->zoomed ? d_->unzoomedFrame : (screen.exists() ? screen.visibleFrame() : d_->frame);
  if (d_->delegate && !d_->delegate->windowShouldZoom(*this, target)) return;
  if (!d_->zoomed) d_->unzoomedFrame = d_->frame;
  d_->zoomed = !d_->zoomed;
  setFrame(target, true);
}

void Window::performMiniaturize() {
  d_->miniaturized = true;
  d_->widget->showMinimized();
}

bool Window::isZoomed() const { return d_->zoomed; }
bool Window::isMiniaturized() const { return d_->miniaturized; }
int Window::level() const { return d_->level; }

void Window::setLevel(int level) {
  if (d_->level == level) return;
  // Among our own windows only: on screen the level counts at the window's next show.
  d_->level = level;
}

void Window::addChildWindow(Window* child) {
  if (!child || child == this || child->d_->parent == this) return;
  if (child->d_->parent) child->d_->parent->removeChildWindow(child);
  child->d_->parent = this;
  d_->children.push_back(child);
  if (child->isVisible()) ZOrderManager::shared().orderFront(child);
  child->raiseOnScreen();
}

void Window::removeChildWindow(Window* child) {
  auto& list = d_->children;
  auto it = std::find(list.begin(), list.end(), child);
  if (it == list.end()) return;
  list.erase(it);
  child->d_->parent = nullptr;
}

std::vector<Window*> Window::childWindows() const { return d_->children; }
Window* Window::parentWindow() const { return d_->parent; }

// --- Key and main state, responders

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }
bool Window::isMainWindow() const { return Application::shared().mainWindow() == this; }

bool Window::canBecomeKeyWindow() const { return (d_->style & (kTitledWindowMask | kResizableWindowMask)) != 0; }
bool Window::canBecomeMainWindow() const { return canBecomeKeyWindow(); }

void Window::makeKeyWindow() {
  if (!canBecomeKeyWindow()) return;
  Application::shared().setKeyWindow(this);
  if (canBecomeMainWindow()) Application::shared().setMainWindow(this);
}

void Window::makeMainWindow() {
  if (canBecomeMainWindow()) Application::shared().setMainWindow(this);
}

void Window::resignKeyWindow() {
  if (isKeyWindow()) Application::shared().setKeyWindow(nullptr);
}

Responder* Window::firstResponder() const { return d_->firstResponder; }

bool Window::makeFirstResponder(Responder* r) {
  if (!r) r = this;
  if (r == d_->firstResponder) return true;
  if (d_->firstResponder && d_->firstResponder != this && !d_->firstResponder->resignFirstResponder()) return false;
  d_->firstResponder = this;
  showKeyboardFocus(nullptr);
  if (r == this) {
    focusNativeWidgetOf(this);
    return true;
  }
  auto* view = dynamic_cast<View*>(r);
  if (view && view->window() != this) return false;
  // Tab may give the focus to a control that a click does not (a button keeps a field's focus
  // when clicked, yet the keyboard reaches it).
  const bool byTab = d_->selectingKeyView && view && view->canBecomeKeyView();
  if (!(r->acceptsFirstResponder() || byTab) || !r->becomeFirstResponder()) return false;
  d_->firstResponder = r;
  // A Qt editor behind the view takes the keyboard focus with it.
  focusNativeWidgetOf(r);
  return true;
}

void Window::setDefaultButton(View* button) {
  if (d_->defaultButton == button) return;
  // Both show whether Return presses them.
  if (d_->defaultButton) d_->defaultButton->setNeedsDisplay(true);
  d_->defaultButton = button;
  if (button) button->setNeedsDisplay(true);
}
View* Window::defaultButton() const { return d_->defaultButton; }
void Window::setDelegate(WindowDelegate* delegate) { d_->delegate = delegate; }
WindowDelegate* Window::delegate() const { return d_->delegate; }

void Window::forgetView(View* view, bool keepInTree) {
  auto within = [&](Responder* r) {
    auto* v = dynamic_cast<View*>(r);
    return v && v->isDescendantOf(view);
  };
  if (within(d_->firstResponder)) {
    d_->firstResponder = this;
    // The keyboard is not left nowhere: the first control takes it at the next pass.
    d_->keyboardWaiting = d_->visible;
  }
  if (d_->keyboardFocus && d_->keyboardFocus->isDescendantOf(view)) d_->keyboardFocus = nullptr;
  if (d_->mouseDownView && d_->mouseDownView->isDescendantOf(view)) d_->mouseDownView = nullptr;
  if (!keepInTree && d_->defaultButton && d_->defaultButton->isDescendantOf(view)) d_->defaultButton = nullptr;
  if (!keepInTree && d_->cancelButton && d_->cancelButton->isDescendantOf(view)) d_->cancelButton = nullptr;
  d_->cursorRectsValid = false;
}

// --- Events

void Window::discardEventsMatchingMask(EventMask mask) { Application::shared().discardEventsMatchingMask(mask, this); }
bool Window::acceptsMouseMovedEvents() const { return d_->acceptsMouseMoved; }
void Window::setAcceptsMouseMovedEvents(bool on) { d_->acceptsMouseMoved = on; }
Point Window::mouseLocationOutsideOfEventStream() const { return d_->mouseLocation; }

void Window::update() {
  d_->justShown = false;
  if (d_->keyboardWaiting && isKeyWindow()) takeInitialKeyView();
  if (!d_->cursorRectsValid && isKeyWindow()) resetCursorRects();
  if (d_->delegate) d_->delegate->windowDidUpdate(*this);
}

void Window::display() {
  if (d_->content) d_->content->display();
}

void Window::displayIfNeeded() {
  // What waits to be drawn is drawn in one pass, and reaches the screen in one copy, rather than
  // view by view: the window system's pending request is served now instead of after the other
  // work queued before it.
  if (d_->widget->isVisible()) QCoreApplication::sendPostedEvents(d_->widget, QEvent::UpdateRequest);
  if (d_->content) d_->content->displayIfNeeded();
}

void Window::qtResized(int width, int height) {
  Size cs = contentRectSize();
  if (bridge::hasWindowSystem() && d_->maximise.leaving()) {
    // A step of a maximise the window refused (the manager leaves one in steps, some after its
    // mark is gone) is answered with the window's own size again.
    const bool ownSize = std::lround(cs.width) == width && std::lround(cs.height) == height;
    const Size given(width, height);
    if (d_->maximise.answeredWithOwnSize(ownSize, fillsTheScreenOneWay(given),
                                         followsMaximise(frameRectForContentRect(Rect(Point{}, given)).size))) {
      applyFrame(false);
      return;
    }
  }
  if (std::lround(cs.width) == width && std::lround(cs.height) == height) return;
  if (bridge::hasWindowSystem() && !acceptsWindowManagerMove()) {
    applyFrame(false);
    return;
  }
  // A window of fixed size keeps the one the program gave it. A window manager still placing a
  // newly shown window can size it by the hints it read at the map (the size the window was
  // built at) after the program has already sized it again; taking that would leave the
  // window as tall as it was built, its views laid out for the smaller size at its top.
  if (bridge::hasWindowSystem() && !(d_->style & kResizableWindowMask)) {
    applyFrame(false);
    return;
  }
  // The user (through the window manager) resized: the delegate and the limits decide, except
  // for a maximised window, whose size is the window manager's to keep once the window took it.
  Size proposed = frameRectForContentRect(Rect(0, 0, width, height)).size;
  const bool managerSized = bridge::hasWindowSystem() &&
                            ((d_->widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) ||
                             bridge::maximisedEitherWay(d_->widget));
  if (managerSized && refusedMaximise(proposed)) return;
  if (!managerSized) {
    if (d_->delegate) proposed = d_->delegate->windowWillResize(*this, proposed);
    proposed.width = std::clamp(proposed.width, d_->minSize.width, d_->maxSize.width);
    proposed.height = std::clamp(proposed.height, d_->minSize.height, d_->maxSize.height);
  }
  double left = d_->frame.origin.x;
  double top = d_->frame.maxY();
  Screen screen = Screen::mainScreen();
  if (bridge::hasWindowSystem() && screen.exists()) {
    // Where the window manager put it: a maximise moves as it resizes, and the window is left
    // there, or the manager would take it for a move of the program's and drop its state.
    left = d_->widget->pos().x();
    top = screen.frame().size.height - d_->widget->pos().y();
  }
  Rect nf(left, top - proposed.height, proposed.width, proposed.height);
  const Size given = frameRectForContentRect(Rect(0, 0, width, height)).size;
  if (nf == d_->frame) {
    if (given != proposed) applyFrame(false);
    return;
  }
  const bool moved = nf.origin != d_->frame.origin;
  // The manager's maximise can come before its mark (fluxbox): kept in mind until the mark says so.
  if (bridge::hasWindowSystem()) d_->maximise.took(d_->frame, fillsTheScreenOneWay(Size(width, height)));
  d_->frame = nf;
  if (bridge::hasWindowSystem() && given == proposed)
    layoutContent();  // the native window has this size already: nothing to ask the manager
  else
    applyFrame(false);
  if (d_->delegate) d_->delegate->windowDidResize(*this);
  if (d_->delegate && moved) d_->delegate->windowDidMove(*this);
}

// A window follows the window manager's maximise only where it can take the size: one that
// cannot grow both ways, or whose delegate or limits would give it another size (a panel of its
// own size, a window of fixed width, a busy main window), stays as it was and leaves the
// maximised state, so that it is never drawn, stored or reopened at the screen's size.
bool Window::followsMaximise(Size proposed) {
  if (!growsBothWays()) return false;
  Size asked = proposed;
  if (d_->delegate) asked = d_->delegate->windowWillResize(*this, proposed);
  asked.width = std::clamp(asked.width, d_->minSize.width, d_->maxSize.width);
  asked.height = std::clamp(asked.height, d_->minSize.height, d_->maxSize.height);
  return std::lround(asked.width) == std::lround(proposed.width) && std::lround(asked.height) == std::lround(proposed.height);
}

bool Window::refusedMaximise(Size proposed) {
  if (followsMaximise(proposed)) return false;
  d_->zoomed = false;
  // A size taken before the manager's mark came was the maximise's: the window goes back.
  if (std::optional<Rect> back = d_->maximise.refused(); back && *back != d_->frame) {
    d_->frame = *back;
    if (d_->delegate) d_->delegate->windowDidResize(*this);
  }
  d_->widget->setWindowState(d_->widget->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
  // A maximise one way only is not Qt's to leave: it knows nothing of it.
  bridge::leaveMaximised(d_->widget);
  applyFrame(false);
  return true;
}

// Whether a content size reaches across the screen's free area one way or both (the manager's
// title bar and borders aside), as a maximise does.
bool Window::fillsTheScreenOneWay(Size content) const {
  Screen screen = Screen::mainScreen();
  if (!screen.exists()) return false;
  constexpr double kManagersFrame = 64;  // more than any title bar and borders, less than a window
  const Rect vf = screen.visibleFrame();
  return content.width >= vf.size.width - kManagersFrame || content.height >= vf.size.height - kManagersFrame;
}

void Window::qtStateChanged() {
  const Qt::WindowStates state = d_->widget->windowState();
  d_->zoomed = state & Qt::WindowMaximized;
  d_->miniaturized = state & Qt::WindowMinimized;
  // The size may have come before the state, and been refused as a resize: the state goes too.
  if (d_->zoomed) refusedMaximise(frameRectForContentRect(Rect(0, 0, d_->widget->width(), d_->widget->height())).size);
}

// The manager's mark of a maximise one way or both changed. It can come after the size, which
// the window then took as the user's (fluxbox marks a window it maximises once it has sized it).
void Window::qtManagerMarkChanged() {
  if (!bridge::hasWindowSystem() || !bridge::maximisedEitherWay(d_->widget)) return;
  refusedMaximise(frameRectForContentRect(Rect(0, 0, d_->widget->width(), d_->widget->height())).size);
}

// Whether the window can grow both ways now: a window of fixed size, one held at its own size, or
// one fixed in one direction by its limits or its delegate, cannot.
bool Window::growsBothWays() {
  if (!(d_->style & kResizableWindowMask) || d_->ownSize || d_->minSize.width >= d_->maxSize.width ||
      d_->minSize.height >= d_->maxSize.height)
    return false;
  if (!d_->delegate) return true;
  const Size now = d_->frame.size;
  const Size asked = d_->delegate->windowWillResize(*this, Size(now.width + 64, now.height + 64));
  return asked.width > now.width && asked.height > now.height;
}

// Whether the window's size is its own: one the user may not resize, one its limits keep at one
// size, or one laid out for one size (keepsItsOwnSize). Decided by what the window is: a delegate
// that refuses sizes for a while (a window busy when shown) leaves the window resizable.
bool Window::sizeIsOwn() {
  if (!(d_->style & kResizableWindowMask)) return true;
  if (d_->minSize.width >= d_->maxSize.width && d_->minSize.height >= d_->maxSize.height) return true;
  return keepsItsOwnSize();
}

void Window::sizeAnswersChanged() { updateMaximiseButton(); }

// The window manager offers a maximise only to a window that can grow both ways, and no window
// manager offers one to a window held at one size: some offer it whatever the flags say. The
// flags change in place: setting them on the widget would make its native window anew.
void Window::updateMaximiseButton() {
  const bool ownSize = (d_->style & kResizableWindowMask) && sizeIsOwn();
  if (ownSize != d_->ownSize) {
    d_->ownSize = ownSize;
    const Size cs = contentRectSize();
    if (ownSize)
      d_->widget->setFixedSize(std::max(1, static_cast<int>(std::lround(cs.width))),
                               std::max(1, static_cast<int>(std::lround(cs.height))));
    else
      applySizeLimits();
  }
  // Offscreen no window manager reads the flags.
  if (!(d_->style & kTitledWindowMask) || !bridge::hasWindowSystem()) return;
  const bool grows = growsBothWays();
  Qt::WindowFlags flags = d_->widget->windowFlags();
  if (flags.testFlag(Qt::WindowMaximizeButtonHint) == grows) return;
  flags.setFlag(Qt::WindowMaximizeButtonHint, grows);
  d_->widget->overrideWindowFlags(flags);
  if (QWindow* handle = d_->widget->windowHandle()) handle->setFlags(flags);
}

void Window::qtMoved(int x, int top) {
  Screen screen = Screen::mainScreen();
  if (!screen.exists()) return;
  if (!acceptsWindowManagerMove()) {
    applyFrame(false);
    return;
  }
  // The user (through the window manager) moved the window: the frame follows, so that what the
  // program stores and places next is where the window is.
  Point origin{static_cast<double>(x), screen.frame().size.height - top - d_->frame.size.height};
  if (std::lround(origin.x) == std::lround(d_->frame.origin.x) && std::lround(origin.y) == std::lround(d_->frame.origin.y))
    return;
  d_->frame.origin = origin;
  if (d_->delegate) d_->delegate->windowDidMove(*this);
}

// --- Flags

void Window::setExcludedFromWindowsMenu(bool) {}
void Window::setOneShot(bool) {}
void Window::setReleasedWhenClosed(bool) {}
void Window::setHasShadow(bool) {}
void Window::setOpaque(bool) {}
void Window::setMovableByWindowBackground(bool) {}
void Window::setAlphaValue(double alpha) {
  d_->alpha = std::clamp(alpha, 0.0, 1.0);
  d_->widget->setWindowOpacity(d_->alpha);
}
double Window::alphaValue() const { return d_->alpha; }

bool Window::grabToPng(const std::string& path) {
  d_->widget->ensurePolished();
  if (d_->content) d_->content->displayIfNeeded();
  QPixmap pixmap = d_->widget->grab();
  return bridge::savePngAtomically(pixmap.toImage(), path);
}

QWidget* Window::nativeWidget() const { return d_->widget; }

}  // namespace kit
