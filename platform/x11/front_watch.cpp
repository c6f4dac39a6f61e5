/*
 * Listens to one window, the active one as the root names it, and reads its rectangle and
 * full-screen state on request. The constructor picks the first window; from then on changed()
 * must see the connection's events, because it moves followed_ on and read() asks about followed_
 * without looking up the active window again. A null c_ makes follow(), changed() and read()
 * return at once, as if no window were active.
 */
#include "platform/x11/front_watch.h"

#include <cstdlib>
#include <vector>

#include "platform/x11/properties.h"

namespace lumivale::x11 {

namespace {

constexpr std::uint32_t kFollowed = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// A reply whose error, if any, is dropped here rather than reported to the
// toolkit: the window asked about may be gone by now.
template <typename T>
Reply<T> quiet(T* reply, xcb_generic_error_t* error) {
    std::free(error);
    return Reply<T>(reply);
}

}  // namespace

FrontWatch::FrontWatch(xcb_connection_t* c) : c_(c) {
    if (!c_ || xcb_connection_has_error(c_)) {
        c_ = nullptr;
        return;
    }
    const xcb_screen_t* screen = first_screen(c_);
    if (!screen) return;
    root_ = screen->root;
    const std::vector<xcb_atom_t> atoms =
        intern_all(c_, {"_NET_ACTIVE_WINDOW", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE",
                        "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK"});
    active_ = atoms[0];
    state_ = atoms[1];
    fullscreen_ = atoms[2];
    type_ = atoms[3];
    desktop_ = atoms[4];
    dock_ = atoms[5];
    add_events(c_, root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    const auto active = property_values(c_, root_, active_, XCB_ATOM_WINDOW, 1);
    follow(active && !active->empty() ? active->front() : xcb_window_t{XCB_WINDOW_NONE});
}

// Gives the last window its mask back, which needs the connection to be still open here.
FrontWatch::~FrontWatch() { follow(XCB_WINDOW_NONE); }

// A client's ids share the bits outside the mask. With base 0x400000 and mask 0x1fffff, 0x400007
// gives 0x400000 and is ours; 0x600007 gives 0x600000 and is not.
bool FrontWatch::own(xcb_window_t window) const {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Hears the active window's changes, and gives the one before back the event
// mask it had from us.
void FrontWatch::follow(xcb_window_t window) {
    if (!c_ || window == followed_) return;
    if (followed_ != XCB_WINDOW_NONE) {
        // The window may be gone already; a checked request whose reply is discarded keeps that
        // error out of the event queue.
        const auto cookie = xcb_change_window_attributes_checked(c_, followed_, XCB_CW_EVENT_MASK, &followed_mask_);
        xcb_discard_reply(c_, cookie.sequence);
    }
    followed_ = XCB_WINDOW_NONE;
    followed_mask_ = 0;
    // Our own windows keep the mask the toolkit gave them.
    if (window == XCB_WINDOW_NONE || window == root_ || own(window)) {
        xcb_flush(c_);
        return;
    }
    xcb_generic_error_t* error = nullptr;
    const auto attributes =
        quiet(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), &error), error);
    if (attributes) {
        followed_ = window;
        // Setting a mask replaces this client's whole selection on the window, so the old one is
        // kept, to be added to now and restored later.
        followed_mask_ = attributes->your_event_mask;
        const std::uint32_t mask = followed_mask_ | kFollowed;
        const auto cookie = xcb_change_window_attributes_checked(c_, window, XCB_CW_EVENT_MASK, &mask);
        xcb_discard_reply(c_, cookie.sequence);
    }
    xcb_flush(c_);
}

bool FrontWatch::changed(const xcb_generic_event_t* event) {
    if (!c_ || !event || root_ == XCB_WINDOW_NONE) return false;
    switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == root_ && e->atom == active_) {
                // The event carries no value, so the property is read again; when it is missing or
                // empty, no window is followed.
                const auto active = property_values(c_, root_, active_, XCB_ATOM_WINDOW, 1);
                follow(active && !active->empty() ? active->front() : xcb_window_t{XCB_WINDOW_NONE});
                return true;
            }
            return e->window == followed_ && followed_ != XCB_WINDOW_NONE && (e->atom == state_ || e->atom == type_);
        }
        case XCB_CONFIGURE_NOTIFY:
            return followed_ != XCB_WINDOW_NONE &&
                   reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == followed_;
        // The window stays followed while unmapped: read() answers nothing until it is viewable
        // again, and the map event below reports its return.
        case XCB_UNMAP_NOTIFY:
            return followed_ != XCB_WINDOW_NONE &&
                   reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == followed_;
        case XCB_MAP_NOTIFY:
            return followed_ != XCB_WINDOW_NONE &&
                   reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == followed_;
        case XCB_DESTROY_NOTIFY:
            if (followed_ == XCB_WINDOW_NONE ||
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window != followed_)
                return false;
            // Nothing to give back to a window that is gone.
            followed_ = XCB_WINDOW_NONE;
            return true;
        default:
            return false;
    }
}

std::optional<FrontWatch::Front> FrontWatch::read() {
    if (!c_ || followed_ == XCB_WINDOW_NONE || xcb_connection_has_error(c_)) return std::nullopt;
    const xcb_window_t w = followed_;
    // These requests go out before the first reply is awaited, so they share a round trip instead
    // of costing one each.
    const auto attributes_cookie = xcb_get_window_attributes(c_, w);
    const auto geometry_cookie = xcb_get_geometry(c_, w);
    const auto origin_cookie = xcb_translate_coordinates(c_, w, root_, 0, 0);
    const PropertyRequest state = ask_property(c_, w, state_, XCB_ATOM_ATOM, 64);
    const PropertyRequest type = ask_property(c_, w, type_, XCB_ATOM_ATOM, 64);
    xcb_generic_error_t* e1 = nullptr;
    xcb_generic_error_t* e2 = nullptr;
    xcb_generic_error_t* e3 = nullptr;
    const auto attributes = quiet(xcb_get_window_attributes_reply(c_, attributes_cookie, &e1), e1);
    const auto geometry = quiet(xcb_get_geometry_reply(c_, geometry_cookie, &e2), e2);
    const auto origin = quiet(xcb_translate_coordinates_reply(c_, origin_cookie, &e3), e3);
    const auto states = read_values(c_, state);
    const auto types = read_values(c_, type);
    // A window that vanished in the meantime leaves a reply null; one that is unmapped, or has an
    // unmapped ancestor, is not viewable.
    if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    // The desktop covers its monitor and a panel may be active: neither is work.
    if (holds(types, desktop_) || holds(types, dock_)) return std::nullopt;
    // The origin comes from the translation because the geometry's own x and y are relative to the
    // parent, which may be a window manager's frame. An origin of 100, 50 and a size of 800 by 600
    // give right 900 and bottom 650, just past the last pixel.
    return Front{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height,
                 holds(states, fullscreen_)};
}

}  // namespace lumivale::x11
