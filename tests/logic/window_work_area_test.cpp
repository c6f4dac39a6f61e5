// The room the panels leave on the primary monitor of a two-monitor X11
// desktop, from what the window manager and the docks publish.
#include <gtest/gtest.h>

#include <ostream>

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
        Case{"published_primary_right", {ROOT, RIGHT, Areas{LEFT, {1920, 0, 3840, 1048}}, Struts{}, ROOT},
             {1920, 0, 3840, 1048}},
        Case{"published_primary_left", {ROOT, LEFT, Areas{{1920, 0, 3840, 1080}, {0, 32, 1920, 1080}}, std::nullopt,
                                        std::nullopt},
             {0, 32, 1920, 1080}},
        // ... over struts that say otherwise.
        Case{"published_over_struts", {ROOT, LEFT, Areas{{0, 0, 1920, 1040}}, Struts{bottom_strut(32, 0, 1919)},
                                       ROOT},
             {0, 0, 1920, 1040}},
        // None of the published areas covers the primary monitor: the struts decide.
        Case{"published_elsewhere", {ROOT, RIGHT, Areas{LEFT}, Struts{bottom_strut(32, 1920, 3839)}, ROOT},
             {1920, 0, 3840, 1048}},
        // Struts on the primary monitor, left or right of the other one.
        Case{"strut_bottom_primary_left", {ROOT, LEFT, std::nullopt, Struts{bottom_strut(32, 0, 1919)}, ROOT},
             {0, 0, 1920, 1048}},
        Case{"strut_bottom_primary_right", {ROOT, RIGHT, std::nullopt, Struts{bottom_strut(32, 1920, 3839)}, ROOT},
             {1920, 0, 3840, 1048}},
        // A left strut counts from the X screen's left edge, across the other monitor.
        Case{"strut_left_primary_right", {ROOT, RIGHT, std::nullopt, Struts{left_strut(1952, 0, 1079)}, ROOT},
             {1952, 0, 3840, 1080}},
        Case{"strut_left_primary_left", {ROOT, LEFT, std::nullopt, Struts{left_strut(32, 0, 1079)}, ROOT},
             {32, 0, 1920, 1080}},
        // A panel on the other monitor takes nothing from the primary one,
        // whatever _NET_WORKAREA says.
        Case{"strut_on_other_monitor", {ROOT, LEFT, std::nullopt, Struts{bottom_strut(32, 1920, 3839)},
                                        ScreenRect{0, 0, 3840, 1048}},
             LEFT},
        Case{"strut_left_on_other_monitor", {ROOT, RIGHT, std::nullopt, Struts{left_strut(32, 0, 1079)}, ROOT},
             RIGHT},
        // Two docks, and one without any strut (the word window itself).
        Case{"two_docks", {ROOT, LEFT, std::nullopt, Struts{bottom_strut(32, 0, 1919), left_strut(48, 0, 1047), {}},
                           ROOT},
             {48, 0, 1920, 1048}},
        // _NET_WM_STRUT runs along the whole edge of the X screen.
        Case{"full_length_strut", {ROOT, RIGHT, std::nullopt, Struts{full_length_strut(0, 0, 0, 32)}, ROOT},
             {1920, 0, 3840, 1048}},
        // Monitors of different heights: the strut counts from the taller
        // one's bottom edge.
        Case{"strut_on_shorter_monitor", {{0, 0, 4480, 1440}, LEFT, std::nullopt,
                                          Struts{bottom_strut(1440 - 1080 + 32, 0, 1919)}, std::nullopt},
             {0, 0, 1920, 1048}},
        // One monitor below the other, a top panel on the lower, primary one.
        Case{"strut_top_primary_below", {{0, 0, 1920, 2160}, {0, 1080, 1920, 2160}, std::nullopt,
                                         Struts{top_strut(1080 + 32, 0, 1919)}, std::nullopt},
             {0, 1112, 1920, 2160}},
        // No panel: the whole monitor.
        Case{"no_panel", {ROOT, RIGHT, std::nullopt, Struts{}, ROOT}, RIGHT},
        Case{"nothing_published", {ROOT, RIGHT, std::nullopt, std::nullopt, std::nullopt}, RIGHT},
        // Without a client list, _NET_WORKAREA cut to the primary monitor.
        Case{"net_workarea_only", {ROOT, RIGHT, std::nullopt, std::nullopt, ScreenRect{0, 0, 3840, 1048}},
             {1920, 0, 3840, 1048}},
        Case{"net_workarea_elsewhere", {ROOT, RIGHT, std::nullopt, std::nullopt, ScreenRect{0, 0, 1900, 1080}},
             RIGHT},
        // Struts that would leave no room, or reach beyond any screen.
        Case{"strut_covering_all", {ROOT, LEFT, std::nullopt, Struts{bottom_strut(2000, 0, 3839)}, ROOT}, LEFT},
        Case{"strut_extreme_values", {ROOT, LEFT, std::nullopt,
                                      Struts{full_length_strut(INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN)}, ROOT},
             LEFT}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
