#include "kit/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "kit/QtBridge.h"

namespace kit::bridge {

xcb_connection_t* x11Connection() {
  auto* x11 = hasWindowSystem() && qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

std::string accessibilityBusPublished(xcb_connection_t* c) {
  const xcb_atom_t property = atomNamed(c, "AT_SPI_BUS");
  if (property == XCB_ATOM_NONE) return {};
  // An address is a line of text: a value past this is none.
  constexpr std::uint32_t kLongestInWords = 1024;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, property, XCB_ATOM_STRING, 0, kLongestInWords), nullptr);
  std::string address;
  if (reply && reply->type == XCB_ATOM_STRING && reply->format == 8 && reply->bytes_after == 0)
    address.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   std::size_t(xcb_get_property_value_length(reply)));
  std::free(reply);
  return address.substr(0, address.find('\0'));
}

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

void tellWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  std::memcpy(event.data.data32, data, sizeof data);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

bool queryPointer(xcb_connection_t* c, int* rootX, int* rootY, bool* leftHeld) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
  if (!reply) return false;
  *rootX = reply->root_x;
  *rootY = reply->root_y;
  *leftHeld = (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
  std::free(reply);
  return true;
}

bool pointerInside(xcb_connection_t* c, xcb_window_t window) {
  xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  bool inside = true;
  if (pointer && geometry)
    inside = pointer->same_screen && pointer->win_x >= 0 && pointer->win_y >= 0 && pointer->win_x < geometry->width &&
             pointer->win_y < geometry->height;
  std::free(pointer);
  std::free(geometry);
  return inside;
}

}  // namespace kit::bridge
