/*
 * Merges atoms into a window's list properties: add_atoms reads the held list, joins the new atoms
 * to it and writes the whole back. The two public calls differ only in the property, the names and
 * which side leads.
 */
#include "platform/x11/window_hints.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/x11/properties.h"

namespace lumivale::x11 {

namespace {

// Adds atoms to one of the window's atom-list properties, keeping those it
// holds: after them, or ahead of them with `first`.
void add_atoms(xcb_connection_t* c, xcb_window_t window, const std::string& property,
               const std::vector<std::string>& names, bool first) {
    const xcb_atom_t list = intern(c, property);
    if (list == XCB_ATOM_NONE) return;
    std::vector<xcb_atom_t> added;
    for (const xcb_atom_t atom : intern_all(c, names))
        if (atom != XCB_ATOM_NONE) added.push_back(atom);
    if (added.empty()) return;
    // A property that is missing or of another type counts as empty, so the new atoms then make up
    // the whole list.
    const std::vector<xcb_atom_t> held =
        property_values(c, window, list, XCB_ATOM_ATOM, 1024).value_or(std::vector<xcb_atom_t>{});
    const auto absent_from = [](const std::vector<xcb_atom_t>& v) {
        return [&v](xcb_atom_t a) { return std::find(v.begin(), v.end(), a) == v.end(); };
    };
    std::vector<xcb_atom_t> atoms = first ? added : held;
    const std::vector<xcb_atom_t>& rest = first ? held : added;
    // Held A, B and added B, C give B, C, A with `first`, else A, B, C. The test looks at `atoms`
    // as it grows, so repeats within `rest` are dropped too.
    std::copy_if(rest.begin(), rest.end(), std::back_inserter(atoms), absent_from(atoms));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, list, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
}

}  // namespace

void skip_task_lists(xcb_connection_t* c, xcb_window_t window) {
    add_atoms(c, window, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, false);
}

void prefer_dock_type(xcb_connection_t* c, xcb_window_t window) {
    // The order matters: window managers take the first type they know.
    add_atoms(c, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"}, true);
}

}  // namespace lumivale::x11
