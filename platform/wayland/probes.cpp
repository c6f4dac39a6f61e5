// The probes: a layer surface for the free room, one for the whole output,
// and a popup of the first that finds where the free room starts.
#include "platform/wayland/probes.h"

#include <algorithm>
#include <utility>

#include "xdg-shell-client.h"
#include "platform/wayland/connection.h"
#include "window/layer_geometry.h"

namespace lumivale::wayland {

namespace {

// Far beyond any output: the compositor slides the popup back onto it.
constexpr std::int32_t FAR_AWAY = -(1 << 20);

// A surface for a probe: nothing reaches it, no pointer, no keyboard.
wl_surface* input_free_surface(wl_compositor* compositor) {
    wl_surface* surface = wl_compositor_create_surface(compositor);
    wl_region* none = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    return surface;
}

void probe_configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t w,
                     std::uint32_t h) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    auto* p = static_cast<Probe*>(data);
    // Sizes past the int range are no output's.
    const Size size{static_cast<int>(std::min<std::uint32_t>(w, 1u << 30)),
                    static_cast<int>(std::min<std::uint32_t>(h, 1u << 30))};
    if (p->answered && size != p->size && p->changed) p->changed();
    p->size = size;
    p->answered = true;
}

void probe_closed(void* data, zwlr_layer_surface_v1*) {
    auto* p = static_cast<Probe*>(data);
    p->answered = p->closed = true;
}

const zwlr_layer_surface_v1_listener probe_listener = {
    .configure = probe_configure,
    .closed = probe_closed,
};

// A popup of the free room's probe, asked to stand far above and left of
// it and allowed to slide: the compositor keeps popups on the output, so
// where it puts this one tells where the free room starts.
struct OriginProbe {
    OriginProbe(Connection& c, xdg_wm_base* wm_base, Probe& parent);
    ~OriginProbe() {
        xdg_popup_destroy(popup);
        xdg_surface_destroy(xdg);
        wl_surface_destroy(surface);
    }
    OriginProbe(const OriginProbe&) = delete;
    OriginProbe& operator=(const OriginProbe&) = delete;

    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_popup* popup = nullptr;
    bool answered = false;
    std::optional<std::pair<int, int>> at;
};

void origin_surface_configure(void*, xdg_surface* s, std::uint32_t serial) { xdg_surface_ack_configure(s, serial); }

const xdg_surface_listener origin_surface_listener = {
    .configure = origin_surface_configure,
};

void origin_popup_configure(void* data, xdg_popup*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
    auto* p = static_cast<OriginProbe*>(data);
    p->at = {x, y};
    p->answered = true;
}

void origin_popup_done(void* data, xdg_popup*) { static_cast<OriginProbe*>(data)->answered = true; }

// xdg_wm_base is bound at version 1: no event of a later one comes.
const xdg_popup_listener origin_popup_listener = {
    .configure = origin_popup_configure,
    .popup_done = origin_popup_done,
};

OriginProbe::OriginProbe(Connection& c, xdg_wm_base* wm_base, Probe& parent) {
    xdg_positioner* positioner = xdg_wm_base_create_positioner(wm_base);
    xdg_positioner_set_size(positioner, 1, 1);
    xdg_positioner_set_anchor_rect(positioner, 0, 0, 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_TOP_LEFT);
    xdg_positioner_set_offset(positioner, FAR_AWAY, FAR_AWAY);
    xdg_positioner_set_constraint_adjustment(positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    surface = input_free_surface(c.compositor);
    xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &origin_surface_listener, this);
    popup = xdg_surface_get_popup(xdg, nullptr, positioner);
    xdg_popup_add_listener(popup, &origin_popup_listener, this);
    zwlr_layer_surface_v1_get_popup(parent.layer, popup);
    xdg_positioner_destroy(positioner);
    wl_surface_commit(surface);
}

}  // namespace

Probe::Probe(Connection& c, std::int32_t zone) {
    surface = input_free_surface(c.compositor);
    layer = zwlr_layer_shell_v1_get_layer_surface(c.layers, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
                                                  "lumivale-probe");
    zwlr_layer_surface_v1_set_size(layer, 0, 0);
    zwlr_layer_surface_v1_set_anchor(layer, LAYER_ANCHOR_TOP | LAYER_ANCHOR_BOTTOM | LAYER_ANCHOR_LEFT |
                                                LAYER_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, zone);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    zwlr_layer_surface_v1_add_listener(layer, &probe_listener, this);
    wl_surface_commit(surface);
}

Probe::~Probe() {
    zwlr_layer_surface_v1_destroy(layer);
    wl_surface_destroy(surface);
}

std::optional<ScreenAreas> probe_areas(Connection& c) {
    Probe free_room(c, 0), output(c, -1);
    if (!c.wait_for([&] { return free_room.answered && output.answered; })) return std::nullopt;
    LayerProbe probe{output.size, free_room.size, std::nullopt};
    if (c.wm_base) {
        OriginProbe origin(c, c.wm_base, free_room);
        if (c.wait_for([&] { return origin.answered; }) && origin.at)
            probe.free_origin = std::pair{-origin.at->first, -origin.at->second};
    }
    if (c.lost()) return std::nullopt;
    c.flush();
    return layer_areas(probe);
}

}  // namespace lumivale::wayland
