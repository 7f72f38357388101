// Hiding a window that is shown again at once, with the window manager kept in step.
//
// A window whose type or modality changes is hidden and shown again (Qt reads both only when a
// window is mapped). Shown at once, the new map races the window manager's handling of the
// unmap: it clears the window's state (modal, above) when it withdraws the window, which can
// come after Qt wrote the new state for the map, and the window then comes up as a plain window
// behind its parent. A window shown a moment before is the worst case: the manager takes it on
// and withdraws it only after the hide, so it is waited for to take it on first.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "kit/QtBridge.h"

namespace kit::bridge {

namespace {

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name, std::uint16_t length) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, length, name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The first value of a window's property: -1 when it has none.
long long firstValue(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
  long long value = -1;
  if (reply && reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply) >= 4)
    value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return value;
}

template <typename Condition>
void waitFor(Condition done, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

void hideUntilWithdrawn(QWidget* widget, const std::function<void()>& hide) {
  auto* x11 = hasWindowSystem() && qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !widget || !widget->testAttribute(Qt::WA_WState_Created)) {
    hide();
    return;
  }
  // WM_STATE is written by the window manager only: there and not 0 while it keeps the window.
  static const xcb_atom_t wmState = atomNamed(c, "WM_STATE", 8);
  static const xcb_atom_t wmCheck = atomNamed(c, "_NET_SUPPORTING_WM_CHECK", 24);
  const auto window = static_cast<xcb_window_t>(widget->winId());
  const bool wasManaged = firstValue(c, window, wmState) > 0;
  hide();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // With no window manager there is nobody to wait for; a window made anew (a change of type)
  // leaves the old one to be destroyed, and the new one has no past with the manager.
  if (firstValue(c, root, wmCheck) < 0 || static_cast<xcb_window_t>(widget->winId()) != window) return;
  xcb_flush(c);
  if (!wasManaged) waitFor([&] { return firstValue(c, window, wmState) >= 0; }, 300);
  waitFor([&] { return firstValue(c, window, wmState) <= 0; }, 500);
}

}  // namespace kit::bridge
