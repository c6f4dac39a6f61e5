// The word window as a layer surface: what a probe of the compositor says
// about the panels, and the anchor, exclusive zone and margins that put the
// window where the placement wants it.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "window/layer_geometry.h"
#include "window/placement.h"
#include "window/taskbar.h"

using namespace lumivale;

namespace {

constexpr Size OUTPUT{1920, 1080};
// Centred across the output this starts at (1920 - 120) / 2 = 900. It is taller than the 30-pixel
// bar, which the tall-window case relies on.
constexpr Size OVERLAY_WINDOW{120, 38};
// Centred it starts at 910, and it fits a 30-pixel bar with (30 - 26) / 2 = 2 pixels above it.
constexpr Size TASKBAR_WINDOW{100, 26};
// Bits to be combined. Each expected surface is anchored to two adjoining edges, which fixes it to
// a corner; the margins on those two edges then move it inwards.
constexpr std::uint32_t TOP = LAYER_ANCHOR_TOP, BOTTOM = LAYER_ANCHOR_BOTTOM, LEFT = LAYER_ANCHOR_LEFT,
                        RIGHT = LAYER_ANCHOR_RIGHT;

struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // The output's size, the size of the room the panels leave free, and where that room starts,
    // if known.
    LayerProbe probe;
    DisplayMode mode;
    Size window;
    std::pair<int, int> want_at;  // on the output
    LayerGeometry want;
};

// GoogleTest prints the parameter through this when a case fails, in place of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class LayerSurface : public ::testing::TestWithParam<Case> {};

// The whole way the adapter goes: probe, taskbar, placement, surface.
TEST_P(LayerSurface, StandsWhereThePlacementPutsIt) {
    const Case& c = GetParam();
    // Checks the probe's answers too. Room that starts at 40 and is 1050 high would end at 1090,
    // beyond the output's 1080, so the whole output counts as free. Without an origin the room is
    // taken to start at the top left, which leaves the missing 30 rows at the bottom.
    const ScreenAreas areas = layer_areas(c.probe);
    // The taskbar is inferred from the strips between output and free room. With bars at both ends
    // the room runs from 30 to 1032, leaving 30 pixels above and 48 below, so the bottom one is
    // chosen.
    const TaskbarInfo taskbar = taskbar_from_work_area(areas.screen, areas.work_area);
    // The position is in output coordinates and is clamped to the output: on the 62-pixel right
    // panel, centring gives x 1839, and the clamp brings it to 1820.
    const auto [x, y] = place_word_window(c.mode, taskbar, areas.screen, c.window);
    // Checked apart from the surface, so a failure shows whether the placement or its translation
    // went wrong.
    EXPECT_EQ(std::make_pair(x, y), c.want_at);
    // The mode is not passed on, so the zone has to follow from the position. A window inside the
    // free room gets zone 0, and its margins count from that room: with the left dock, 900 - 24 =
    // 876. One that reaches over a panel's strip gets -1, which makes the compositor ignore
    // reserved room, and its margins count from the output: on the bottom panel, 1080 - 1043 - 26
    // = 11.
    EXPECT_EQ(layer_geometry(areas, x, y, c.window), c.want);
}

LayerGeometry geometry(std::uint32_t anchor, std::int32_t zone, std::int32_t top, std::int32_t right,
                       std::int32_t bottom, std::int32_t left) {
    // Filled by position, and the margins share one type, so a change in their order would go
    // unnoticed by the compiler.
    return {anchor, zone, top, right, bottom, left};
}

// With no panel, even taskbar mode expects zone 0, since the whole output is free room and the
// window stands at 1080 - 26 = 1054. The window wider than the output cannot fit the room, so it
// expects -1 and a top margin of 30 counted from the output.
INSTANTIATE_TEST_SUITE_P(Panels, LayerSurface,
                         ::testing::Values(
                             // A 30-pixel bar at the top that reserves its room (waybar's layout).
                             Case{"top_bar_overlay",
                                  {OUTPUT, {1920, 1050}, {{0, 30}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 30},
                                  geometry(TOP | LEFT, 0, 0, 0, 0, 900)},
                             Case{"top_bar_taskbar",
                                  {OUTPUT, {1920, 1050}, {{0, 30}}},
                                  DisplayMode::taskbar,
                                  TASKBAR_WINDOW,
                                  {910, 2},
                                  geometry(TOP | LEFT, -1, 2, 0, 0, 910)},
                             // Taller than the bar: aligned with its top side, still on it.
                             Case{"top_bar_taskbar_tall_window",
                                  {OUTPUT, {1920, 1050}, {{0, 30}}},
                                  DisplayMode::taskbar,
                                  OVERLAY_WINDOW,
                                  {900, 0},
                                  geometry(TOP | LEFT, -1, 0, 0, 0, 900)},
                             Case{"bottom_panel_overlay",
                                  {OUTPUT, {1920, 1032}, {{0, 0}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 994},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 900)},
                             Case{"bottom_panel_taskbar",
                                  {OUTPUT, {1920, 1032}, {{0, 0}}},
                                  DisplayMode::taskbar,
                                  TASKBAR_WINDOW,
                                  {910, 1043},
                                  geometry(BOTTOM | LEFT, -1, 0, 0, 11, 910)},
                             Case{"left_panel_overlay",
                                  {OUTPUT, {1858, 1080}, {{62, 0}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {62, 521},
                                  geometry(LEFT | TOP, 0, 521, 0, 0, 0)},
                             Case{"right_panel_overlay",
                                  {OUTPUT, {1858, 1080}, {{0, 0}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {1738, 521},
                                  geometry(RIGHT | TOP, 0, 521, 0, 0, 0)},
                             Case{"right_panel_taskbar",
                                  {OUTPUT, {1858, 1080}, {{0, 0}}},
                                  DisplayMode::taskbar,
                                  TASKBAR_WINDOW,
                                  {1820, 527},
                                  geometry(RIGHT | TOP, -1, 527, 0, 0, 0)},
                             // Bars at the top and the bottom: the thicker one is the taskbar,
                             // and the margins count from the free room, not from the output.
                             Case{"top_and_bottom_bars",
                                  {OUTPUT, {1920, 1002}, {{0, 30}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 994},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 900)},
                             Case{"top_bar_left_dock",
                                  {OUTPUT, {1896, 1050}, {{24, 30}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 30},
                                  geometry(TOP | LEFT, 0, 0, 0, 0, 876)},
                             // No panel reserves room: the bottom edge, as the fixed geometry has it.
                             Case{"no_panel_overlay",
                                  {OUTPUT, OUTPUT, {{0, 0}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 1042},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 900)},
                             Case{"no_panel_taskbar",
                                  {OUTPUT, OUTPUT, {{0, 0}}},
                                  DisplayMode::taskbar,
                                  TASKBAR_WINDOW,
                                  {910, 1054},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 910)},
                             // The compositor gave the room's size but not where it starts.
                             Case{"no_origin",
                                  {OUTPUT, {1920, 1050}, std::nullopt},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 1012},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 900)},
                             // Answers that cannot be: no panel at all.
                             Case{"room_larger_than_output",
                                  {OUTPUT, {1920, 2000}, {{0, 0}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 1042},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 900)},
                             Case{"room_off_the_output",
                                  {OUTPUT, {1920, 1050}, {{0, 40}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 1042},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 900)},
                             Case{"no_room",
                                  {OUTPUT, {0, 0}, {{0, 0}}},
                                  DisplayMode::overlay,
                                  OVERLAY_WINDOW,
                                  {900, 1042},
                                  geometry(BOTTOM | LEFT, 0, 0, 0, 0, 900)},
                             // Wider than the output: from its left side, over the bar's strip.
                             Case{"wider_than_output",
                                  {OUTPUT, {1920, 1050}, {{0, 30}}},
                                  DisplayMode::overlay,
                                  Size{2000, 38},
                                  {0, 30},
                                  geometry(TOP | LEFT, -1, 30, 0, 0, 0)}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
