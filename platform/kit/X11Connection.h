#pragma once

// Private to kit: the X server behind Qt's xcb platform, for what Qt does not say of a window.

#include <xcb/xcb.h>

namespace kit::bridge {

// The connection Qt's xcb platform holds; null offscreen.
xcb_connection_t* x11Connection();

// The atom of that name; XCB_ATOM_NONE where the server has none yet.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name);

}  // namespace kit::bridge
