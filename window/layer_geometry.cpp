/*
 * Turns a compositor's probe into an output rectangle with its free room, and a position on that
 * output into an anchor, a zone and margins. The areas from layer_areas have the form
 * layer_geometry takes. There the panel's edge picks the anchor, while the window's place inside
 * or outside the free room picks the rectangle the margins count from.
 */
#include "window/layer_geometry.h"

#include <algorithm>
#include <limits>

#include "window/taskbar.h"

namespace lumivale {

namespace {

using i64 = std::int64_t;

std::int32_t to_margin(i64 v) {
    // Positions come clamped onto the output; the bound only keeps the cast sound.
    constexpr i64 lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

ScreenAreas layer_areas(const LayerProbe& p) {
    const ScreenRect output{0, 0, std::max(0, p.output.width), std::max(0, p.output.height)};
    const Size f = p.free_room;
    if (f.width <= 0 || f.height <= 0 || f.width > output.right || f.height > output.bottom) return {output, output};
    // Free room of 1920 by 1040 on a 1920 by 1080 output thus leaves a strip 40 high at the
    // bottom.
    if (!p.free_origin) return {output, {0, 0, f.width, f.height}};
    const auto [left, top] = *p.free_origin;
    // Widened, since an origin near the int limit would overflow the sum. Past this check the
    // plain int sums below stay within the output.
    if (left < 0 || top < 0 || i64{left} + f.width > output.right || i64{top} + f.height > output.bottom)
        return {output, output};
    return {output, {left, top, left + f.width, top + f.height}};
}

LayerGeometry layer_geometry(const ScreenAreas& areas, int x, int y, Size size) {
    const ScreenRect& out = areas.screen;
    const ScreenRect& free = areas.work_area;
    const i64 right = i64{x} + size.width, bottom = i64{y} + size.height;
    // With that 40-pixel bottom strip, a window 30 high at y = 1000 ends at 1030 and is clear, so
    // its bottom margin is 1040 - 1030 = 10. At y = 1045 it ends at 1075, reaches into the strip,
    // and gets 1080 - 1075 = 5 from the output.
    const bool clear = x >= free.left && y >= free.top && right <= free.right && bottom <= free.bottom;
    // Margins count from the sides of what the compositor lays the surface
    // out in: the free room for exclusive zone 0, the output for -1.
    const ScreenRect& from = clear ? free : out;
    LayerGeometry g;
    g.exclusive_zone = clear ? 0 : -1;
    switch (taskbar_from_work_area(out, free).edge) {
        case EDGE_TOP:
            g.anchor = LAYER_ANCHOR_TOP | LAYER_ANCHOR_LEFT;
            break;
        case EDGE_LEFT:
            g.anchor = LAYER_ANCHOR_LEFT | LAYER_ANCHOR_TOP;
            break;
        case EDGE_RIGHT:
            g.anchor = LAYER_ANCHOR_RIGHT | LAYER_ANCHOR_TOP;
            break;
        default:
            g.anchor = LAYER_ANCHOR_BOTTOM | LAYER_ANCHOR_LEFT;
            break;
    }
    // Each case above sets one side per axis, so two margins are filled and the others stay 0.
    if (g.anchor & LAYER_ANCHOR_TOP) g.margin_top = to_margin(i64{y} - from.top);
    if (g.anchor & LAYER_ANCHOR_BOTTOM) g.margin_bottom = to_margin(from.bottom - bottom);
    if (g.anchor & LAYER_ANCHOR_LEFT) g.margin_left = to_margin(i64{x} - from.left);
    if (g.anchor & LAYER_ANCHOR_RIGHT) g.margin_right = to_margin(from.right - right);
    return g;
}

}  // namespace lumivale
