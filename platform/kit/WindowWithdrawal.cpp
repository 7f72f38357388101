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
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "kit/QtBridge.h"
#include "kit/X11Connection.h"

namespace kit::bridge {

namespace {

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

bool isViewable(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

// The unmap again, and the notice ICCCM asks of a client that withdraws its window.
void withdrawAgain(xcb_connection_t* c, xcb_window_t window) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_unmap_window(c, window);
  xcb_unmap_notify_event_t notice{};
  notice.response_type = XCB_UNMAP_NOTIFY;
  notice.event = root;
  notice.window = window;
  notice.from_configure = 0;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&notice));
  xcb_flush(c);
}

// Looks again after each delay in turn while the window stays hidden for us: mapped, or kept by
// the manager as shown (its frame up around nothing), it is withdrawn again. Its WM_STATE may be
// left from an earlier withdrawal, so no look ends the turns early; they are a few round trips.
void lookAgain(QPointer<QWidget> widget, xcb_window_t window, int step) {
  static constexpr int kDelays[] = {50, 150, 300, 600, 1200, 2500, 5000, 10000, 20000};
  if (step >= static_cast<int>(std::size(kDelays))) return;
  QTimer::singleShot(kDelays[step], [widget, window, step] {
    xcb_connection_t* c = x11Connection();
    // Shown again, or gone (its native window with it): nothing of this hide is left to keep.
    if (!c || !widget || widget->isVisible() || !widget->windowHandle() || !widget->windowHandle()->handle() ||
        static_cast<xcb_window_t>(widget->internalWinId()) != window)
      return;
    static const xcb_atom_t wmState = atomNamed(c, "WM_STATE");
    if (isViewable(c, window) || firstValue(c, window, wmState) == 1) withdrawAgain(c, window);
    lookAgain(widget, window, step + 1);
  });
}

}  // namespace

void hideKeptWithdrawn(QWidget* widget) {
  xcb_connection_t* c = x11Connection();
  if (!c || !widget->testAttribute(Qt::WA_WState_Created)) {
    widget->hide();
    return;
  }
  const auto window = static_cast<xcb_window_t>(widget->winId());
  // Mapped when hidden, the unmap is a real one: the manager sees it and withdraws the window
  // itself. Its WM_STATE says nothing of this: the manager may write it before it maps the window.
  const bool wasMapped = isViewable(c, window);
  widget->hide();
  if (!wasMapped) lookAgain(QPointer<QWidget>(widget), window, 0);
}

void hideUntilWithdrawn(QWidget* widget, const std::function<void()>& hide) {
  xcb_connection_t* c = x11Connection();
  if (!c || !widget || !widget->testAttribute(Qt::WA_WState_Created)) {
    hide();
    return;
  }
  // WM_STATE is written by the window manager only: there and not 0 while it keeps the window.
  static const xcb_atom_t wmState = atomNamed(c, "WM_STATE");
  static const xcb_atom_t wmCheck = atomNamed(c, "_NET_SUPPORTING_WM_CHECK");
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
