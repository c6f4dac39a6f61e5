// What a top-level window asks of the window manager through its properties,
// set while it is not mapped yet: toolkits keep atoms they find there when
// they add their own at mapping.
#pragma once

#include <xcb/xcb.h>

namespace lumivale::x11 {

// Keeps the window out of task lists and pagers.
void skip_task_lists(xcb_connection_t* c, xcb_window_t window);

// Asks to be treated as a dock, ahead of the types the window has: window
// managers keep an ordinary window's own moves out of the strips that panels
// reserve, and the word window belongs on or beside the panel.
void prefer_dock_type(xcb_connection_t* c, xcb_window_t window);

}  // namespace lumivale::x11
