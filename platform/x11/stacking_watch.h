// Follows the stacking order of the screen's top-level windows, to tell when
// another window that overlaps a given one stands above it. Plain xcb: the
// caller hands it the connection's events and raises the window itself.
#pragma once

#include <xcb/xcb.h>

namespace lumivale::x11 {

class StackingWatch {
public:
    // Watches for `window`, a top-level window of the default screen.
    StackingWatch(xcb_connection_t* c, xcb_window_t window);

    StackingWatch(const StackingWatch&) = delete;
    StackingWatch& operator=(const StackingWatch&) = delete;

    // True when `event` may have changed the stacking order: with a window
    // manager that publishes it, a change of the root's stacking list;
    // without one, a root child mapped or restacked.
    bool restacked(const xcb_generic_event_t* event);

    // True when a window overlapping ours stands above it: one that is
    // viewable, not full-screen and not a pop-up (menus and tooltips are
    // override-redirect and never in the way for long).
    bool covered();

    // Asks for the window at the top of its layer, at once: nothing else
    // may be coming to send the request along.
    void raise();

private:
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    bool read_list_present();
    void select_root_events();
    bool own_rect(Rect& out);
    bool covered_by_clients(const Rect& own);
    bool covered_by_root_children(const Rect& own);
    xcb_window_t top_level();

    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t stacking_ = XCB_ATOM_NONE, state_ = XCB_ATOM_NONE, fullscreen_ = XCB_ATOM_NONE;
    bool list_present_ = false;
    bool children_watched_ = false;
};

}  // namespace lumivale::x11
