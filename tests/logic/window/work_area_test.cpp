// The room the panels leave on the primary monitor of a two-monitor X11
// desktop, from what the window manager and the docks publish.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/geometry.h"
#include "window/work_area.h"

using namespace lumivale;

namespace {

constexpr ScreenRect ROOT{0, 0, 3840, 1080};  // two 1920 x 1080 monitors side by side
constexpr ScreenRect LEFT{0, 0, 1920, 1080};
constexpr ScreenRect RIGHT{1920, 0, 3840, 1080};

DockStrut bottom_strut(std::int64_t thickness, std::int64_t from_x, std::int64_t to_x) {
    DockStrut s;
    s.bottom = thickness;
    s.bottom_start_x = from_x;
    s.bottom_end_x = to_x;
    return s;
}

DockStrut left_strut(std::int64_t thickness, std::int64_t from_y, std::int64_t to_y) {
    DockStrut s;
    s.left = thickness;
    s.left_start_y = from_y;
    s.left_end_y = to_y;
    return s;
}

DockStrut top_strut(std::int64_t thickness, std::int64_t from_x, std::int64_t to_x) {
    DockStrut s;
    s.top = thickness;
    s.top_start_x = from_x;
    s.top_end_x = to_x;
    return s;
}

struct Case {
    const char* name;
    X11Desktop desktop;
    ScreenRect want;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class PrimaryWorkArea : public ::testing::TestWithParam<Case> {};

TEST_P(PrimaryWorkArea, IsWhatThePanelsLeaveOnThePrimaryMonitor) {
    EXPECT_EQ(primary_work_area(GetParam().desktop), GetParam().want);
}

using Areas = std::vector<ScreenRect>;
using Struts = std::vector<DockStrut>;

INSTANTIATE_TEST_SUITE_P(
    Desktops, PrimaryWorkArea,
    ::testing::Values(
        // Published per-monitor areas win, in whatever order they come.
        Case{"published_primary_right",
             {ROOT, RIGHT, Areas{LEFT, {1920, 0, 3840, 1048}}, Struts{}, ROOT},
             {1920, 0, 3840, 1048}},
        Case{"published_primary_left",
             {ROOT, LEFT, Areas{{1920, 0, 3840, 1080}, {0, 32, 1920, 1080}}, std::nullopt, std::nullopt},
             {0, 32, 1920, 1080}},
        // ... over struts that say otherwise.
        Case{"published_over_struts",
             {ROOT, LEFT, Areas{{0, 0, 1920, 1040}}, Struts{bottom_strut(32, 0, 1919)}, ROOT},
             {0, 0, 1920, 1040}},
        // None of the published areas covers the primary monitor: the struts decide.
        Case{"published_elsewhere",
             {ROOT, RIGHT, Areas{LEFT}, Struts{bottom_strut(32, 1920, 3839)}, ROOT},
             {1920, 0, 3840, 1048}},
        // Struts on the primary monitor, left or right of the other one.
        Case{"strut_bottom_primary_left",
             {ROOT, LEFT, std::nullopt, Struts{bottom_strut(32, 0, 1919)}, ROOT},
             {0, 0, 1920, 1048}},
        Case{"strut_bottom_primary_right",
             {ROOT, RIGHT, std::nullopt, Struts{bottom_strut(32, 1920, 3839)}, ROOT},
             {1920, 0, 3840, 1048}},
        // A left strut counts from the X screen's left edge, across the other monitor.
        Case{"strut_left_primary_right",
             {ROOT, RIGHT, std::nullopt, Struts{left_strut(1952, 0, 1079)}, ROOT},
             {1952, 0, 3840, 1080}},
        Case{"strut_left_primary_left",
             {ROOT, LEFT, std::nullopt, Struts{left_strut(32, 0, 1079)}, ROOT},
             {32, 0, 1920, 1080}},
        // A panel on the other monitor takes nothing from the primary one,
        // whatever _NET_WORKAREA says.
        Case{"strut_on_other_monitor",
             {ROOT, LEFT, std::nullopt, Struts{bottom_strut(32, 1920, 3839)}, ScreenRect{0, 0, 3840, 1048}},
             LEFT},
        Case{"strut_left_on_other_monitor",
             {ROOT, RIGHT, std::nullopt, Struts{left_strut(32, 0, 1079)}, ROOT},
             RIGHT},
        // Two docks, and one without any strut (the word window itself).
        Case{"two_docks",
             {ROOT, LEFT, std::nullopt, Struts{bottom_strut(32, 0, 1919), left_strut(48, 0, 1047), {}}, ROOT},
             {48, 0, 1920, 1048}},
        // _NET_WM_STRUT runs along the whole edge of the X screen.
        Case{"full_length_strut",
             {ROOT, RIGHT, std::nullopt, Struts{full_length_strut(0, 0, 0, 32)}, ROOT},
             {1920, 0, 3840, 1048}},
        // Monitors of different heights: the strut counts from the taller
        // one's bottom edge.
        Case{"strut_on_shorter_monitor",
             {{0, 0, 4480, 1440}, LEFT, std::nullopt, Struts{bottom_strut(1440 - 1080 + 32, 0, 1919)}, std::nullopt},
             {0, 0, 1920, 1048}},
        // One monitor below the other, a top panel on the lower, primary one.
        Case{"strut_top_primary_below",
             {{0, 0, 1920, 2160},
              {0, 1080, 1920, 2160},
              std::nullopt,
              Struts{top_strut(1080 + 32, 0, 1919)},
              std::nullopt},
             {0, 1112, 1920, 2160}},
        // No panel: the whole monitor.
        Case{"no_panel", {ROOT, RIGHT, std::nullopt, Struts{}, ROOT}, RIGHT},
        Case{"nothing_published", {ROOT, RIGHT, std::nullopt, std::nullopt, std::nullopt}, RIGHT},
        // Without a client list, _NET_WORKAREA cut to the primary monitor.
        Case{"net_workarea_only",
             {ROOT, RIGHT, std::nullopt, std::nullopt, ScreenRect{0, 0, 3840, 1048}},
             {1920, 0, 3840, 1048}},
        Case{"net_workarea_elsewhere",
             {ROOT, RIGHT, std::nullopt, std::nullopt, ScreenRect{0, 0, 1900, 1080}},
             RIGHT},
        // A _NET_WORKAREA that cannot be right counts as none: larger than
        // the X screen, or leaving a strip far thicker than any panel.
        Case{"net_workarea_beyond_screen",
             {ROOT, RIGHT, std::nullopt, std::nullopt, ScreenRect{0, 0, 7680, 2160}},
             RIGHT},
        Case{"net_workarea_shrunk", {ROOT, RIGHT, std::nullopt, std::nullopt, ScreenRect{0, 0, 2560, 720}}, RIGHT},
        // Struts that would leave no room, or reach beyond any screen.
        Case{"strut_covering_all", {ROOT, LEFT, std::nullopt, Struts{bottom_strut(2000, 0, 3839)}, ROOT}, LEFT},
        Case{"strut_extreme_values",
             {ROOT, LEFT, std::nullopt, Struts{full_length_strut(INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN)}, ROOT},
             LEFT}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One monitor of 2880 x 1620, as a window manager publishes its area after
// a change of scale and as it should.
TEST(BelievableWorkArea, TakesWhatAPanelCouldLeaveAndNothingElse) {
    constexpr ScreenRect SCREEN{0, 0, 2880, 1620};
    struct Case {
        const char* name;
        ScreenRect area;
        Struts struts;
        bool believable;
    } cases[] = {
        {"whole screen", SCREEN, {}, true},
        {"a bottom panel reserved by its strut", {0, 0, 2880, 1560}, {bottom_strut(60, 0, 2879)}, true},
        {"a shell's bar that no window reserves", {0, 48, 2880, 1620}, {}, true},
        {"a thick dock that its strut reserves", {0, 0, 2880, 900}, {bottom_strut(720, 0, 2879)}, true},
        {"just a fifth, unreserved", {0, 0, 2304, 1620}, {}, true},
        // Rescaled from an old scale: 1.5 after 1, 2 after 1, 1 after 2.
        {"two thirds of the screen", {0, 0, 1920, 1040}, {}, false},
        {"three quarters of it", {0, 0, 2160, 1155}, {}, false},
        {"twice the screen", {0, 0, 5760, 3160}, {}, false},
        {"a strut that reserves less than is left", {0, 0, 1920, 1560}, {bottom_strut(60, 0, 2879)}, false},
        {"a strut on another edge", {0, 0, 2880, 900}, {left_strut(720, 0, 1619)}, false},
        {"off the screen", {-10, 0, 2870, 1620}, {}, false},
        {"empty", {0, 0, 0, 0}, {}, false},
        {"upside down", {0, 1620, 2880, 0}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(believable_work_area(c.area, SCREEN, SCREEN, c.struts), c.believable) << c.name;
    // Two monitors: the one rectangle spans both, and only the primary's part counts.
    EXPECT_TRUE(believable_work_area({0, 0, 3840, 1048}, ROOT, RIGHT, {}));
    EXPECT_FALSE(believable_work_area({0, 0, 1900, 1080}, ROOT, RIGHT, {}));
}

}  // namespace
