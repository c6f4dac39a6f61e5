/*
 * Reads the desktop's font DPI from two X properties, one on a settings manager's window and one
 * on the root, and tells which events may have changed it. The constructor asks for those events
 * and looks up the manager; read() fetches both properties anew and keeps no value. The
 * connection's events must reach changed(), which keeps owner_, the window read() asks, up to
 * date.
 */
#include "platform/x11/font_dpi.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/x11/properties.h"
#include "window/display_dpi.h"

namespace lumivale::x11 {

namespace {

// Both properties are small; a megabyte is far beyond either.
constexpr std::uint32_t MAX_WORDS = 1 << 18;

std::optional<std::vector<std::uint8_t>> bytes_of(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    if (window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE) return std::nullopt;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, MAX_WORDS), nullptr));
    // A missing property comes back with format 0 and fails this test like one of wider items. A
    // present but empty one gives an empty vector, not nullopt.
    if (!reply || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint8_t>(data, data + xcb_get_property_value_length(reply.get()));
}

}  // namespace

FontDpiWatch::FontDpiWatch(xcb_connection_t* c, xcb_window_t root, int screen_number) : c_(c), root_(root) {
    // The indexes below rely on the order of these names. For screen 0 the second is
    // _XSETTINGS_S0.
    const std::vector<xcb_atom_t> atoms = intern_all(
        c, {"RESOURCE_MANAGER", "_XSETTINGS_S" + std::to_string(screen_number), "_XSETTINGS_SETTINGS", "MANAGER"});
    resource_manager_ = atoms[0];
    selection_ = atoms[1];
    settings_ = atoms[2];
    manager_ = atoms[3];
    // A new settings manager announces itself with a client message to the
    // root's structure listeners.
    add_events(c, root, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    find_manager();
}

void FontDpiWatch::find_manager() {
    // Cleared first, so that each early return leaves read() with the root's resource alone to go
    // by.
    owner_ = XCB_WINDOW_NONE;
    if (selection_ == XCB_ATOM_NONE) return;
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    if (!reply || reply->owner == XCB_WINDOW_NONE) return;
    // Its settings change on its own window, and it may go away.
    if (add_events(c_, reply->owner, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY))
        owner_ = reply->owner;
}

std::optional<double> FontDpiWatch::read() {
    std::optional<double> from_settings;
    if (const auto settings = bytes_of(c_, owner_, settings_)) from_settings = xsettings_dpi(*settings);
    std::optional<double> from_resources;
    if (const auto text = bytes_of(c_, root_, resource_manager_))
        from_resources = resource_dpi(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    return desktop_dpi(from_settings, from_resources);
}

bool FontDpiWatch::changed(const xcb_generic_event_t* event) {
    if (!event) return false;
    // The high bit marks events sent with SendEvent, as the manager's announcement is: 161 & 0x7f
    // gives 33, XCB_CLIENT_MESSAGE.
    switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            return (e->window == root_ && e->atom == resource_manager_) ||
                   (owner_ != XCB_WINDOW_NONE && e->window == owner_ && e->atom == settings_);
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (e->window != root_ || e->type != manager_ || e->format != 32 || e->data.data32[1] != selection_)
                return false;
            find_manager();
            return true;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (owner_ == XCB_WINDOW_NONE || e->window != owner_) return false;
            // Another manager may hold the selection by now. If none does, the DPI may differ all
            // the same, so the answer is true either way.
            find_manager();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace lumivale::x11
