#include "platform/x11/work_areas.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/x11/properties.h"

namespace lumivale::x11 {

namespace {

ScreenRect xywh(const std::uint32_t* v) {
    const auto i = [](std::uint32_t n) { return static_cast<std::int32_t>(n); };
    return {i(v[0]), i(v[1]), static_cast<std::int32_t>(std::int64_t{i(v[0])} + v[2]),
            static_cast<std::int32_t>(std::int64_t{i(v[1])} + v[3])};
}

}  // namespace

std::optional<X11Desktop> read_desktop(xcb_connection_t* c, const ScreenRect& primary) {
    const xcb_screen_t* screen = first_screen(c);
    if (!screen) return std::nullopt;
    const xcb_window_t root = screen->root;
    const std::vector<xcb_atom_t> atoms =
        intern_all(c, {"_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST", "_NET_WORKAREA", "_NET_WM_STRUT_PARTIAL",
                       "_NET_WM_STRUT"});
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
    if (const auto clients = read_values(c, clients_request)) {
        // All the questions first, then the answers: one round trip in all.
        std::vector<std::pair<PropertyRequest, PropertyRequest>> requests;
        for (const std::uint32_t window : *clients)
            requests.emplace_back(ask_property(c, window, strut_partial), ask_property(c, window, strut));
        std::vector<DockStrut>& struts = d.struts.emplace();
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
    }
    // Any client may set the current desktop: a number past the list names
    // no area, and the index is counted where it cannot wrap.
    if (const auto workarea = read_values(c, workarea_request); workarea && workarea->size() / 4 > desktop)
        d.work_area = xywh(workarea->data() + std::size_t{4} * desktop);
    return d;
}

WorkAreaWatch::WorkAreaWatch(xcb_connection_t* c, xcb_window_t root) : root_(root) {
    std::vector<std::string> names{"_NET_WORKAREA", "_NET_CLIENT_LIST", "_NET_CURRENT_DESKTOP"};
    for (int n = 0; n < 32; ++n) names.push_back("_GTK_WORKAREAS_D" + std::to_string(n));
    atoms_ = intern_all(c, names);
    // Qt listens to the root's properties already.
    add_events(c, root, XCB_EVENT_MASK_PROPERTY_CHANGE);
}

bool WorkAreaWatch::changed(const xcb_generic_event_t* event) const {
    if (!event || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window != root_) return false;
    for (const xcb_atom_t atom : atoms_)
        if (atom != XCB_ATOM_NONE && atom == notify->atom) return true;
    return false;
}

}  // namespace lumivale::x11
