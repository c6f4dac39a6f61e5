// What the taskbar query reports, with and without the shell.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/fake_platform.h"
#include "window/taskbar.h"

using namespace lumivale;
using namespace lumivale::testing;

TEST(TaskbarInfo, ConstantsHaveTheShellValues) {
    EXPECT_EQ(ABM_GETTASKBARPOS, 5u);
    EXPECT_EQ(ABE_LEFT, 0u);
    EXPECT_EQ(ABE_TOP, 1u);
    EXPECT_EQ(ABE_RIGHT, 2u);
    EXPECT_EQ(ABE_BOTTOM, 3u);
}

TEST(TaskbarInfo, WithoutTheShellItIsTheFixedGeometry) {
    EXPECT_EQ(get_taskbar_info(nullptr), (TaskbarInfo{0, 872, 1920, 920, ABE_BOTTOM, 1920, 48}));
}

TEST(TaskbarInfo, PassesTheShellsAnswerOnUnchanged) {
    struct Row {
        AppBarAnswer answer;
        TaskbarInfo expected;
    };
    const Row rows[] = {
        {{0, 0, 1024, 40, 1}, {0, 0, 1024, 40, ABE_TOP, 1024, 40}},
        {{0, 0, 62, 768, 0}, {0, 0, 62, 768, ABE_LEFT, 62, 768}},
        {{962, 0, 1024, 768, 2}, {962, 0, 1024, 768, ABE_RIGHT, 62, 768}},
        {{0, 728, 1024, 768, 3}, {0, 728, 1024, 768, ABE_BOTTOM, 1024, 40}},
        // Out-of-range edges travel on; placement decides what they mean.
        {{0, 728, 1024, 768, 9}, {0, 728, 1024, 768, 9, 1024, 40}},
        // A query that filled nothing is all zeros at the left edge, not the
        // fixed geometry.
        {{}, {0, 0, 0, 0, ABE_LEFT, 0, 0}},
        // Nothing is corrected: an inverted rectangle has negative extents.
        {{500, 400, 100, 300, 3}, {500, 400, 100, 300, ABE_BOTTOM, -400, -100}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 3},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 3, 4294967295LL, 4294967295LL}},
    };
    for (const Row& row : rows) {
        FakeTaskbar shell;
        shell.answer = row.answer;
        EXPECT_EQ(get_taskbar_info(&shell), row.expected);
        EXPECT_EQ(shell.queries, 1);
    }
}

TEST(TaskbarInfo, AsksTheShellAfreshEachTime) {
    FakeTaskbar shell;
    shell.answer = {0, 728, 1024, 768, 3};
    EXPECT_EQ(get_taskbar_info(&shell).top, 728);
    shell.answer = {0, 0, 1024, 40, 1};
    EXPECT_EQ(get_taskbar_info(&shell).edge, ABE_TOP);
    EXPECT_EQ(shell.queries, 2);
}
