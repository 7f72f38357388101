// The window manager's maximise in one direction. Qt reads a window as maximised only when the
// manager marks it so both ways; a manager that can grow a window of fixed width only in height
// (fluxbox) marks it maximised vertically alone, and Qt then hands the new size on as the
// user's own resize. These read and clear the mark whichever way it goes.

#include <QByteArray>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kit/QtBridge.h"
#include "kit/X11Connection.h"

namespace kit::bridge {

namespace {

struct MaximiseAtoms {
  xcb_atom_t state, vertical, horizontal;
};

const MaximiseAtoms& maximiseAtoms(xcb_connection_t* c) {
  static const MaximiseAtoms atoms{atomNamed(c, "_NET_WM_STATE"), atomNamed(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                   atomNamed(c, "_NET_WM_STATE_MAXIMIZED_HORZ")};
  return atoms;
}

}  // namespace

bool maximisedEitherWay(QWidget* widget) {
  xcb_connection_t* c = x11Connection();
  if (!c || !widget || !widget->internalWinId()) return false;
  const MaximiseAtoms& atoms = maximiseAtoms(c);
  constexpr std::uint32_t kMostStates = 32;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, static_cast<xcb_window_t>(widget->internalWinId()), atoms.state, XCB_ATOM_ATOM, 0, kMostStates),
      nullptr);
  bool maximised = false;
  if (reply && reply->type == XCB_ATOM_ATOM) {
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count; ++i) maximised = maximised || states[i] == atoms.vertical || states[i] == atoms.horizontal;
  }
  std::free(reply);
  return maximised;
}

bool isMaximiseMarkChange(const QByteArray& eventType, const void* message) {
  xcb_connection_t* c = x11Connection();
  if (!c || !message || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
  return reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == maximiseAtoms(c).state;
}

void leaveMaximised(QWidget* widget) {
  xcb_connection_t* c = x11Connection();
  if (!c || !widget || !widget->internalWinId()) return;
  const MaximiseAtoms& atoms = maximiseAtoms(c);
  constexpr std::uint32_t kRemove = 0;
  constexpr std::uint32_t kSourceApplication = 1;
  tellWindowManager(c, static_cast<xcb_window_t>(widget->internalWinId()), atoms.state,
                    {kRemove, atoms.vertical, atoms.horizontal, kSourceApplication, 0});
}

}  // namespace kit::bridge
