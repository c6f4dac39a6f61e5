// Where the word window goes for each mode, taskbar edge and screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

#include "platform/geometry.h"
#include "platform/taskbar_query.h"
#include "tests/support/fake_platform.h"
#include "window/placement.h"
#include "window/taskbar.h"

using namespace lumivale;

namespace {

TaskbarInfo bar(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::uint32_t edge) {
    return TaskbarInfo{l, t, r, b, edge, std::int64_t{r} - l, std::int64_t{b} - t};
}

const TaskbarInfo FIXED = bar(0, 872, 1920, 920, EDGE_BOTTOM);
const TaskbarInfo BOTTOM = bar(0, 728, 1024, 768, EDGE_BOTTOM);
constexpr ScreenRect SMALL{0, 0, 1024, 768};
constexpr ScreenRect FULL_HD{0, 0, 1920, 1080};
// Primary monitors away from the origin: right of, left of and below another
// monitor, and wholly in negative coordinates.
constexpr ScreenRect RIGHT_OF{1920, 0, 3840, 1080};
constexpr ScreenRect LEFT_OF{-1024, 0, 0, 768};
constexpr ScreenRect BELOW{0, 1080, 1024, 1848};
constexpr ScreenRect NEGATIVE{-1024, -768, 0, 0};
constexpr Size WORD{120, 38};

struct Case {
    const char* name;
    DisplayMode mode;
    TaskbarInfo taskbar;
    ScreenRect screen;
    Size window;
    int x, y;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class Placement : public ::testing::TestWithParam<Case> {};

TEST_P(Placement, PutsTheWindowWhereExpected) {
    const Case& c = GetParam();
    EXPECT_EQ(place_word_window(c.mode, c.taskbar, c.screen, c.window), std::make_pair(c.x, c.y));
}

constexpr auto O = DisplayMode::overlay;
constexpr auto T = DisplayMode::taskbar;

INSTANTIATE_TEST_SUITE_P(
    Examples, Placement,
    ::testing::Values(
        // Bottom taskbar: just above it, or centred on it.
        Case{"bottom_overlay", O, BOTTOM, SMALL, WORD, 452, 690},
        Case{"bottom_taskbar", T, BOTTOM, SMALL, WORD, 452, 729},
        // half(923) rounds down.
        Case{"odd_difference_overlay", O, BOTTOM, SMALL, {101, 38}, 461, 690},
        Case{"odd_difference_taskbar", T, BOTTOM, SMALL, {101, 38}, 461, 729},
        Case{"top_overlay", O, bar(0, 0, 1024, 40, EDGE_TOP), SMALL, WORD, 452, 40},
        Case{"top_taskbar", T, bar(0, 0, 1024, 40, EDGE_TOP), SMALL, WORD, 452, 1},
        Case{"left_overlay", O, bar(0, 0, 62, 768, EDGE_LEFT), SMALL, WORD, 62, 365},
        // Wider than the taskbar: aligned with its left side.
        Case{"left_taskbar", T, bar(0, 0, 62, 768, EDGE_LEFT), SMALL, WORD, 0, 365},
        Case{"right_overlay", O, bar(962, 0, 1024, 768, EDGE_RIGHT), SMALL, WORD, 842, 365},
        // 962 before the clamp, 904 after it.
        Case{"right_taskbar", T, bar(962, 0, 1024, 768, EDGE_RIGHT), SMALL, WORD, 904, 365},
        // A 30-pixel bottom taskbar: 738 before the clamp, 730 after it.
        Case{"thin_bottom_taskbar", T, bar(0, 738, 1024, 768, EDGE_BOTTOM), SMALL, WORD, 452, 730},
        // A very long word: the window starts at the left screen edge.
        Case{"wider_than_screen_overlay", O, BOTTOM, SMALL, {1500, 38}, 0, 690},
        Case{"wider_than_screen_taskbar", T, BOTTOM, SMALL, {1500, 38}, 0, 729},
        Case{"taller_than_screen_overlay", O, BOTTOM, SMALL, {120, 900}, 452, 0},
        Case{"taller_than_screen_taskbar", T, BOTTOM, SMALL, {120, 900}, 452, 0},
        Case{"larger_than_screen_left_overlay", O, bar(0, 0, 62, 768, EDGE_LEFT), SMALL, {1500, 900}, 0, 0},
        // Edges the shell should not report are taken as the bottom.
        Case{"edge_4_overlay", O, bar(0, 728, 1024, 768, 4), SMALL, WORD, 452, 690},
        Case{"edge_max_overlay", O, bar(0, 728, 1024, 768, 0xFFFFFFFFu), SMALL, WORD, 452, 690},
        Case{"edge_4_taskbar", T, bar(0, 728, 1024, 768, 4), SMALL, WORD, 452, 729},
        // The fixed geometry of systems other than Windows.
        Case{"fixed_full_hd_overlay", O, FIXED, FULL_HD, WORD, 900, 834},
        Case{"fixed_full_hd_taskbar", T, FIXED, FULL_HD, WORD, 900, 877},
        Case{"fixed_small_overlay", O, FIXED, SMALL, WORD, 452, 730},
        Case{"fixed_small_taskbar", T, FIXED, SMALL, WORD, 900, 730},
        // A query that filled nothing.
        Case{"all_zero_overlay", O, bar(0, 0, 0, 0, 0), SMALL, WORD, 0, 365},
        Case{"all_zero_taskbar", T, bar(0, 0, 0, 0, 0), SMALL, WORD, 0, 0},
        // A rectangle off the screen still gives a position on it.
        Case{"off_screen_right_overlay", O, bar(3000, 0, 3062, 768, EDGE_RIGHT), SMALL, WORD, 904, 365},
        Case{"off_screen_negative_taskbar", T, bar(-500, -300, -400, -200, EDGE_TOP), SMALL, WORD, 0, 0},
        Case{"inverted_rectangle_taskbar", T, bar(500, 500, 100, 100, EDGE_BOTTOM), SMALL, WORD, 500, 500},
        Case{"extreme_rectangle_overlay", O, bar(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, EDGE_RIGHT), SMALL,
             WORD, 0, 365},
        Case{"extreme_rectangle_taskbar", T, bar(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, EDGE_BOTTOM), SMALL,
             WORD, 0, 0},
        // Centred and clamped inside the primary monitor, wherever it lies.
        Case{"right_of_bottom_overlay", O, bar(1920, 1048, 3840, 1080, EDGE_BOTTOM), RIGHT_OF, WORD, 2820, 1010},
        Case{"right_of_bottom_taskbar", T, bar(1920, 1048, 3840, 1080, EDGE_BOTTOM), RIGHT_OF, WORD, 2820, 1042},
        Case{"right_of_left_overlay", O, bar(1920, 0, 1952, 1080, EDGE_LEFT), RIGHT_OF, WORD, 1952, 521},
        Case{"left_of_bottom_overlay", O, bar(-1024, 728, 0, 768, EDGE_BOTTOM), LEFT_OF, WORD, -572, 690},
        Case{"left_of_bottom_taskbar", T, bar(-1024, 728, 0, 768, EDGE_BOTTOM), LEFT_OF, WORD, -572, 729},
        Case{"below_top_overlay", O, bar(0, 1080, 1024, 1120, EDGE_TOP), BELOW, WORD, 452, 1120},
        Case{"below_left_overlay", O, bar(0, 1080, 62, 1848, EDGE_LEFT), BELOW, WORD, 62, 1445},
        Case{"negative_right_overlay", O, bar(-62, -768, 0, 0, EDGE_RIGHT), NEGATIVE, WORD, -182, -403},
        Case{"negative_right_taskbar", T, bar(-62, -768, 0, 0, EDGE_RIGHT), NEGATIVE, WORD, -120, -403},
        // The lower bounds are the monitor's left and top edges, not 0.
        Case{"right_of_wider_than_screen",
             O,
             bar(1920, 1048, 3840, 1080, EDGE_BOTTOM),
             RIGHT_OF,
             {2500, 38},
             1920,
             1010},
        Case{"below_taller_than_screen", O, bar(0, 1080, 1024, 1120, EDGE_TOP), BELOW, {120, 900}, 452, 1080},
        Case{"right_of_all_zero_overlay", O, bar(0, 0, 0, 0, 0), RIGHT_OF, WORD, 1920, 521},
        Case{"right_of_all_zero_taskbar", T, bar(0, 0, 0, 0, 0), RIGHT_OF, WORD, 1920, 0},
        Case{"negative_fixed_taskbar", T, FIXED, NEGATIVE, WORD, -120, -38}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A 1920 x 1080 primary monitor at the origin and three 1280 x 1024 ones
// beside it; the taskbar stands on one of those three.
constexpr ScreenRect PRIMARY{0, 0, 1920, 1080};
constexpr ScreenRect EAST{1920, 0, 3200, 1024};
constexpr ScreenRect WEST{-1280, 0, 0, 1024};
constexpr ScreenRect NORTH{0, -1024, 1280, 0};

struct MonitorCase {
    const char* name;
    DisplayMode mode;
    TaskbarInfo taskbar;
    ScreenRect monitor;  // the one the window must stay inside
    int x, y;
};

std::ostream& operator<<(std::ostream& out, const MonitorCase& c) { return out << c.name; }

class OnTheTaskbarsMonitor : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(OnTheTaskbarsMonitor, CentresAndClampsInsideThatMonitor) {
    const MonitorCase& c = GetParam();
    lumivale::testing::FakeUiLoop root;
    root.screen = {PRIMARY.right, PRIMARY.bottom};
    root.monitors = {EAST, WEST, NORTH};
    const ScreenRect screen = taskbar_screen(root, c.taskbar);
    EXPECT_EQ(screen, c.monitor);
    EXPECT_EQ(place_word_window(c.mode, c.taskbar, screen, WORD), std::make_pair(c.x, c.y));
}

// Each monitor's own centre is left + half(1280 - 120) = left + 580.
INSTANTIATE_TEST_SUITE_P(
    Examples, OnTheTaskbarsMonitor,
    ::testing::Values(
        // Clamped into the primary monitor, these would end at x 1800.
        MonitorCase{"east_bottom_overlay", O, bar(1920, 984, 3200, 1024, EDGE_BOTTOM), EAST, 2500, 946},
        MonitorCase{"east_bottom_taskbar", T, bar(1920, 984, 3200, 1024, EDGE_BOTTOM), EAST, 2500, 985},
        MonitorCase{"east_top_overlay", O, bar(1920, 0, 3200, 40, EDGE_TOP), EAST, 2500, 40},
        MonitorCase{"east_top_taskbar", T, bar(1920, 0, 3200, 40, EDGE_TOP), EAST, 2500, 1},
        MonitorCase{"east_left_overlay", O, bar(1920, 0, 1982, 1024, EDGE_LEFT), EAST, 1982, 493},
        MonitorCase{"east_left_taskbar", T, bar(1920, 0, 1982, 1024, EDGE_LEFT), EAST, 1920, 493},
        // Clamped into the primary monitor, these would end at x 0.
        MonitorCase{"west_bottom_overlay", O, bar(-1280, 984, 0, 1024, EDGE_BOTTOM), WEST, -700, 946},
        MonitorCase{"west_bottom_taskbar", T, bar(-1280, 984, 0, 1024, EDGE_BOTTOM), WEST, -700, 985},
        MonitorCase{"west_top_overlay", O, bar(-1280, 0, 0, 40, EDGE_TOP), WEST, -700, 40},
        MonitorCase{"west_top_taskbar", T, bar(-1280, 0, 0, 40, EDGE_TOP), WEST, -700, 1},
        MonitorCase{"west_left_overlay", O, bar(-1280, 0, -1218, 1024, EDGE_LEFT), WEST, -1218, 493},
        MonitorCase{"west_left_taskbar", T, bar(-1280, 0, -1218, 1024, EDGE_LEFT), WEST, -1280, 493},
        // Clamped into the primary monitor, these would end at y 0.
        MonitorCase{"north_bottom_overlay", O, bar(0, -40, 1280, 0, EDGE_BOTTOM), NORTH, 580, -78},
        MonitorCase{"north_bottom_taskbar", T, bar(0, -40, 1280, 0, EDGE_BOTTOM), NORTH, 580, -39},
        MonitorCase{"north_top_overlay", O, bar(0, -1024, 1280, -984, EDGE_TOP), NORTH, 580, -984},
        MonitorCase{"north_top_taskbar", T, bar(0, -1024, 1280, -984, EDGE_TOP), NORTH, 580, -1023},
        MonitorCase{"north_left_overlay", O, bar(0, -1024, 62, 0, EDGE_LEFT), NORTH, 62, -531},
        MonitorCase{"north_left_taskbar", T, bar(0, -1024, 62, 0, EDGE_LEFT), NORTH, 0, -531},
        // A query that filled nothing has no monitor: the primary one, as
        // before; so has an inverted rectangle.
        MonitorCase{"all_zero_overlay", O, bar(0, 0, 0, 0, 0), PRIMARY, 0, 521},
        MonitorCase{"all_zero_taskbar", T, bar(0, 0, 0, 0, 0), PRIMARY, 0, 0},
        MonitorCase{"inverted_on_east_taskbar", T, bar(3200, 1024, 1920, 984, EDGE_BOTTOM), PRIMARY, 1800, 1024}),
    [](const ::testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });

}  // namespace

// On a panel that holds the tray icon the word window leaves the icon clear.
TEST(Placement, OnTheTaskbarTheWindowLeavesTheTrayIconClear) {
    struct Row {
        const char* name;
        TaskbarInfo taskbar;
        std::optional<ScreenRect> icon;
        DisplayMode mode;
        std::pair<int, int> at;  // a 100 x 30 window
    };
    const TaskbarInfo shelf = bar(660, 1040, 1260, 1080, EDGE_BOTTOM);
    const TaskbarInfo dock = bar(0, 300, 48, 780, EDGE_LEFT);
    const Row rows[] = {
        {"icon off the centre: centred",
         shelf,
         ScreenRect{1200, 1048, 1224, 1072},
         DisplayMode::taskbar,
         {910, 1045}},
        {"icon at the centre: beside it, on the nearer side",
         shelf,
         ScreenRect{900, 1048, 924, 1072},
         DisplayMode::taskbar,
         {924, 1045}},
        {"icon just right of the centre: left of it",
         shelf,
         ScreenRect{990, 1048, 1014, 1072},
         DisplayMode::taskbar,
         {890, 1045}},
        {"no room beside it: just outside the panel",
         bar(660, 1040, 780, 1080, EDGE_BOTTOM),
         ScreenRect{700, 1048, 724, 1072},
         DisplayMode::taskbar,
         {910, 1010}},
        {"down a side dock", dock, ScreenRect{0, 530, 24, 554}, DisplayMode::taskbar, {0, 500}},
        {"outside the panel nothing moves",
         shelf,
         ScreenRect{900, 1048, 924, 1072},
         DisplayMode::overlay,
         {910, 1010}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(place_word_window(row.mode, row.taskbar, FULL_HD, Size{100, 30}, row.icon), row.at) << row.name;
}

namespace {

// A bar that hides, as Wine answers it: a one-pixel sliver along its edge.
AppBarAnswer hiding(std::uint32_t edge, std::uint32_t dpi, std::optional<ScreenRect> work = std::nullopt) {
    AppBarAnswer a;
    switch (edge) {
        case EDGE_TOP:
            a = {0, 0, 1024, 1, edge};
            break;
        case EDGE_LEFT:
            a = {0, 0, 1, 768, edge};
            break;
        case EDGE_RIGHT:
            a = {1023, 0, 1024, 768, edge};
            break;
        default:
            a = {0, 767, 1024, 768, edge};
            break;
    }
    a.auto_hide = true;
    a.monitor = SMALL;
    a.work_area = work.value_or(SMALL);
    a.dpi = dpi;
    return a;
}

struct HidingCase {
    const char* name;
    AppBarAnswer answer;
    int x, y;  // in both modes: a bar that hides is nothing to stand on
};

std::ostream& operator<<(std::ostream& out, const HidingCase& c) { return out << c.name; }

class BesideAHidingBar : public ::testing::TestWithParam<HidingCase> {};

TEST_P(BesideAHidingBar, StandsJustOutsideWhereItShows) {
    const HidingCase& c = GetParam();
    lumivale::testing::FakeTaskbar shell;
    shell.answer = c.answer;
    const TaskbarInfo taskbar = get_taskbar_info(&shell);
    EXPECT_TRUE(taskbar.hides);
    for (const DisplayMode mode : {O, T})
        EXPECT_EQ(place_word_window(mode, taskbar, SMALL, WORD), std::make_pair(c.x, c.y))
            << display_mode_name(mode);
}

// 48 px at 96 DPI, 72 at 144, 96 at 192.
INSTANTIATE_TEST_SUITE_P(
    Examples, BesideAHidingBar,
    ::testing::Values(
        HidingCase{"bottom_96", hiding(EDGE_BOTTOM, 96), 452, 682},
        HidingCase{"bottom_144", hiding(EDGE_BOTTOM, 144), 452, 658},
        HidingCase{"bottom_192", hiding(EDGE_BOTTOM, 192), 452, 634},
        HidingCase{"top_96", hiding(EDGE_TOP, 96), 452, 48}, HidingCase{"top_144", hiding(EDGE_TOP, 144), 452, 72},
        HidingCase{"top_192", hiding(EDGE_TOP, 192), 452, 96}, HidingCase{"left_96", hiding(EDGE_LEFT, 96), 48, 365},
        HidingCase{"left_144", hiding(EDGE_LEFT, 144), 72, 365},
        HidingCase{"left_192", hiding(EDGE_LEFT, 192), 96, 365},
        HidingCase{"right_96", hiding(EDGE_RIGHT, 96), 856, 365},
        HidingCase{"right_144", hiding(EDGE_RIGHT, 144), 832, 365},
        HidingCase{"right_192", hiding(EDGE_RIGHT, 192), 808, 365},
        // Another appbar along the same edge takes more room: beyond it.
        HidingCase{"bottom_beyond_another_appbar", hiding(EDGE_BOTTOM, 96, ScreenRect{0, 0, 1024, 708}), 452, 670},
        HidingCase{"left_beyond_another_appbar", hiding(EDGE_LEFT, 144, ScreenRect{90, 0, 1024, 768}), 90, 365},
        // A shell that gives the bar as it shows, thicker than 48 px.
        HidingCase{"bottom_as_shown",
                   [] {
                       AppBarAnswer a = hiding(EDGE_BOTTOM, 96);
                       a.top = 708;
                       return a;
                   }(),
                   452, 670},
        // A work area that lies outside the monitor is no room at all.
        HidingCase{"bottom_bad_work_area", hiding(EDGE_BOTTOM, 96, ScreenRect{0, 0, 5000, 5000}), 452, 682}),
    [](const ::testing::TestParamInfo<HidingCase>& info) { return std::string(info.param.name); });

TEST(BesideAHidingBar, WithoutItsMonitorTheShellsAnswerStands) {
    lumivale::testing::FakeTaskbar shell;
    shell.answer = hiding(EDGE_BOTTOM, 96);
    shell.answer.monitor.reset();
    EXPECT_EQ(get_taskbar_info(&shell), bar(0, 767, 1024, 768, EDGE_BOTTOM));
}

// On a bar along the left or right side the window is never wider than the
// bar; beside it, or on a bar that hides, the screen's room holds.
TEST(WidestInPlace, OnAVerticalBarTheBarsWidth) {
    const TaskbarInfo left = bar(0, 0, 62, 768, EDGE_LEFT), right = bar(962, 0, 1024, 768, EDGE_RIGHT);
    TaskbarInfo hidden_left = left;
    hidden_left.hides = true;
    struct Case {
        const char* what;
        DisplayMode mode;
        TaskbarInfo taskbar;
        int widest;
    } cases[] = {
        {"on a left bar", T, left, 62},
        {"on a right bar", T, right, 62},
        {"beside a left bar", O, left, 1024 - 62 - 2 * WORD_WINDOW_MARGIN},
        {"beside a right bar", O, right, 1024 - 62 - 2 * WORD_WINDOW_MARGIN},
        {"on a bottom bar", T, BOTTOM, 1024 - 2 * WORD_WINDOW_MARGIN},
        {"on a left bar that hides", T, hidden_left, 1024 - 62 - 2 * WORD_WINDOW_MARGIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int widest = widest_in_place(c.mode, c.taskbar, SMALL);
        EXPECT_EQ(widest, c.widest);
        // A window cut to that width stands on the bar, not over the desktop.
        const auto [x, y] = place_word_window(c.mode, c.taskbar, SMALL, Size{std::min(widest, 120), 38});
        if (c.mode == T && !c.taskbar.hides && c.taskbar.edge != EDGE_BOTTOM) {
            EXPECT_GE(x, c.taskbar.left);
            EXPECT_LE(x + std::min(widest, 120), c.taskbar.right);
        }
        (void)y;
    }
}

}  // namespace
