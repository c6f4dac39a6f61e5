// The word window as a layer surface: for any sizes and origin a compositor
// may report, the free room lies on the output; and for any placement on
// it, the anchor, exclusive zone and margins put the window exactly there.
// Input: output width and height, free room width and height, whether an
// origin follows, its x and y, mode, window width and height.
#include <cstdint>

#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "tests/fuzz/fuzz_check.h"
#include "window/layer_geometry.h"
#include "window/placement.h"
#include "window/taskbar.h"

using namespace lumivale;

namespace {

// What the module reports: the compositor's unsigned sizes, cut to 2^30.
int reported(std::uint32_t v) { return static_cast<int>(v > (1u << 30) ? 1u << 30 : v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    LayerProbe probe;
    probe.output = {reported(input.take<std::uint32_t>()), reported(input.take<std::uint32_t>())};
    probe.free_room = {reported(input.take<std::uint32_t>()), reported(input.take<std::uint32_t>())};
    const bool has_origin = input.take<std::uint8_t>() & 1;
    const std::int32_t ox = input.take<std::int32_t>(), oy = input.take<std::int32_t>();
    if (has_origin) probe.free_origin = std::pair{static_cast<int>(ox), static_cast<int>(oy)};
    const DisplayMode mode = input.take<std::uint8_t>() & 1 ? DisplayMode::taskbar : DisplayMode::overlay;
    // Words are never wider than a few screens.
    const Size window{static_cast<int>(input.take<std::uint16_t>()) + 1,
                      static_cast<int>(input.take<std::uint16_t>()) + 1};

    const ScreenAreas areas = layer_areas(probe);
    const ScreenRect& out = areas.screen;
    const ScreenRect& free = areas.work_area;
    FUZZ_CHECK(out.left == 0 && out.top == 0 && out.right >= 0 && out.bottom >= 0);
    FUZZ_CHECK(free.left >= 0 && free.top >= 0 && free.right <= out.right && free.bottom <= out.bottom);
    FUZZ_CHECK(free.left <= free.right && free.top <= free.bottom);

    const TaskbarInfo taskbar = taskbar_from_work_area(out, free);
    const auto [x, y] = place_word_window(mode, taskbar, out, window);
    const LayerGeometry g = layer_geometry(areas, x, y, window);
    FUZZ_CHECK(g.exclusive_zone == 0 || g.exclusive_zone == -1);
    const ScreenRect& from = g.exclusive_zone == 0 ? free : out;
    // Anchored to one edge of each axis, and the margin from it gives the corner back.
    const bool top = g.anchor & LAYER_ANCHOR_TOP, bottom = g.anchor & LAYER_ANCHOR_BOTTOM;
    const bool left = g.anchor & LAYER_ANCHOR_LEFT, right = g.anchor & LAYER_ANCHOR_RIGHT;
    FUZZ_CHECK(top != bottom && left != right);
    const std::int64_t gy = top ? std::int64_t{from.top} + g.margin_top
                                : std::int64_t{from.bottom} - g.margin_bottom - window.height;
    const std::int64_t gx = left ? std::int64_t{from.left} + g.margin_left
                                 : std::int64_t{from.right} - g.margin_right - window.width;
    FUZZ_CHECK(gx == x && gy == y);
    return 0;
}
