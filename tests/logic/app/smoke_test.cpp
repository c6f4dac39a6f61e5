/*
 * Starts a controller with no list or settings written and checks its fallbacks.
 */
#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;

TEST(Controller, ConstructsWithNoFiles) {
    Harness h;
    auto& tray = h.start();
    // Without a list there is no current entry, which displays as a dash.
    EXPECT_EQ(LumivaleTray::display_word(tray.current_entry()), "—");
    EXPECT_EQ(tray.interval_seconds.load(), 30);
}
