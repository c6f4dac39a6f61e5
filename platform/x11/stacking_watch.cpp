/*
 * Decides whether another window lies over the watched one, from the window manager's published
 * stacking list or, without one, from the order of the root's children. The constructor finds out
 * which source exists and selects events for it. restacked then keeps list_present_ up to date
 * from the events it is handed, and covered uses that flag to choose its source, so restacked has
 * to see the root's property events. It is cheap enough to run on every event, while covered asks
 * the server anew.
 */
#include "platform/x11/stacking_watch.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/x11/properties.h"

namespace lumivale::x11 {

StackingWatch::StackingWatch(xcb_connection_t* c, xcb_window_t window) : c_(c), window_(window) {
    if (!c_ || xcb_connection_has_error(c_)) {
        // A null c_ marks the watch as dead: restacked, covered and raise test it first and do
        // nothing.
        c_ = nullptr;
        return;
    }
    if (const xcb_screen_t* screen = first_screen(c_)) root_ = screen->root;
    const std::vector<xcb_atom_t> atoms =
        intern_all(c_, {"_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"});
    stacking_ = atoms[0];
    state_ = atoms[1];
    fullscreen_ = atoms[2];
    // The order matters: reading the list needs root_ and stacking_, and the choice of events
    // needs list_present_.
    list_present_ = read_list_present();
    select_root_events();
}

bool StackingWatch::read_list_present() {
    if (!c_ || stacking_ == XCB_ATOM_NONE) return false;
    // No values are asked for, since the reply's type and format alone tell that the list exists;
    // an empty list counts as present.
    return property_values(c_, root_, stacking_, XCB_ATOM_WINDOW, 0).has_value();
}

// Adds to this connection's mask on the root, never replacing what Qt or
// others asked for there. The root's children are watched only while no
// stacking list is published: every move of every window would wake us.
void StackingWatch::select_root_events() {
    if (!c_ || root_ == XCB_WINDOW_NONE) return;
    std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (!list_present_) events |= XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Nothing here takes the child events off the mask again, so they may keep coming after a list
    // appears; restacked ignores them then.
    if (add_events(c_, root_, events) && !list_present_) children_watched_ = true;
}

bool StackingWatch::restacked(const xcb_generic_event_t* event) {
    if (!c_ || !event) return false;
    // The top bit marks events sent by a client through SendEvent; unless it is masked off, those
    // would match no case.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window != root_ || notify->atom != stacking_ || stacking_ == XCB_ATOM_NONE) return false;
        const bool was_present = list_present_;
        // A deleted list gives false here and makes child events the signal from now on; a new
        // value gives true even if the order stayed the same.
        list_present_ = notify->state == XCB_PROPERTY_NEW_VALUE;
        // A window manager that ends takes its list along: watch the children.
        if (was_present && !list_present_ && !children_watched_) select_root_events();
        return list_present_;
    }
    // The event field names the window the notice was selected on, so comparing it with root_
    // leaves out those selected on a window itself. Plain moves and resizes count too, as they can
    // make windows overlap.
    case XCB_CONFIGURE_NOTIFY:
        return !list_present_ && reinterpret_cast<const xcb_configure_notify_event_t*>(event)->event == root_;
    case XCB_MAP_NOTIFY:
        return !list_present_ && reinterpret_cast<const xcb_map_notify_event_t*>(event)->event == root_;
    case XCB_CIRCULATE_NOTIFY:
        return !list_present_ && reinterpret_cast<const xcb_circulate_notify_event_t*>(event)->event == root_;
    default:
        return false;
    }
}

bool StackingWatch::own_rect(Rect& out) {
    // All three requests go out before the first reply is awaited, so they share one round trip.
    // covered has checked c_ and root_ by then.
    const auto attributes_cookie = xcb_get_window_attributes(c_, window_);
    const auto geometry_cookie = xcb_get_geometry(c_, window_);
    const auto origin_cookie = xcb_translate_coordinates(c_, window_, root_, 0, 0);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, attributes_cookie, nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, geometry_cookie, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c_, origin_cookie, nullptr));
    // A window that is unmapped, or has an unmapped ancestor, is not viewable and so cannot be
    // covered.
    if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    // Right and bottom are exclusive: origin (1900, 20) and size 300 by 40 give {1900, 20, 2200,
    // 60}. The window's own border is not counted.
    out = {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
    return true;
}

namespace {

// Whether any of `windows` is viewable, not override-redirect, not
// full-screen and overlaps `own` (root coordinates, borders included). The
// requests for all of them go out before the first reply is read.
template <typename Rect>
bool any_overlaps(xcb_connection_t* c, xcb_window_t root, const std::vector<xcb_window_t>& windows, const Rect& own,
                  xcb_atom_t state, xcb_atom_t fullscreen) {
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        PropertyRequest state;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t w : windows)
        cookies.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                           xcb_translate_coordinates(c, w, root, 0, 0),
                           ask_property(c, w, state, XCB_ATOM_ATOM, 64)});
    bool found = false;
    for (const Cookies& k : cookies) {
        // Every reply is taken, also after a hit, so none is left pending.
        const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, k.geometry, nullptr));
        const Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(c, k.origin, nullptr));
        const auto s = read_values(c, k.state);
        // A window can vanish between the listing and these questions; its replies are then null
        // and it is passed over. A missing state property does not rule a window out, it only
        // means it is not known to be full-screen.
        if (found || !a || !g || !o) continue;
        if (a->map_state != XCB_MAP_STATE_VIEWABLE || a->override_redirect || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        if (s && fullscreen != XCB_ATOM_NONE && std::find(s->begin(), s->end(), fullscreen) != s->end()) continue;
        // The translated origin lies inside the border, so the border is added on all four sides:
        // x 203 with border 5 gives left 198, which overlaps an own.right of 200. The comparisons
        // below are strict, so windows that merely touch do not overlap.
        const int b = g->border_width;
        const int left = o->dst_x - b, top = o->dst_y - b;
        const int right = o->dst_x + g->width + b, bottom = o->dst_y + g->height + b;
        if (left < own.right && own.left < right && top < own.bottom && own.top < bottom) found = true;
    }
    return found;
}

}  // namespace

bool StackingWatch::covered_by_clients(const Rect& own) {
    // Read anew each time, as the list may have changed or gone since the last event was handled.
    const auto list = property_values(c_, root_, stacking_, XCB_ATOM_WINDOW, 16384);
    if (!list) return covered_by_root_children(own);
    // Bottom to top: those after ours stand above it.
    const auto mine = std::find(list->begin(), list->end(), window_);
    // A window the window manager leaves alone is not in its list.
    if (mine == list->end()) return covered_by_root_children(own);
    // In a list of 5, 9, 7 with ours being 9, only 7 is checked. When ours is last, nothing is
    // left to check and the answer is false.
    return any_overlaps(c_, root_, std::vector<xcb_window_t>(mine + 1, list->end()), own, state_, fullscreen_);
}

// The root's child that holds the window: the window itself, or the frame
// a window manager put it in.
xcb_window_t StackingWatch::top_level() {
    // Each step up costs a round trip. A failed query or a climb of more than 16 levels gives
    // XCB_WINDOW_NONE, which covered_by_root_children takes as not covered.
    xcb_window_t w = window_;
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == root_) return w;
        w = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool StackingWatch::covered_by_root_children(const Rect& own) {
    const xcb_window_t mine = top_level();
    if (mine == XCB_WINDOW_NONE) return false;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    // The server lists children bottom to top, so those after ours stand above it. The search is
    // for the top-level ancestor because a reparented window_ is no longer a child of the root.
    const auto* at = std::find(children, children + n, mine);
    if (at == children + n) return false;
    return any_overlaps(c_, root_, std::vector<xcb_window_t>(at + 1, children + n), own, state_, fullscreen_);
}

bool StackingWatch::covered() {
    // own_rect and both searches use c_ and root_ without testing them, so the tests have to come
    // first.
    if (!c_ || root_ == XCB_WINDOW_NONE || xcb_connection_has_error(c_)) return false;
    Rect own;
    if (!own_rect(own)) return false;
    return list_present_ ? covered_by_clients(own) : covered_by_root_children(own);
}

void StackingWatch::raise() {
    if (!c_ || xcb_connection_has_error(c_)) return;
    const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
    // For a window it manages, a window manager can intercept this request and decline it, so
    // covered may still be true afterwards.
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    xcb_flush(c_);
}

}  // namespace lumivale::x11
