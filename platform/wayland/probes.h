// What the compositor is asked through surfaces that are never drawn: the
// output's size, the room its panels leave free, and where that room starts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client.h"
#include "platform/desktop_query.h"
#include "platform/geometry.h"

namespace lumivale::wayland {

class Connection;

// A surface anchored to all four edges, never drawn: its configure says how
// much of the output the panels leave it (exclusive zone 0) or the whole
// output (-1).
struct Probe {
    Probe(Connection& c, std::int32_t zone);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    bool answered = false;
    bool closed = false;  // its output went away
    Size size;
    std::function<void()> changed;  // a later configure with another size
};

// The output the compositor puts a new surface on, at the origin, and the
// room its panels leave free, asked afresh and sent; nullopt when the
// compositor does not answer or the connection is lost.
std::optional<ScreenAreas> probe_areas(Connection& c);

}  // namespace lumivale::wayland
