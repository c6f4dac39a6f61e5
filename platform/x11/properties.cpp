/*
 * Turns xcb's request and reply pairs into plain values. Sending does not wait and taking a reply
 * does, which is why ask_property and read_values are separate: callers can send more in between.
 * Reply owns what xcb allocated and frees it on every return path. The reply calls pass no error
 * pointer, so a failed request shows up as a null reply.
 */
#include "platform/x11/properties.h"

namespace lumivale::x11 {

xcb_screen_t* first_screen(xcb_connection_t* c) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data : nullptr;
}

bool add_events(xcb_connection_t* c, xcb_window_t window, std::uint32_t events) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes) return false;
    // Setting a mask replaces this client's old one, so the held bits are sent again: 0x1 held and
    // 0x4 asked gives 0x5.
    const std::uint32_t mask = attributes->your_event_mask | events;
    if (mask != attributes->your_event_mask) {
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        // No reply is waited for here, so without the flush the request could stay in xcb's
        // buffer.
        xcb_flush(c);
    }
    return true;
}

xcb_atom_t intern(xcb_connection_t* c, const std::string& name) { return intern_all(c, {name}).front(); }

std::vector<xcb_atom_t> intern_all(xcb_connection_t* c, const std::vector<std::string>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const std::string& name : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(cookies.size());
    for (const auto& cookie : cookies) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
        // A failed name still takes its place, since callers pick atoms by index.
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
    return atoms;
}

PropertyRequest ask_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                             std::uint32_t max_values) {
    return {xcb_get_property(c, 0, window, property, type, 0, max_values), type};
}

std::optional<std::vector<std::uint32_t>> read_values(xcb_connection_t* c, const PropertyRequest& request) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, request.cookie, nullptr));
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE) return std::nullopt;
    // On a type mismatch the server sends the real type but no data, which would otherwise pass
    // for an empty list.
    if (request.type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != request.type) return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 give three values, 0 an empty vector rather than nullopt.
    return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(reply.get()) / 4);
}

std::string window_manager_name(xcb_connection_t* c, xcb_window_t root) {
    const std::vector<xcb_atom_t> atoms = intern_all(c, {"_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING"});
    const auto check = property_values(c, root, atoms[0], XCB_ATOM_WINDOW, 1);
    if (!check || check->empty()) return {};
    // The 64 counts four-byte units, so at most 256 bytes of the name are read.
    const Reply<xcb_get_property_reply_t> name(
        xcb_get_property_reply(c, xcb_get_property(c, 0, check->front(), atoms[1], atoms[2], 0, 64), nullptr));
    if (!name || name->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(name.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(name.get()))};
}

}  // namespace lumivale::x11
