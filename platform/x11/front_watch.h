// Follows the window the user works in (_NET_ACTIVE_WINDOW) and what it says
// of itself, to tell when full-screen work is in front. Plain xcb: the caller
// hands it the connection's events.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace lumivale::x11 {

struct TestAccess;

class FrontWatch {
public:
    explicit FrontWatch(xcb_connection_t* c);
    ~FrontWatch();

    FrontWatch(const FrontWatch&) = delete;
    FrontWatch& operator=(const FrontWatch&) = delete;

    // True when `event` may have changed what read() answers: another window
    // became active, or the active one changed its state, its place or its
    // size, or went away.
    bool changed(const xcb_generic_event_t* event);

    struct Front {
        int left = 0, top = 0, right = 0, bottom = 0;  // root pixels, its client area
        bool full_screen = false;                      // _NET_WM_STATE_FULLSCREEN
    };
    // The active window; nothing when none is, or it is the desktop, a dock,
    // one of this connection's own or not on the screen.
    std::optional<Front> read();

private:
    friend struct TestAccess;
    void follow(xcb_window_t window);
    bool own(xcb_window_t window) const;

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t active_ = XCB_ATOM_NONE, state_ = XCB_ATOM_NONE, fullscreen_ = XCB_ATOM_NONE;
    xcb_atom_t type_ = XCB_ATOM_NONE, desktop_ = XCB_ATOM_NONE, dock_ = XCB_ATOM_NONE;
    xcb_window_t followed_ = XCB_WINDOW_NONE;
    std::uint32_t followed_mask_ = 0;  // its event mask of ours before we added to it
};

}  // namespace lumivale::x11
