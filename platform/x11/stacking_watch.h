// Follows the stacking order of the screen's top-level windows, to tell when
// another window that overlaps a given one stands above it. Plain xcb: the
// caller hands it the connection's events and raises the window itself.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace lumivale::x11 {

struct TestAccess;

class StackingWatch {
public:
    // Watches for `window`, a top-level window of the default screen.
    StackingWatch(xcb_connection_t* c, xcb_window_t window);

    StackingWatch(const StackingWatch&) = delete;
    StackingWatch& operator=(const StackingWatch&) = delete;

    // True when `event` may have put another window over ours: ours became
    // obscured, or, where the server cannot tell (a compositing manager
    // runs) or ours is partly covered already, the window manager's stacking
    // list changed. Decided from the event alone: our own moves and raises
    // never obscure ours, and cost no request.
    bool restacked(const xcb_generic_event_t* event);

    // True when a window overlapping ours stands above it: one that is
    // viewable, not full-screen and not a pop-up (menus and tooltips are
    // override-redirect and never in the way for long; an override-redirect
    // dock counts). Under a window manager, its stacking list says, and a
    // window it leaves out of the list (its own taskbar, say) is found among
    // the root's children above ours.
    bool covered();

    // Asks for the window at the top of its layer, at once: nothing else
    // may be coming to send the request along. Through the window manager's
    // _NET_RESTACK_WINDOW where it offers one, unless the last look found
    // ours under a window the manager does not list; else a plain restack.
    void raise();

private:
    friend struct TestAccess;
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    bool own_rect(Rect& out);
    bool covered_by_clients(const Rect& own, const std::vector<xcb_window_t>& list);
    bool covered_by_unlisted(const Rect& own, const std::vector<xcb_window_t>& list);
    struct Candidate;  // an unlisted window over ours, looked into for a managed one
    std::vector<Candidate> unlisted_over(const Rect& own, const std::vector<xcb_window_t>& list);
    bool covered_a_level_down(std::vector<Candidate>& candidates, const std::vector<xcb_window_t>& list,
                              bool deepest);
    bool covered_by_root_children(const Rect& own);
    std::vector<xcb_window_t> above_top_level();
    std::vector<xcb_window_t> overlapping(const std::vector<xcb_window_t>& windows, const Rect& own,
                                          std::vector<bool>* plain = nullptr);
    xcb_window_t top_level();

    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t stacking_ = XCB_ATOM_NONE, state_ = XCB_ATOM_NONE, fullscreen_ = XCB_ATOM_NONE;
    xcb_atom_t type_ = XCB_ATOM_NONE, dock_ = XCB_ATOM_NONE;
    xcb_atom_t compositor_ = XCB_ATOM_NONE;  // the compositing manager's selection
    xcb_atom_t wm_state_ = XCB_ATOM_NONE;
    std::uint8_t fixes_event_ = 0;  // XFIXES' first event, 0 without it
    bool list_present_ = false;
    bool composited_ = false;
    bool visibility_known_ = false;  // a visibility event of ours came
    bool obscured_ = false;
    long round_trips_ = 0;  // requests waited on, for the tests
    // None where the window manager offers no _NET_RESTACK_WINDOW.
    xcb_atom_t restack_ = XCB_ATOM_NONE;
    // The last look found a listed window over ours, or none was made.
    bool by_listed_ = true;
};

}  // namespace lumivale::x11
