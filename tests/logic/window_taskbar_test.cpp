// What the taskbar query reports, with and without the shell.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/fake_platform.h"
#include "window/taskbar.h"

using namespace lumivale;
using namespace lumivale::testing;

// The Windows adapter also checks them against the shell's own.
TEST(TaskbarInfo, ConstantsHaveTheShellValues) {
    // The literals are spelled out because the tables below mix names and bare numbers for the
    // edge: an answer of 1 must come back as EDGE_TOP, and 3 as EDGE_BOTTOM.
    EXPECT_EQ(EDGE_LEFT, 0u);
    EXPECT_EQ(EDGE_TOP, 1u);
    EXPECT_EQ(EDGE_RIGHT, 2u);
    EXPECT_EQ(EDGE_BOTTOM, 3u);
}

TEST(TaskbarInfo, WithoutTheShellItIsTheFixedGeometry) {
    // The last two values are width and height, which must agree with the rectangle: 1920 - 0 =
    // 1920 and 920 - 872 = 48. The parentheses keep the commas of the braces inside one macro
    // argument.
    EXPECT_EQ(get_taskbar_info(nullptr), (TaskbarInfo{0, 872, 1920, 920, EDGE_BOTTOM, 1920, 48}));
}

// The rectangle and edge are copied, and only the extents are computed, as right - left and bottom
// - top: 1024 - 962 = 62 for the right-hand bar. The subtraction has to be done in 64 bits, since
// INT32_MAX - INT32_MIN is 4294967295 and would overflow an int.
TEST(TaskbarInfo, PassesTheShellsAnswerOnUnchanged) {
    struct Row {
        AppBarAnswer answer;
        TaskbarInfo expected;
    };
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
        // A new fake for each row keeps the count below from adding up across rows.
        FakeTaskbar shell;
        shell.answer = row.answer;
        EXPECT_EQ(get_taskbar_info(&shell), row.expected);
        EXPECT_EQ(shell.queries, 1);
    }
}

// One fake serves both calls, so a result remembered from the first would still say EDGE_BOTTOM in
// the second.
TEST(TaskbarInfo, AsksTheShellAfreshEachTime) {
    FakeTaskbar shell;
    shell.answer = {0, 728, 1024, 768, 3};
    EXPECT_EQ(get_taskbar_info(&shell).top, 728);
    shell.answer = {0, 0, 1024, 40, 1};
    EXPECT_EQ(get_taskbar_info(&shell).edge, EDGE_TOP);
    EXPECT_EQ(shell.queries, 2);
}

// ---------------------------------------------------------------- the desktop's panels

TEST(TaskbarFromWorkArea, TheThickestStripOutsideTheWorkAreaIsTheTaskbar) {
    // The four margins between screen and work area are compared. With a work area of {64, 24,
    // 2560, 1440} they are left 64, top 24, right 0 and bottom 0, so left wins, and its strip runs
    // the full screen height, not just from 24. Bottom wins its ties, and with no margin at all
    // the result is a strip of zero height on the screen's bottom edge.
    struct Row {
        const char* name;
        // Both are in desktop coordinates, so a screen that starts at x = 1920 with work from 1968
        // has a left panel of 48, not 1968.
        ScreenRect screen, work;
        TaskbarInfo expected;
    };
    const ScreenRect big{0, 0, 2560, 1440};
    const Row rows[] = {
        {"bottom", big, {0, 0, 2560, 1408}, {0, 1408, 2560, 1440, EDGE_BOTTOM, 2560, 32}},
        {"top", big, {0, 32, 2560, 1440}, {0, 0, 2560, 32, EDGE_TOP, 2560, 32}},
        {"left", big, {32, 0, 2560, 1440}, {0, 0, 32, 1440, EDGE_LEFT, 32, 1440}},
        {"right", big, {0, 0, 2512, 1440}, {2512, 0, 2560, 1440, EDGE_RIGHT, 48, 1440}},
        {"thicker left panel beside a top one", big, {64, 24, 2560, 1440}, {0, 0, 64, 1440, EDGE_LEFT, 64, 1440}},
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

namespace {
// Stands in for the desktop. An empty answer means there is no screen, and such a query is counted
// too.
struct FakeDesktop final : DesktopQuery {
    std::optional<ScreenAreas> answer;
    int queries = 0;
    std::optional<ScreenAreas> primary_screen() override {
        ++queries;
        return answer;
    }
};
}  // namespace

TEST(TaskbarInfo, AsksTheDesktopAfreshWhenThereIsNoShell) {
    FakeDesktop desktop;
    desktop.answer = ScreenAreas{{0, 0, 2560, 1440}, {0, 32, 2560, 1440}};
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop), (TaskbarInfo{0, 0, 2560, 32, EDGE_TOP, 2560, 32}));
    desktop.answer = ScreenAreas{{0, 0, 1024, 768}, {0, 0, 1024, 740}};
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop), (TaskbarInfo{0, 740, 1024, 768, EDGE_BOTTOM, 1024, 28}));
    EXPECT_EQ(desktop.queries, 2);

    // No screen to ask: the fixed geometry.
    desktop.answer.reset();
    EXPECT_EQ(get_taskbar_info(nullptr, &desktop), (TaskbarInfo{0, 872, 1920, 920, EDGE_BOTTOM, 1920, 48}));

    // The shell, where there is one, is what counts.
    FakeTaskbar shell;
    // The desktop's answer is still empty here, so a top of 728 can only come from the shell; the
    // fixed geometry would give 872.
    shell.answer = {0, 728, 1024, 768, 3};
    EXPECT_EQ(get_taskbar_info(&shell, &desktop).top, 728);
    // Two answered queries and one empty one make three; the call with a shell must not add a
    // fourth.
    EXPECT_EQ(desktop.queries, 3);
}
