// Bringing a window to the front when the user asked for it from outside the program (the
// program started again): the window manager is asked the way a task list asks it, as the user's
// own choice, which no focus-stealing rule holds back.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstring>

#include "kit/Window.h"
#include "kit/WindowImpl.h"

namespace kit {

namespace {

// _NET_ACTIVE_WINDOW's source indication for a pager or task list: a request the user made.
constexpr std::uint32_t kSourceUserTool = 2;

bool askWindowManager(QWidget* widget) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  static const char kName[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr);
  if (!atom) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(widget->winId());
  event.type = atom->atom;
  event.data.data32[0] = kSourceUserTool;
  event.data.data32[1] = XCB_CURRENT_TIME;
  free(atom);
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
  return true;
}

}  // namespace

void Window::bringToFrontForUser() {
  QWidget* w = d_->widget;
  if (!w || !isVisible()) return;
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->raise();
  if (!askWindowManager(w)) w->activateWindow();
}

}  // namespace kit
