// What the X window manager and its docks publish about the room the panels
// leave: read on demand, and watched on the root window.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "window/work_area.h"

namespace lumivale::x11 {

// What the desktop publishes about the room left on `primary` (device
// pixels), read from the first screen; nullopt when there is none.
std::optional<X11Desktop> read_desktop(xcb_connection_t* c, const ScreenRect& primary);

// The screen's top-level windows that may hold a panel, in device pixels:
// the root's mapped children that show something (input-only ones only when
// they say they are docks), and the managed windows that say they are docks,
// wherever their frames put them. Empty when the server does not answer.
std::vector<DeskWindow> read_windows(xcb_connection_t* c);

// Tells the root's property changes that move the panels' room: the work
// areas, the client list (a dock that comes or goes) and the current desktop.
class WorkAreaWatch {
public:
    // Adds property changes to this connection's mask on `root`, keeping
    // what was asked for there already.
    WorkAreaWatch(xcb_connection_t* c, xcb_window_t root);

    bool changed(const xcb_generic_event_t* event) const;

private:
    xcb_window_t root_;
    std::vector<xcb_atom_t> atoms_;
};

}  // namespace lumivale::x11
