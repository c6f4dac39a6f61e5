// The word window as a layer surface of a Wayland compositor: where panels
// are from what the compositor tells a probing surface, and how a position
// on the output becomes an anchor, an exclusive zone and margins. Plain
// values only; the adapter speaks the protocol.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop_query.h"
#include "platform/geometry.h"

namespace lumivale {

// Anchor bits as the layer-shell protocol numbers them.
inline constexpr std::uint32_t LAYER_ANCHOR_TOP = 1;
inline constexpr std::uint32_t LAYER_ANCHOR_BOTTOM = 2;
inline constexpr std::uint32_t LAYER_ANCHOR_LEFT = 4;
inline constexpr std::uint32_t LAYER_ANCHOR_RIGHT = 8;

// What a probe learns from the compositor: the output's size (a surface
// anchored to all four edges that ignores panels), the size of the room
// panels leave free (the same surface with exclusive zone 0), and where that
// room starts on the output, when the compositor said so.
struct LayerProbe {
    Size output;
    Size free_room;
    std::optional<std::pair<int, int>> free_origin;
};

// The output at the origin and its free room. Room that cannot be (empty,
// larger than the output, or lying outside it) counts as no panel at all.
// Without an origin the strips are taken to be at the bottom and the right.
ScreenAreas layer_areas(const LayerProbe& probe);

struct LayerGeometry {
    std::uint32_t anchor = 0;
    // 0: kept clear of panels that reserve space; -1: placed on the output
    // whatever covers it.
    std::int32_t exclusive_zone = 0;
    std::int32_t margin_top = 0, margin_right = 0, margin_bottom = 0, margin_left = 0;
    bool operator==(const LayerGeometry&) const = default;
};

// The layer surface that puts a `size` window's top-left corner at (x, y)
// on the output of `areas`: anchored to the edge of the panel the taskbar
// geometry finds there (the bottom one when no panel reserves room) and to
// the start of the other axis. A window inside the free room keeps clear of
// the panels (exclusive zone 0, margins from the free room's sides); one that
// reaches into a panel's strip stands on the output itself (-1).
LayerGeometry layer_geometry(const ScreenAreas& areas, int x, int y, Size size);

}  // namespace lumivale
