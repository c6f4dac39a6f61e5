#include "platform/x11/stacking_watch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/x11/properties.h"

namespace lumivale::x11 {

namespace {

// The XFIXES extension's SelectionNotify, which Qt asks for on the
// compositing manager's selection: its owner comes and goes with it.
struct SelectionNotify {
    std::uint8_t response_type, subtype;
    std::uint16_t sequence;
    xcb_window_t window, owner;
    xcb_atom_t selection;
    xcb_timestamp_t timestamp, selection_timestamp;
    std::uint8_t pad[8];
};
static_assert(sizeof(SelectionNotify) == 32);

}  // namespace

StackingWatch::StackingWatch(xcb_connection_t* c, xcb_window_t window) : c_(c), window_(window) {
    if (!c_ || xcb_connection_has_error(c_)) {
        c_ = nullptr;
        return;
    }
    const xcb_screen_t* screen = first_screen(c_);
    if (!screen) return;
    root_ = screen->root;
    int screen_number = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c_)); it.rem && it.data->root != root_;
         xcb_screen_next(&it))
        ++screen_number;
    const std::string compositor = "_NET_WM_CM_S" + std::to_string(screen_number);
    static constexpr char kFixes[] = "XFIXES";
    const auto fixes_cookie = xcb_query_extension(c_, sizeof kFixes - 1, kFixes);
    const std::vector<xcb_atom_t> atoms = intern_all(
        c_, {"_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE",
             "_NET_WM_WINDOW_TYPE_DOCK", compositor, "WM_STATE", "_NET_SUPPORTED", "_NET_RESTACK_WINDOW"});
    stacking_ = atoms[0];
    state_ = atoms[1];
    fullscreen_ = atoms[2];
    type_ = atoms[3];
    dock_ = atoms[4];
    compositor_ = atoms[5];
    wm_state_ = atoms[6];
    const xcb_atom_t supported = atoms[7];
    restack_ = atoms[8];
    const auto supported_request = ask_property(c_, root_, supported, XCB_ATOM_ATOM);
    if (const Reply<xcb_query_extension_reply_t> fixes(xcb_query_extension_reply(c_, fixes_cookie, nullptr));
        fixes && fixes->present)
        fixes_event_ = fixes->first_event;
    const auto owner_cookie = xcb_get_selection_owner(c_, compositor_);
    if (const auto names = read_values(c_, supported_request);
        !names || std::find(names->begin(), names->end(), restack_) == names->end())
        restack_ = XCB_ATOM_NONE;
    if (stacking_ != XCB_ATOM_NONE)
        list_present_ = property_values(c_, root_, stacking_, XCB_ATOM_WINDOW, 0).has_value();
    if (const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c_, owner_cookie, nullptr));
        owner)
        composited_ = owner->owner != XCB_WINDOW_NONE;
    // The root's property changes, for its stacking list. Its children's
    // structure is not asked for: on Qt's connection every change of a
    // child's place or size would have Qt read all its screens anew.
    add_events(c_, root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    // Without compositing, the server tells us itself when a window comes
    // over ours, whatever window it is, and our own raise only ever uncovers it.
    add_events(c_, window_, XCB_EVENT_MASK_VISIBILITY_CHANGE);
}

bool StackingWatch::restacked(const xcb_generic_event_t* event) {
    if (!c_ || !event || root_ == XCB_WINDOW_NONE) return false;
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_VISIBILITY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
        if (e->window != window_) return false;
        visibility_known_ = true;
        obscured_ = e->state != XCB_VISIBILITY_UNOBSCURED;
        return obscured_;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window != root_ || e->atom != stacking_ || stacking_ == XCB_ATOM_NONE) return false;
        list_present_ = e->state == XCB_PROPERTY_NEW_VALUE;
        // Composited, windows are drawn apart and ours is never reported as
        // obscured: the list is all there is to go by. Without, only while
        // something is over ours can a change of the list put another one
        // there unseen (from partly to partly covered).
        return list_present_ && (composited_ || obscured_);
    }
    if (fixes_event_ != 0 && type == fixes_event_) {
        const auto* e = reinterpret_cast<const SelectionNotify*>(event);
        if (e->selection == compositor_) composited_ = e->owner != XCB_WINDOW_NONE;
    }
    return false;
}

namespace {

bool overlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2) {
    return l1 < r2 && l2 < r1 && t1 < b2 && t2 < b1;
}

}  // namespace

bool StackingWatch::own_rect(Rect& out) {
    const auto attributes_cookie = xcb_get_window_attributes(c_, window_);
    const auto geometry_cookie = xcb_get_geometry(c_, window_);
    const auto origin_cookie = xcb_translate_coordinates(c_, window_, root_, 0, 0);
    ++round_trips_;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, attributes_cookie, nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, geometry_cookie, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c_, origin_cookie, nullptr));
    if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    out = {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
    return true;
}

// Those of `windows` that count as covering where they overlap `own` (root
// coordinates, borders included): viewable, not input-only, not full-screen,
// and not override-redirect unless they say they are a dock. With `plain`,
// override-redirect ones are kept too, each flagged there as counting or
// not. The requests for all of them go out before the first reply is read.
std::vector<xcb_window_t> StackingWatch::overlapping(const std::vector<xcb_window_t>& windows, const Rect& own,
                                                     std::vector<bool>* plain) {
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        PropertyRequest state, type;
    };
    std::vector<xcb_window_t> found;
    if (windows.empty()) return found;
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t w : windows)
        cookies.push_back({xcb_get_window_attributes(c_, w), xcb_get_geometry(c_, w),
                           xcb_translate_coordinates(c_, w, root_, 0, 0),
                           ask_property(c_, w, state_, XCB_ATOM_ATOM, 64),
                           ask_property(c_, w, type_, XCB_ATOM_ATOM, 64)});
    ++round_trips_;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Cookies& k = cookies[i];
        // Every reply is taken, so none is left pending.
        const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c_, k.attributes, nullptr));
        const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, k.geometry, nullptr));
        const Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(c_, k.origin, nullptr));
        const auto s = read_values(c_, k.state);
        const auto t = read_values(c_, k.type);
        if (!a || !g || !o) continue;
        if (a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
        const bool counts = !a->override_redirect || holds(t, dock_);
        if ((!counts && !plain) || holds(s, fullscreen_)) continue;
        const int b = g->border_width;
        if (overlap(o->dst_x - b, o->dst_y - b, o->dst_x + g->width + b, o->dst_y + g->height + b, own.left, own.top,
                    own.right, own.bottom)) {
            found.push_back(windows[i]);
            if (plain) plain->push_back(counts);
        }
    }
    return found;
}

bool StackingWatch::covered_by_clients(const Rect& own, const std::vector<xcb_window_t>& list) {
    // Bottom to top: those after ours stand above it.
    const auto mine = std::find(list.begin(), list.end(), window_);
    return !overlapping(std::vector<xcb_window_t>(mine + 1, list.end()), own).empty();
}

namespace {

// A frame holds its window a level or two down; a panel's own children lie further.
constexpr int kLevels = 3;
// The most windows on one level below the candidates, in all of them.
constexpr std::size_t kMostWindows = 512;

bool listed(const std::vector<xcb_window_t>& list, xcb_window_t w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

// Asked of each window of a level: what it holds, and whether the window
// manager manages it (WM_STATE).
struct Asked {
    xcb_query_tree_cookie_t tree;
    PropertyRequest state;
};

std::vector<Asked> ask_about(xcb_connection_t* c, xcb_atom_t wm_state, const std::vector<xcb_window_t>& windows) {
    std::vector<Asked> asked;
    for (const xcb_window_t w : windows)
        asked.push_back({xcb_query_tree(c, w), ask_property(c, w, wm_state, wm_state, 2)});
    return asked;
}

// One window's answers, both replies taken.
struct Answer {
    Reply<xcb_query_tree_reply_t> tree;
    bool managed;
};

Answer take(xcb_connection_t* c, const Asked& a) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, a.tree, nullptr));
    const bool managed = read_values(c, a.state).has_value();
    return {std::move(tree), managed};
}

// Replies no longer needed are taken all the same, so none is left pending.
void discard(xcb_connection_t* c, std::vector<Asked>::const_iterator from, std::vector<Asked>::const_iterator to) {
    for (; from != to; ++from) take(c, *from);
}

// What a candidate's windows on one level hold.
enum class Holds {
    listed,    // a window of the list: the list has judged it already
    unlisted,  // a managed window the list leaves out
    unmanaged  // no managed window
};

// Reads the answers about one candidate's windows on a level, the first
// managed window settling it. Until then the unmanaged ones' children go to
// `below` (none when it is null), while fewer than kMostWindows were taken
// on the level (`taken`, counted over all the candidates).
Holds read_level(xcb_connection_t* c, const std::vector<xcb_window_t>& list, const std::vector<xcb_window_t>& level,
                 const std::vector<Asked>& asked, std::vector<xcb_window_t>* below, std::size_t& taken) {
    for (std::size_t j = 0; j < asked.size(); ++j) {
        const Answer answer = take(c, asked[j]);
        if (answer.managed) {
            discard(c, asked.begin() + static_cast<std::ptrdiff_t>(j) + 1, asked.end());
            return listed(list, level[j]) ? Holds::listed : Holds::unlisted;
        }
        if (!answer.tree || !below) continue;
        const xcb_window_t* kids = xcb_query_tree_children(answer.tree.get());
        const int n = xcb_query_tree_children_length(answer.tree.get());
        for (int m = 0; m < n && taken < kMostWindows; ++m, ++taken) below->push_back(kids[m]);
    }
    return Holds::unmanaged;
}

}  // namespace

// A root's child over ours that the list does not name, looked into a level
// at a time for a window the window manager manages.
struct StackingWatch::Candidate {
    bool counts;                      // would count by itself (overlapping()'s flag)
    std::vector<xcb_window_t> level;  // its windows on the level looked at
};

// The root's children above ours that overlap it and the list does not name.
std::vector<StackingWatch::Candidate> StackingWatch::unlisted_over(const Rect& own,
                                                                   const std::vector<xcb_window_t>& list) {
    std::vector<bool> counts;
    const std::vector<xcb_window_t> over = overlapping(above_top_level(), own, &counts);
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < over.size(); ++i)
        if (!listed(list, over[i])) candidates.push_back({counts[i], {over[i]}});
    return candidates;
}

// Looks one level down every candidate, the whole level asked for at once.
// True when one covers ours: it holds a managed window the list leaves out,
// or nothing managed as far down as it is looked into, and counts by itself.
// Else `candidates` become those still open, one level further down: none
// after the deepest.
bool StackingWatch::covered_a_level_down(std::vector<Candidate>& candidates, const std::vector<xcb_window_t>& list,
                                         bool deepest) {
    std::vector<std::vector<Asked>> asked;
    for (const Candidate& k : candidates) asked.push_back(ask_about(c_, wm_state_, k.level));
    ++round_trips_;
    // Once one covers, the others' replies are only taken.
    const auto covered_by = [&](std::size_t i) {
        for (std::size_t rest = i + 1; rest < asked.size(); ++rest)
            discard(c_, asked[rest].begin(), asked[rest].end());
        return true;
    };
    std::vector<Candidate> next;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Candidate down{candidates[i].counts, {}};
        const Holds holds =
            read_level(c_, list, candidates[i].level, asked[i], deepest ? nullptr : &down.level, taken);
        if (holds == Holds::listed) continue;
        if (holds == Holds::unlisted) return covered_by(i);
        if (down.level.empty()) {
            // Nothing managed inside: it counts by itself.
            if (down.counts) return covered_by(i);
            continue;
        }
        next.push_back(std::move(down));
    }
    candidates = std::move(next);
    return false;
}

// The root's children above ours that overlap it and hold no window of the
// list, which the list has judged already: one that holds a window the
// window manager manages (WM_STATE) and lists not, such as its own taskbar
// in a frame of its own, even override-redirect; or one that holds no
// managed window at all and counts by itself (a dock).
bool StackingWatch::covered_by_unlisted(const Rect& own, const std::vector<xcb_window_t>& list) {
    std::vector<Candidate> candidates = unlisted_over(own, list);
    for (int depth = 0; depth <= kLevels && !candidates.empty(); ++depth)
        if (covered_a_level_down(candidates, list, depth == kLevels)) return true;
    // The deepest level leaves none open.
    return false;
}

// The root's child that holds the window: the window itself, or the frame
// a window manager put it in.
xcb_window_t StackingWatch::top_level() {
    xcb_window_t w = window_;
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        ++round_trips_;
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == root_) return w;
        w = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// The root's children above the one that holds ours, bottom to top.
std::vector<xcb_window_t> StackingWatch::above_top_level() {
    const xcb_window_t mine = top_level();
    if (mine == XCB_WINDOW_NONE) return {};
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    ++round_trips_;
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    const auto* at = std::find(children, children + n, mine);
    if (at == children + n) return {};
    return std::vector<xcb_window_t>(at + 1, children + n);
}

bool StackingWatch::covered_by_root_children(const Rect& own) {
    return !overlapping(above_top_level(), own).empty();
}

bool StackingWatch::covered() {
    if (!c_ || root_ == XCB_WINDOW_NONE || xcb_connection_has_error(c_)) return false;
    // Uncovered again by the time we look, as when a window manager's frame
    // clipped ours for a moment while it resized them both.
    if (visibility_known_ && !obscured_ && !composited_) return false;
    Rect own;
    if (!own_rect(own)) return false;
    // Under a window the window manager does not list, its restack cannot
    // help: it orders only what it lists.
    by_listed_ = false;
    if (!list_present_) return covered_by_root_children(own);
    const auto list = property_values(c_, root_, stacking_, XCB_ATOM_WINDOW, 16384);
    ++round_trips_;
    // A window the window manager leaves alone is not in its list.
    if (!list || std::find(list->begin(), list->end(), window_) == list->end()) return covered_by_root_children(own);
    by_listed_ = true;
    if (covered_by_clients(own, *list)) return true;
    by_listed_ = !covered_by_unlisted(own, *list);
    return !by_listed_;
}

void StackingWatch::raise() {
    if (!c_ || xcb_connection_has_error(c_)) return;
    if (restack_ != XCB_ATOM_NONE && root_ != XCB_WINDOW_NONE && by_listed_) {
        // Asked as a pager asks: a window manager that takes an
        // application's own raise for a focus steal refuses it and marks the
        // window as demanding attention instead. Over a window it does not
        // list (its own taskbar) only the plain restack below helps.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window_;
        e.type = restack_;
        e.data.data32[0] = 2;  // source: a pager
        e.data.data32[1] = XCB_WINDOW_NONE;
        e.data.data32[2] = XCB_STACK_MODE_ABOVE;
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
        return;
    }
    const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    xcb_flush(c_);
}

}  // namespace lumivale::x11
