// What the X server says of itself and of its pointer, in plain xcb.
#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace lumivale::x11 {

// Whether the server has the extension `name`; false when it does not answer.
bool has_extension(xcb_connection_t* c, std::string_view name);

// Whether the pointer is over a window on the first screen (a child of its
// root); true when the server cannot tell.
bool pointer_over_window(xcb_connection_t* c);

}  // namespace lumivale::x11
