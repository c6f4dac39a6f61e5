#include "platform/x11/work_areas.h"

#include <cstdint>
#include <string>
#include <unistd.h>
#include <utility>

#include "platform/x11/properties.h"

namespace lumivale::x11 {

namespace {

ScreenRect xywh(const std::uint32_t* v) {
    // Positions arrive as unsigned values but may be negative, and the sums are made in 64 bits so
    // that they cannot overflow: x 0xFFFFFFF6 is -10, and with width 1930 the right edge is 1920.
    const auto i = [](std::uint32_t n) { return static_cast<std::int32_t>(n); };
    return {i(v[0]), i(v[1]), static_cast<std::int32_t>(std::int64_t{i(v[0])} + v[2]),
            static_cast<std::int32_t>(std::int64_t{i(v[1])} + v[3])};
}

// The room each client keeps for itself along the screen's edges, from
// the partial strut where it gives one, else the full-length one.
std::vector<DockStrut> read_struts(xcb_connection_t* c, const std::vector<std::uint32_t>& clients,
                                   xcb_atom_t strut_partial, xcb_atom_t strut) {
    // All the questions first, then the answers: one round trip in all.
    std::vector<std::pair<PropertyRequest, PropertyRequest>> requests;
    for (const std::uint32_t window : clients)
        requests.emplace_back(ask_property(c, window, strut_partial), ask_property(c, window, strut));
    std::vector<DockStrut> struts;
    for (const auto& [partial_request, full_request] : requests) {
        const auto partial = read_values(c, partial_request);
        const auto full = read_values(c, full_request);
        if (partial && partial->size() >= 12) {
            const auto& v = *partial;
            struts.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]});
        } else if (full && full->size() >= 4) {
            struts.push_back(full_length_strut((*full)[0], (*full)[1], (*full)[2], (*full)[3]));
        }
    }
    return struts;
}

}  // namespace

std::optional<X11Desktop> read_desktop(xcb_connection_t* c, const ScreenRect& primary) {
    const xcb_screen_t* screen = first_screen(c);
    if (!screen) return std::nullopt;
    const xcb_window_t root = screen->root;
    const std::vector<xcb_atom_t> atoms = intern_all(
        c, {"_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST", "_NET_WORKAREA", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"});
    const xcb_atom_t current_desktop = atoms[0], client_list = atoms[1], net_workarea = atoms[2],
                     strut_partial = atoms[3], strut = atoms[4];

    X11Desktop d;
    d.root = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    d.primary = primary;
    const auto desktop_values = property_values(c, root, current_desktop);
    const std::uint32_t desktop = desktop_values && !desktop_values->empty() ? desktop_values->front() : 0;

    const xcb_atom_t gtk_areas = intern(c, "_GTK_WORKAREAS_D" + std::to_string(desktop));
    const auto areas_request = ask_property(c, root, gtk_areas);
    const auto clients_request = ask_property(c, root, client_list);
    const auto workarea_request = ask_property(c, root, net_workarea);

    if (const auto areas = read_values(c, areas_request)) {
        std::vector<ScreenRect>& out = d.monitor_work_areas.emplace();
        for (std::size_t i = 0; i + 4 <= areas->size(); i += 4) out.push_back(xywh(areas->data() + i));
    }
    if (const auto clients = read_values(c, clients_request))
        d.struts = read_struts(c, *clients, strut_partial, strut);
    // Any client may set the current desktop: a number past the list names
    // no area, and the index is counted where it cannot wrap.
    if (const auto workarea = read_values(c, workarea_request); workarea && workarea->size() / 4 > desktop)
        d.work_area = xywh(workarea->data() + std::size_t{4} * desktop);
    return d;
}

namespace {

bool says_dock(const std::optional<std::vector<std::uint32_t>>& types, xcb_atom_t dock) {
    if (!types || dock == XCB_ATOM_NONE) return false;
    for (const std::uint32_t t : *types)
        if (t == dock) return true;
    return false;
}

// The outer rectangle, border included, of a window whose inside starts at x, y.
ScreenRect rect_of(std::int32_t x, std::int32_t y, const xcb_get_geometry_reply_t& g) {
    const std::int32_t b = g.border_width;
    return {x - b, y - b, x + g.width + b, y + g.height + b};
}

// Far more than a desktop holds; a server that lists more is not asked
// about the rest.
constexpr std::size_t kMostWindows = 4096;

struct Atoms {
    xcb_atom_t type, dock, client_list, wm_pid;
};

// What is asked of each window: whether it is shown, where, its type and
// its program.
struct Asked {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    PropertyRequest type, pid;
    xcb_translate_coordinates_cookie_t origin;
    bool child;  // a child of the root, not a managed window
};

// The questions about the root's children and the window manager's
// clients, all sent before the first answer is read: one round trip in all.
std::vector<Asked> ask_about_windows(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms) {
    const auto clients_request = ask_property(c, root, atoms.client_list, XCB_ATOM_WINDOW, kMostWindows);
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    const auto clients = read_values(c, clients_request);
    std::vector<Asked> asked;
    const auto ask = [&](xcb_window_t w, bool child) {
        asked.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                         ask_property(c, w, atoms.type, XCB_ATOM_ATOM, 64),
                         ask_property(c, w, atoms.wm_pid, XCB_ATOM_CARDINAL, 1),
                         xcb_translate_coordinates(c, w, root, 0, 0), child});
    };
    if (tree) {
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < n && asked.size() < kMostWindows; ++i) ask(kids[i], true);
    }
    if (clients)
        for (std::size_t i = 0; i < clients->size() && asked.size() < 2 * kMostWindows; ++i)
            ask((*clients)[i], false);
    return asked;
}

// The window asked about, where it counts: shown, not ours, and a child of
// the root or a managed dock. Every reply is taken, so none is left pending.
std::optional<DeskWindow> desk_window(xcb_connection_t* c, const Asked& k, const Atoms& atoms,
                                      std::uint32_t own_pid) {
    const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
    const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, k.geometry, nullptr));
    const auto types = read_values(c, k.type);
    const auto pid = read_values(c, k.pid);
    const Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(c, k.origin, nullptr));
    if (!a || !g || !o || a->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    // The word window says it is a dock, and is no panel.
    if (pid && !pid->empty() && pid->front() == own_pid) return std::nullopt;
    const bool is_dock = says_dock(types, atoms.dock);
    if (k.child) {
        // An input-only window shows nothing, unless it is the one a
        // dock is drawn for. Override-redirect windows count: a window
        // manager may frame its own taskbar so (menus and tooltips never
        // lie mostly inside a panel's strip along it).
        if (!is_dock && a->_class == XCB_WINDOW_CLASS_INPUT_ONLY) return std::nullopt;
        return DeskWindow{rect_of(o->dst_x, o->dst_y, *g), is_dock};
    }
    // A managed dock's place on the root, inside whatever frame it has.
    if (is_dock) return DeskWindow{rect_of(o->dst_x, o->dst_y, *g), true};
    return std::nullopt;
}

}  // namespace

std::vector<DeskWindow> read_windows(xcb_connection_t* c) {
    std::vector<DeskWindow> out;
    const xcb_screen_t* screen = first_screen(c);
    if (!screen) return out;
    const std::vector<xcb_atom_t> names =
        intern_all(c, {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_CLIENT_LIST", "_NET_WM_PID"});
    const Atoms atoms{names[0], names[1], names[2], names[3]};
    const auto own_pid = static_cast<std::uint32_t>(getpid());
    for (const Asked& k : ask_about_windows(c, screen->root, atoms))
        if (auto window = desk_window(c, k, atoms, own_pid)) out.push_back(*window);
    return out;
}

WorkAreaWatch::WorkAreaWatch(xcb_connection_t* c, xcb_window_t root) : root_(root) {
    std::vector<std::string> names{"_NET_WORKAREA", "_NET_CLIENT_LIST", "_NET_CURRENT_DESKTOP"};
    // Covers desktops 0 to 31. Interning creates the atoms ahead of time, so a property that is
    // first set later is recognised too.
    for (int n = 0; n < 32; ++n) names.push_back("_GTK_WORKAREAS_D" + std::to_string(n));
    atoms_ = intern_all(c, names);
    // Qt listens to the root's properties already.
    add_events(c, root, XCB_EVENT_MASK_PROPERTY_CHANGE);
}

bool WorkAreaWatch::changed(const xcb_generic_event_t* event) const {
    if (!event || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window != root_) return false;
    // Atoms that could not be interned are XCB_ATOM_NONE and must not match.
    for (const xcb_atom_t atom : atoms_)
        if (atom != XCB_ATOM_NONE && atom == notify->atom) return true;
    return false;
}

}  // namespace lumivale::x11
