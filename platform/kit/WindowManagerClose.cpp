// The window manager's close as it comes from the X server, before Qt reads it.

#include <QByteArray>

#include "kit/QtBridge.h"
#include "kit/X11Connection.h"

namespace kit::bridge {

bool isWindowManagerClose(const QByteArray& eventType, const void* message) {
  xcb_connection_t* c = x11Connection();
  if (!c || !message || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  static const xcb_atom_t protocols = atomNamed(c, "WM_PROTOCOLS");
  static const xcb_atom_t deleteWindow = atomNamed(c, "WM_DELETE_WINDOW");
  return client->format == 32 && protocols != XCB_ATOM_NONE && client->type == protocols &&
         client->data.data32[0] == deleteWindow;
}

}  // namespace kit::bridge
