// Where a host's call opens the tray menu.
#include <gtest/gtest.h>

#include "platform/geometry.h"
#include "tray/menu_origin.h"

using namespace lumivale;

TEST(MenuOrigin, AtTheHostsPointOnlyOnAPanelNearThePointer) {
    const ScreenRect monitor{0, 0, 1920, 1080};
    const ScreenRect below_top_bar{0, 26, 1920, 1080};  // a 26-pixel bar at the top
    const MenuPoint pointer{1850, 12};                  // on an icon in that bar
    struct Case {
        MenuPoint asked;
        MenuPoint opened;
    } cases[] = {
        {{1840, 20}, {1840, 20}},  // on the bar, beside the pointer: the host's point
        {{0, 25}, pointer},        // on the bar but at its far end
        {{0, 0}, pointer},         // no point at all
        {{1850, 40}, pointer},     // near, but below the bar
        {{1850, 1079}, pointer},   // the other end of the screen
        {{-5000, 12}, pointer},    // off every monitor
    };
    for (const Case& c : cases) {
        const MenuPoint got = menu_origin(c.asked, pointer, monitor, below_top_bar);
        EXPECT_EQ(got, c.opened) << c.asked.x << "," << c.asked.y << " gave " << got.x << "," << got.y;
    }
    // A monitor without panels: always the pointer.
    EXPECT_EQ(menu_origin({1840, 20}, pointer, monitor, monitor), pointer);
}
