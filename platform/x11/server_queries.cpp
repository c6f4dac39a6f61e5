/*
 * Asks the server one question per call and waits for its answer, so each costs a round trip.
 */
#include "platform/x11/server_queries.h"

#include <cstdint>

#include "platform/x11/properties.h"

namespace lumivale::x11 {

bool has_extension(xcb_connection_t* c, std::string_view name) {
    // The length goes along because a string_view need not end in a null.
    const Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply && reply->present;
}

bool pointer_over_window(xcb_connection_t* c) {
    const xcb_screen_t* screen = first_screen(c);
    if (!screen) return true;
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
    // The child is None over the bare root.
    return !reply || reply->child != XCB_NONE;
}

}  // namespace lumivale::x11
