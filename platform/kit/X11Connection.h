#pragma once

// Private to kit: the X server behind Qt's xcb platform, for what Qt does not say of a window.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

namespace kit::bridge {

// The connection Qt's xcb platform holds; null offscreen.
xcb_connection_t* x11Connection();

// The atom of that name; XCB_ATOM_NONE where the server has none yet.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name);

// Sends the window manager a request about the window (a client message of that type to the
// root window, as EWMH asks), and flushes it.
void tellWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, const std::uint32_t (&data)[5]);

// Where the pointer is on the root window (the server's pixels) and whether its left button is
// held, as the server has it now; false where it cannot say.
bool queryPointer(xcb_connection_t* c, int* rootX, int* rootY, bool* leftHeld);

// Whether the pointer lies inside the window (its own area, not the manager's frame around it);
// true where the server cannot say.
bool pointerInside(xcb_connection_t* c, xcb_window_t window);

// The address of the accessibility bus the X server publishes on its root window (the AT_SPI_BUS
// property the desktop's accessibility bus sets as it starts); empty where it publishes none.
std::string accessibilityBusPublished(xcb_connection_t* c);

}  // namespace kit::bridge
