// Atoms, window properties and event masks, in plain xcb. Every request can go out
// before the first reply is read, so that a batch costs one round trip.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumivale::x11 {

// Adds `events` to this connection's event mask on `window`, never replacing
// what Qt or others asked for there; false when the window's attributes
// cannot be read.
bool add_events(xcb_connection_t* c, xcb_window_t window, std::uint32_t events);

// An xcb reply, freed the way xcb allocates it.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The first screen of the connection, on which Qt's screens all lie; null
// when the server names none.
xcb_screen_t* first_screen(xcb_connection_t* c);

// The atom of `name`, made when it is new; XCB_ATOM_NONE when the server
// does not answer.
xcb_atom_t intern(xcb_connection_t* c, const std::string& name);
// The atoms of all `names`, in their order, in one round trip.
std::vector<xcb_atom_t> intern_all(xcb_connection_t* c, const std::vector<std::string>& names);

// A property asked for and not read yet.
struct PropertyRequest {
    xcb_get_property_cookie_t cookie;
    xcb_atom_t type;
};

// Asks for up to `max_values` 32-bit values of `window`'s `property`, of
// `type` or of any type.
PropertyRequest ask_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY, std::uint32_t max_values = 4096);

// The 32-bit values (numbers, atoms or window ids) of a property asked for;
// nullopt when the window does not hold it, or holds it with another type or
// in another format.
std::optional<std::vector<std::uint32_t>> read_values(xcb_connection_t* c, const PropertyRequest& request);

// Both at once, for a single property.
inline std::optional<std::vector<std::uint32_t>> property_values(
    xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY,
    std::uint32_t max_values = 4096) {
    return read_values(c, ask_property(c, window, property, type, max_values));
}

// Whether atoms read from a property hold `atom`; never for XCB_ATOM_NONE,
// the atom of a name the server did not make.
inline bool holds(const std::optional<std::vector<std::uint32_t>>& atoms, xcb_atom_t atom) {
    return atoms && atom != XCB_ATOM_NONE && std::find(atoms->begin(), atoms->end(), atom) != atoms->end();
}

// The name the window manager gives its check window
// (_NET_SUPPORTING_WM_CHECK's _NET_WM_NAME); empty when there is none.
std::string window_manager_name(xcb_connection_t* c, xcb_window_t root);

}  // namespace lumivale::x11
