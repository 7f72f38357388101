// Activation beside other programs. A window shown while another program has the keyboard is
// shown without activation and asks for attention; it takes the keyboard once the user comes
// back. A window the user asked for from outside the program (the program started again) is
// brought the way a task list brings it, as the user's own choice, which no focus-stealing rule
// holds back.

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kit/Application.h"
#include "kit/ApplicationImpl.h"
#include "kit/ComeBackClick.h"
#include "kit/QtBridge.h"
#include "kit/Window.h"
#include "kit/WindowImpl.h"
#include "kit/X11Connection.h"

namespace kit {

namespace {

// _NET_ACTIVE_WINDOW's source indications: an application's own request, and a pager's or task
// list's, a request the user made.
constexpr std::uint32_t kSourceApplication = 1;
constexpr std::uint32_t kSourceUserTool = 2;

// The window the window manager names active (_NET_ACTIVE_WINDOW), 0 when none or no manager says.
xcb_window_t activeWindow(xcb_connection_t* c) {
  static const xcb_atom_t property = bridge::atomNamed(c, "_NET_ACTIVE_WINDOW");
  if (property == XCB_ATOM_NONE) return 0;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t active = 0;
  if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
    active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return active;
}

// The window that has the keyboard on the X server, 0 when none.
xcb_window_t inputFocus(xcb_connection_t* c) {
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focus = reply ? reply->focus : 0;
  std::free(reply);
  return focus;
}

// Whether a window the window manager names active belongs to another program: it still exists
// and names a process (_NET_WM_PID) other than ours. A window of ours that was put away since (a
// wait window closed as the next one opened) is nobody else's.
bool heldByAnotherProgram(xcb_connection_t* c, xcb_window_t window) {
  static const xcb_atom_t property = bridge::atomNamed(c, "_NET_WM_PID");
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), &error);
  bool another = true;
  if (error) {
    another = false;  // gone: it holds nothing
  } else if (reply && reply->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(reply) >= 4) {
    another = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) !=
              static_cast<std::uint32_t>(QCoreApplication::applicationPid());
  }
  std::free(error);
  std::free(reply);
  return another;
}

// Sets or clears the urgency flag of a window's WM_HINTS, keeping the rest of them (Qt asks for
// attention through the window manager's state alone, which not every manager shows).
void setUrgency(xcb_connection_t* c, xcb_window_t window, bool urgent) {
  constexpr std::uint32_t kUrgencyHint = 1u << 8;
  constexpr int kHintsLength = 9;  // flags, input, initial state, icon pixmap/window/x/y/mask, group
  std::uint32_t hints[kHintsLength] = {};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsLength), nullptr);
  if (reply && reply->type == XCB_ATOM_WM_HINTS) {
    const int length = std::min(xcb_get_property_value_length(reply) / 4, kHintsLength);
    std::memcpy(hints, xcb_get_property_value(reply), static_cast<std::size_t>(length) * 4);
  }
  std::free(reply);
  hints[0] = urgent ? hints[0] | kUrgencyHint : hints[0] & ~kUrgencyHint;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kHintsLength, hints);
  xcb_flush(c);
}

// Asks the window manager to make the widget's window active (_NET_ACTIVE_WINDOW), from SOURCE,
// as of TIME (the window system's time; XCB_CURRENT_TIME for "now").
bool askWindowManager(QWidget* widget, std::uint32_t source = kSourceUserTool, xcb_timestamp_t time = XCB_CURRENT_TIME) {
  xcb_connection_t* c = bridge::x11Connection();
  if (!c) return false;
  static const xcb_atom_t type = bridge::atomNamed(c, "_NET_ACTIVE_WINDOW");
  if (type == XCB_ATOM_NONE) return false;
  bridge::tellWindowManager(c, static_cast<xcb_window_t>(widget->winId()), type, {source, time, 0, 0, 0});
  return true;
}

}  // namespace

bool Window::anotherProgramIsActive() {
  // Until the program has been active once it is being launched, which is the user's own doing:
  // its first windows come as any program's do.
  if (!Application::shared().d_->everActive) return false;
  xcb_connection_t* c = bridge::hasWindowSystem() ? bridge::x11Connection() : nullptr;
  const xcb_window_t active = c ? activeWindow(c) : 0;
  // No window manager, or none of its windows active: nobody else holds the keyboard.
  if (active == 0) return false;
  // The X server's focus is the newer word: a manager that names the active window once the
  // focus has moved (fluxbox) still names the other program while the user's click that brought
  // the keyboard here is being handled, and a dialog that click opens would wait unseen.
  const xcb_window_t focus = inputFocus(c);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->internalWinId() == active || (focus != 0 && w->internalWinId() == focus)) return false;
  return heldByAnotherProgram(c, active);
}

bool Window::awaitsActivationOnScreen() const {
  QWidget* w = d_->widget;
  if (!bridge::hasWindowSystem() || !w || !d_->visible || !isKeyWindow() || d_->shownQuietly) return false;
  if (anotherProgramIsActive()) return false;
  if (!w->isActiveWindow()) return true;
  // The keyboard is here; a manager that names the active window has had its say once it names
  // this one (fluxbox names it after the focus has moved).
  xcb_connection_t* c = bridge::x11Connection();
  const xcb_window_t active = c ? activeWindow(c) : 0;
  return active != 0 && active != static_cast<xcb_window_t>(w->internalWinId());
}

void Window::showNativeWindow() {
  QWidget* w = d_->widget;
  // Shown while the user works in another program: it waits there without the keyboard, its
  // urgency marked, until the user comes back (userCameBack). Its user time is 0, and it takes
  // no input focus meanwhile: a window manager that reads a missing user time as "now" would
  // otherwise still hand it the keys being typed elsewhere.
  updateMaximiseButton();
  const bool quiet = anotherProgramIsActive();
  const bool wasQuiet = d_->shownQuietly;
  d_->shownQuietly = quiet;
  // A titled window that declines the keyboard (a wait notice with nothing to act on) is shown
  // without it too: a window manager would otherwise hand it the keyboard for the moment it shows.
  const bool keyless = (d_->style & kTitledWindowMask) && !canBecomeKeyWindow();
  w->setAttribute(Qt::WA_ShowWithoutActivating, quiet || keyless);
  w->winId();
  if (QWindow* handle = w->windowHandle()) {
    // A base size left unset reads (-1, -1), which Qt scales with the rest of the size hints: at
    // a scale factor of 2 the window manager would read a base size of -2 pixels, and one that
    // counts in unsigned numbers (fluxbox) sizes the window 65534 pixels square.
    if (!handle->baseSize().isValid()) handle->setBaseSize(QSize(0, 0));
    // Qt hands the attribute to a native window only when it makes one; one made already reads
    // this property when it is mapped.
    handle->setProperty("_q_showWithoutActivating", quiet || keyless);
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, quiet || keyless);
  }
  w->show();
  // Shown again while the user is here, it no longer asks for attention.
  if (quiet || wasQuiet) {
    if (xcb_connection_t* c = bridge::x11Connection()) setUrgency(c, static_cast<xcb_window_t>(w->winId()), quiet);
  }
  if (quiet) {
    QApplication::alert(w);
    if (QWindow* handle = w->windowHandle()) handle->installEventFilter(w);
  }
}

// The program asks for the keyboard for this window. Qt would ask as of the last event it read
// from the window system, which can be later than a click the user has just given another
// program; the window manager would then take it for a newer choice of the user's and hand the
// keyboard back. The request carries the time of the user's last press in the program instead,
// and none is sent once another program holds the keyboard: the window waits as one shown then.
void Window::activateOnScreen() {
  QWidget* w = d_->widget;
  const std::uint64_t time = Application::shared().d_->lastUserInputTime;
  xcb_connection_t* c = bridge::hasWindowSystem() ? bridge::x11Connection() : nullptr;
  if (!c || time == 0) {
    w->activateWindow();
    return;
  }
  if (anotherProgramIsActive()) {
    if (d_->shownQuietly) return;
    d_->shownQuietly = true;
    if (w->internalWinId()) setUrgency(c, static_cast<xcb_window_t>(w->internalWinId()), true);
    QApplication::alert(w);
    return;
  }
  if (!askWindowManager(w, kSourceApplication, static_cast<xcb_timestamp_t>(time))) w->activateWindow();
}

void Window::takeBackStrayKeyboard(bool onlyNews) {
  QWidget* w = d_->widget;
  if (!d_->visible || d_->shownQuietly) return;
  xcb_connection_t* c = bridge::hasWindowSystem() ? bridge::x11Connection() : nullptr;
  const auto self = static_cast<xcb_window_t>(w->internalWinId());
  const bool held = c && self && inputFocus(c) == self;
  if (onlyNews && !held) return;
  if (held) {
    // The keyboard is there already, and only the news of it came before the withdrawn
    // window's: the window system says it once more, so that the window is active again.
    xcb_focus_in_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_FOCUS_IN;
    event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    event.event = self;
    event.mode = XCB_NOTIFY_MODE_NORMAL;
    xcb_send_event(c, 0, self, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return;
  }
  if (c && self && activeWindow(c) == self) {
    // The window manager still names it active and would see nothing to do: the keyboard is put
    // back where the manager says it is.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, self, XCB_CURRENT_TIME);
    xcb_flush(c);
    return;
  }
  if (!askWindowManager(w, kSourceApplication, XCB_CURRENT_TIME)) w->activateWindow();
}

void Window::userCameBack() {
  if (!d_->shownQuietly) return;
  d_->shownQuietly = false;
  QWidget* w = d_->widget;
  w->setAttribute(Qt::WA_ShowWithoutActivating, false);
  if (QWindow* handle = w->windowHandle()) {
    handle->setProperty("_q_showWithoutActivating", false);
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
  }
  if (xcb_connection_t* c = bridge::x11Connection(); c && w->internalWinId())
    setUrgency(c, static_cast<xcb_window_t>(w->internalWinId()), false);
  // A modal run's window, or the key window, waited for the user: now it takes the keyboard,
  // and a modal run's window becomes modal on screen too.
  Application& app = Application::shared();
  if (d_->modalityDeferred && d_->visible && app.modalWindow() == this) {
    d_->pressesAtComeBack = app.d_->pressesTaken;
    d_->releasesAtComeBack = app.d_->releasesTaken;
    QWindow* handle = w->windowHandle();
    xcb_connection_t* c = bridge::x11Connection();
    const bool keyboardHere = !QGuiApplication::focusWindow() || QGuiApplication::focusWindow() == handle;
    const bool pointerInside =
        !c || !w->internalWinId() || bridge::pointerInside(c, static_cast<xcb_window_t>(w->internalWinId()));
    if (ComeBackClick::mayCome(keyboardHere, pointerInside))
      becomeModalOnScreenAfterClick(0, false);
    else
      setPlatformModality(true, d_->modalOver);
  }
  if (d_->visible && (app.modalWindow() == this || (!app.modalWindow() && isKeyWindow()))) {
    w->raise();
    w->activateWindow();
  }
}

void Window::becomeModalOnScreenAfterClick(int looks, bool ended) {
  Application& app = Application::shared();
  if (!d_->modalityDeferred || !d_->visible || app.modalWindow() != this) return;
  // Becoming modal on screen withdraws the window and shows it again. The user's click on it,
  // which brought the program back, may still be on its way: the window manager holds it until
  // it has handed over the keyboard, and passes it on later on a busy machine (the button reads
  // up at the X server all that time). Withdrawn when it comes, the window would never get it,
  // and the click would fall on the window below. So the change waits until the program has
  // taken a press and its release since the user came back, and the click has been answered
  // (one look more), or until no press has come for a while (ComeBackClick).
  xcb_connection_t* c = bridge::hasWindowSystem() ? bridge::x11Connection() : nullptr;
  int x = 0;
  int y = 0;
  bool held = false;
  if (c) bridge::queryPointer(c, &x, &y, &held);
  const std::uint64_t presses = app.d_->pressesTaken - d_->pressesAtComeBack;
  const std::uint64_t releases = app.d_->releasesTaken - d_->releasesAtComeBack;
  if (ComeBackClick::looksAgain(presses, releases, held, looks, ended)) {
    const bool over = ComeBackClick::over(presses, releases, held);
    QTimer::singleShot(ComeBackClick::kLookMs, [alive = std::weak_ptr<bool>(d_->alive), this, looks, over] {
      if (!alive.expired()) becomeModalOnScreenAfterClick(looks + 1, over);
    });
    return;
  }
  QWindow* focus = QGuiApplication::focusWindow();
  const bool keyboardHere = focus && focus == d_->widget->windowHandle();
  if (!ComeBackClick::modalNow(presses, keyboardHere)) return;
  setPlatformModality(true, d_->modalOver);
}

void Window::keyboardWentTo(QWindow* focus) {
  Application& app = Application::shared();
  if (!focus || !d_->modalityDeferred || d_->shownQuietly || !d_->visible || app.modalWindow() != this) return;
  if (focus == d_->widget->windowHandle()) return;
  // Only another window of ours that the run holds: the user turned to it (a click on the main
  // window), and no key of theirs is on its way to this one.
  for (Window* other : app.windows()) {
    if (other == this || other->d_->widget->windowHandle() != focus) continue;
    if (!app.allowedWhileModal(other, this)) setPlatformModality(true, d_->modalOver);
    return;
  }
}

void Window::mappedQuietly() {
  if (!d_->shownQuietly) return;
  // Refusing the keyboard served the map alone (a manager deciding then would have handed it
  // keys typed elsewhere). Still refusing it, the window would be passed over when the other
  // program closes, and the manager would give the keyboard to nobody: the user could not come
  // back by the keyboard, and the notice would not take it.
  if (QWindow* handle = d_->widget->windowHandle()) handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
}

void Window::bringToFrontForUser() {
  QWidget* w = d_->widget;
  if (!w || !isVisible()) return;
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->raise();
  if (!askWindowManager(w)) w->activateWindow();
}

}  // namespace kit
