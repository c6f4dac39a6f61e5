// What the taskbar query reports, with and without the shell.
#include <gtest/gtest.h>

#include <climits>

#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "platform/taskbar_query.h"
#include "tests/support/fake_platform.h"
#include "window/taskbar.h"

using namespace lumivale;
using namespace lumivale::testing;

// The Windows adapter also checks them against the shell's own.
TEST(TaskbarInfo, ConstantsHaveTheShellValues) {
    // The numbers themselves matter here: the tables below feed raw edges 0 to 3 as the shell's
    // answer and expect these constants back without any translation.
    EXPECT_EQ(EDGE_LEFT, 0u);
    EXPECT_EQ(EDGE_TOP, 1u);
    EXPECT_EQ(EDGE_RIGHT, 2u);
    EXPECT_EQ(EDGE_BOTTOM, 3u);
}

TEST(TaskbarInfo, WithoutTheShellItIsTheFixedGeometry) {
    // The last two fields are the extents of the rectangle: 1920 - 0 = 1920 wide and 920 - 872 =
    // 48 high.
    EXPECT_EQ(get_taskbar_info(nullptr), (TaskbarInfo{0, 872, 1920, 920, EDGE_BOTTOM, 1920, 48}));
}

TEST(TaskbarInfo, PassesTheShellsAnswerOnUnchanged) {
    struct Row {
        AppBarAnswer answer;
        TaskbarInfo expected;
    };
    // An answer is left, top, right, bottom and edge; the expected value repeats those five and
    // adds width and height. For {962, 0, 1024, 768, 2} that gives 1024 - 962 = 62 and 768 - 0 =
    // 768. The last row spans the full 32-bit range: INT32_MAX - INT32_MIN is 4294967295, which
    // overflows a 32-bit subtraction, so the extents have to be computed in 64 bits.
    const Row rows[] = {
        {{0, 0, 1024, 40, 1}, {0, 0, 1024, 40, EDGE_TOP, 1024, 40}},
        {{0, 0, 62, 768, 0}, {0, 0, 62, 768, EDGE_LEFT, 62, 768}},
        {{962, 0, 1024, 768, 2}, {962, 0, 1024, 768, EDGE_RIGHT, 62, 768}},
        {{0, 728, 1024, 768, 3}, {0, 728, 1024, 768, EDGE_BOTTOM, 1024, 40}},
        // Out-of-range edges travel on; placement decides what they mean.
        {{0, 728, 1024, 768, 9}, {0, 728, 1024, 768, 9, 1024, 40}},
        // A query that filled nothing is all zeros at the left edge, not the
        // fixed geometry.
        {{}, {0, 0, 0, 0, EDGE_LEFT, 0, 0}},
        // Nothing is corrected: an inverted rectangle has negative extents.
        {{500, 400, 100, 300, 3}, {500, 400, 100, 300, EDGE_BOTTOM, -400, -100}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 3},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 3, 4294967295LL, 4294967295LL}},
    };
    for (const Row& row : rows) {
        // A new fake for each row starts the query count again, so the count checked below belongs
        // to this row's single call.
        FakeTaskbar shell;
        shell.answer = row.answer;
        EXPECT_EQ(get_taskbar_info(&shell), row.expected);
        EXPECT_EQ(shell.queries, 1);
    }
}

// An answer kept from the first call would still report the bottom edge after the bar has moved to
// the top.
TEST(TaskbarInfo, AsksTheShellAfreshEachTime) {
    FakeTaskbar shell;
    shell.answer = {0, 728, 1024, 768, 3};
    EXPECT_EQ(get_taskbar_info(&shell).top, 728);
    shell.answer = {0, 0, 1024, 40, 1};
    EXPECT_EQ(get_taskbar_info(&shell).edge, EDGE_TOP);
    EXPECT_EQ(shell.queries, 2);
}

// ---------------------------------------------------------------- the desktop's panels

TEST(TaskbarFromWorkArea, ABarAlongTheTopOrBottomBeforeASideDockThenTheThickestStrip) {
    // Both rectangles are in desktop coordinates, so a screen that doesn't start at 0 keeps its
    // offset in the expected bar.
    struct Row {
        const char* name;
        ScreenRect screen, work;
        TaskbarInfo expected;
    };
    const ScreenRect big{0, 0, 2560, 1440};
    // A strip is the gap between the screen and its work area: 1440 - 1408 = 32 at the bottom. It
    // runs the full length of its screen edge, so the top bar starts at x 0 even where a left dock
    // moves the work area to 64. Thickness decides between two side docks, 40 against 2560 - 2500
    // = 60, but a 24 px top bar still beats a 64 px dock. With no gap, or an empty work area, the
    // result is a bar of zero height on the screen's bottom edge.
    const Row rows[] = {
        {"bottom", big, {0, 0, 2560, 1408}, {0, 1408, 2560, 1440, EDGE_BOTTOM, 2560, 32}},
        {"top", big, {0, 32, 2560, 1440}, {0, 0, 2560, 32, EDGE_TOP, 2560, 32}},
        {"left", big, {32, 0, 2560, 1440}, {0, 0, 32, 1440, EDGE_LEFT, 32, 1440}},
        {"right", big, {0, 0, 2512, 1440}, {2512, 0, 2560, 1440, EDGE_RIGHT, 48, 1440}},
        {"thicker left dock beside a top bar: the bar",
         big,
         {64, 24, 2560, 1440},
         {0, 0, 2560, 24, EDGE_TOP, 2560, 24}},
        {"thicker right dock beside a bottom bar: the bar",
         big,
         {0, 0, 2480, 1416},
         {0, 1416, 2560, 1440, EDGE_BOTTOM, 2560, 24}},
        {"left and right: the thicker", big, {40, 0, 2500, 1440}, {2500, 0, 2560, 1440, EDGE_RIGHT, 60, 1440}},
        {"equal top and bottom: bottom", big, {0, 32, 2560, 1408}, {0, 1408, 2560, 1440, EDGE_BOTTOM, 2560, 32}},
        {"equal left and bottom: bottom", big, {40, 0, 2560, 1400}, {0, 1400, 2560, 1440, EDGE_BOTTOM, 2560, 40}},
        {"no panel", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {0, 768, 1024, 768, EDGE_BOTTOM, 1024, 0}},
        {"a work area with no room", {0, 0, 1024, 768}, {0, 0, 0, 0}, {0, 768, 1024, 768, EDGE_BOTTOM, 1024, 0}},
        {"screen right of another, panel at its bottom",
         {1920, 0, 3200, 1024},
         {1920, 0, 3200, 984},
         {1920, 984, 3200, 1024, EDGE_BOTTOM, 1280, 40}},
        {"screen right of another, panel at its left",
         {1920, 200, 3200, 1224},
         {1968, 200, 3200, 1224},
         {1920, 200, 1968, 1224, EDGE_LEFT, 48, 1024}},
        {"screen right of another, no panel",
         {1920, 200, 3200, 1224},
         {1920, 200, 3200, 1224},
         {1920, 1224, 3200, 1224, EDGE_BOTTOM, 1280, 0}},
    };
    for (const Row& row : rows) EXPECT_EQ(taskbar_from_work_area(row.screen, row.work), row.expected) << row.name;
}

TEST(TaskbarInfo, AsksTheDesktopAfreshWhenThereIsNoShell) {
    FakeDesktop desktop;
    // The screen comes first and the work area second; the gap of 32 at the top is the bar.
    desktop.answer = ScreenAreas{{0, 0, 2560, 1440}, {0, 32, 2560, 1440}};
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop), (TaskbarInfo{0, 0, 2560, 32, EDGE_TOP, 2560, 32}));
    desktop.answer = ScreenAreas{{0, 0, 1024, 768}, {0, 0, 1024, 740}};
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop), (TaskbarInfo{0, 740, 1024, 768, EDGE_BOTTOM, 1024, 28}));
    EXPECT_EQ(desktop.queries, 2);

    // No screen to ask: the fixed geometry.
    desktop.answer.reset();
    // This call still asks the desktop, gets no answer, and only then falls back.
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop), (TaskbarInfo{0, 872, 1920, 920, EDGE_BOTTOM, 1920, 48}));

    // The shell, where there is one, is what counts.
    FakeTaskbar shell;
    shell.answer = {0, 728, 1024, 768, 3};
    EXPECT_EQ(get_taskbar_info(&shell, &desktop).top, 728);
    // Two answered queries and the empty one make three; the call with a shell must not add a
    // fourth.
    EXPECT_EQ(desktop.queries, 3);
}

// ---------------------------------------------------------------- what the desktop shows

namespace {

// Widens to 64 bits before subtracting, as the extents of TaskbarInfo need, and saves the tables
// from spelling out width and height.
TaskbarInfo rect_bar(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::uint32_t edge) {
    return TaskbarInfo{l, t, r, b, edge, std::int64_t{r} - l, std::int64_t{b} - t};
}

constexpr ScreenRect HD{0, 0, 1920, 1080};
// It overlaps whatever strip the screen has, so overlap alone must not count as holding the strip.
const DeskWindow WHOLE_SCREEN{HD, false};  // a compositor's overlay, a desktop window

}  // namespace

TEST(TaskbarFromDesktop, ThePanelWithTheTrayIconAStripsWindowAndADockWithoutAStrut) {
    using Windows = std::optional<std::vector<DeskWindow>>;
    struct Row {
        const char* name;
        ScreenRect work;
        // No list means the windows could not be learned, and the bar then counts as one to stand
        // on. A known list without a window along the strip means the opposite.
        Windows windows;
        std::optional<ScreenRect> icon;
        // Holds the bar, whether the word window may stand on it, and the icon's rectangle, which
        // is kept only when the icon lies on the chosen bar.
        Taskbar expected;
    };
    // Lies inside a right strip from 1880 to 1920, so it can outweigh the usual preference for a
    // top bar.
    const ScreenRect icon_right{1890, 500, 1914, 524};
    // A plain window 1240 - 600 = 640 px long, a third of 1920, holds the strip; one of 100 px
    // doesn't. Where the work area leaves no gap, a dock's own rectangle can serve as the bar: 600
    // px along the bottom is enough, while a 120 px dock with only the tray is passed over, even
    // with the icon in it, and the zero-height bar results. Docks beyond x 1920 belong to another
    // monitor and don't count.
    const Row rows[] = {
        // Ubuntu's layout: the shell draws its top bar and the dock; Xwayland
        // holds only the program's own small window.
        {"shell-drawn top bar and left dock",
         {84, 32, 1920, 1080},
         Windows{{{{900, 40, 1000, 70}, false}}},
         std::nullopt,
         {rect_bar(0, 0, 1920, 32, EDGE_TOP), false, std::nullopt}},
        {"shell-drawn bottom panel under a whole-screen overlay",
         {0, 0, 1920, 1040},
         Windows{{WHOLE_SCREEN}},
         std::nullopt,
         {rect_bar(0, 1040, 1920, 1080, EDGE_BOTTOM), false, std::nullopt}},
        {"a dock in the strip",
         {0, 0, 1920, 1040},
         Windows{{WHOLE_SCREEN, {{0, 1040, 1920, 1080}, true}}},
         std::nullopt,
         {rect_bar(0, 1040, 1920, 1080, EDGE_BOTTOM), true, std::nullopt}},
        {"a plain window along a third of the strip",
         {0, 0, 1920, 1040},
         Windows{{{{600, 1042, 1240, 1080}, false}}},
         std::nullopt,
         {rect_bar(0, 1040, 1920, 1080, EDGE_BOTTOM), true, std::nullopt}},
        {"a small window in the strip only",
         {0, 0, 1920, 1040},
         Windows{{{{900, 1045, 1000, 1075}, false}}},
         std::nullopt,
         {rect_bar(0, 1040, 1920, 1080, EDGE_BOTTOM), false, std::nullopt}},
        {"windows not known",
         {0, 32, 1920, 1080},
         std::nullopt,
         std::nullopt,
         {rect_bar(0, 0, 1920, 32, EDGE_TOP), true, std::nullopt}},
        {"the icon in a right panel beside a top bar",
         {0, 32, 1880, 1080},
         Windows{{{{0, 0, 1920, 32}, true}, {{1880, 32, 1920, 1080}, true}}},
         icon_right,
         {rect_bar(1880, 0, 1920, 1080, EDGE_RIGHT), true, icon_right}},
        {"the icon off every panel: the bar",
         {0, 32, 1880, 1080},
         Windows{{{{0, 0, 1920, 32}, true}}},
         ScreenRect{500, 500, 524, 524},
         {rect_bar(0, 0, 1920, 32, EDGE_TOP), true, std::nullopt}},
        // A shelf that reserves nothing: its own rectangle.
        {"a dock along the bottom, no strut",
         {0, 0, 1920, 1080},
         Windows{{WHOLE_SCREEN, {{660, 1040, 1260, 1080}, true}}},
         ScreenRect{1200, 1048, 1224, 1072},
         {rect_bar(660, 1040, 1260, 1080, EDGE_BOTTOM), true, ScreenRect{1200, 1048, 1224, 1072}}},
        {"a dock along the left, no strut, icon unknown",
         {0, 0, 1920, 1080},
         Windows{{{{0, 300, 48, 780}, true}, {{10, 10, 30, 30}, true}}},
         std::nullopt,
         {rect_bar(0, 300, 48, 780, EDGE_LEFT), true, std::nullopt}},
        {"a dock along the top, no strut",
         {0, 0, 1920, 1080},
         Windows{{{{700, 0, 1220, 30}, true}}},
         std::nullopt,
         {rect_bar(700, 0, 1220, 30, EDGE_TOP), true, std::nullopt}},
        {"the icon in a dock without a strut, beside a top bar",
         {0, 32, 1920, 1080},
         Windows{{{{0, 0, 1920, 32}, true}, {{660, 1040, 1260, 1080}, true}}},
         ScreenRect{1200, 1048, 1224, 1072},
         {rect_bar(660, 1040, 1260, 1080, EDGE_BOTTOM), true, ScreenRect{1200, 1048, 1224, 1072}}},
        {"a lone tray in a small dock: no panel",
         {0, 0, 1920, 1080},
         Windows{{{{1800, 0, 1920, 32}, true}}},
         ScreenRect{1804, 4, 1828, 28},
         {rect_bar(0, 1080, 1920, 1080, EDGE_BOTTOM), true, std::nullopt}},
        {"a dock on another monitor only",
         {0, 0, 1920, 1080},
         Windows{{{{2000, 1040, 2600, 1080}, true}}},
         std::nullopt,
         {rect_bar(0, 1080, 1920, 1080, EDGE_BOTTOM), true, std::nullopt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(taskbar_from_desktop(ScreenAreas{HD, row.work, row.windows}, row.icon), row.expected);
    }
}

TEST(TaskbarInfo, TheDesktopsAnswerWithTheTrayIconPicksItsPanel) {
    FakeDesktop desktop;
    // Leaves two strips, 32 px at the top and 1920 - 1880 = 40 px at the right, so the icon alone
    // decides between the two calls below.
    desktop.answer = ScreenAreas{HD, {0, 32, 1880, 1080}, std::nullopt};
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop).edge, EDGE_TOP);
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop, ScreenRect{1890, 500, 1914, 524}).edge, EDGE_RIGHT);
    // With neither source the fixed geometry is used, and it counts as a bar to stand on, just as
    // when the windows are not known.
    EXPECT_EQ(find_taskbar(nullptr, nullptr).info, rect_bar(0, 872, 1920, 920, EDGE_BOTTOM));
    EXPECT_TRUE(find_taskbar(nullptr, nullptr).standable);
}
