// Whether Qt's X server is Xwayland, and whether the pointer is over one of
// its windows.
#pragma once

namespace lumivale::qt {

// Whether the X server is Xwayland, where the compositor gives X the
// keyboard, and the clicks outside X windows, only while an X window has the
// focus. False off X11.
bool on_xwayland();

// Whether the pointer is over an X window. Over a Wayland surface Xwayland
// puts it on the root, at the place where it left. True off X11.
bool pointer_on_x_window();

}  // namespace lumivale::qt
