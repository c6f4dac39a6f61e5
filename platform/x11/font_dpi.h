// The font DPI the desktop publishes (XSETTINGS' Xft/DPI, else the root's
// Xft.dpi resource), read on demand and watched through property changes.
#pragma once

#include <xcb/xcb.h>

#include <optional>

namespace lumivale::x11 {

class FontDpiWatch {
public:
    // Adds property changes on the root (the resource database, and the
    // settings manager's announcement) and on the settings manager's window.
    FontDpiWatch(xcb_connection_t* c, xcb_window_t root, int screen_number);

    // The DPI as published now; nullopt where neither place gives one.
    std::optional<double> read();

    // True for an event after which the DPI may differ; follows a settings
    // manager that comes or goes.
    bool changed(const xcb_generic_event_t* event);

private:
    void find_manager();

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t resource_manager_ = XCB_ATOM_NONE, selection_ = XCB_ATOM_NONE, settings_ = XCB_ATOM_NONE,
               manager_ = XCB_ATOM_NONE;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
};

}  // namespace lumivale::x11
