// When the word window keeps off the screen for full-screen work in front.
#include <gtest/gtest.h>

#include <optional>

#include "platform/geometry.h"
#include "platform/word_window.h"
#include "window/full_screen.h"

using namespace lumivale;

namespace {

// Left, top, right, bottom. The two monitors share the edge at x 1920 without overlapping.
constexpr ScreenRect PRIMARY{0, 0, 1920, 1080};
constexpr ScreenRect EAST{1920, 0, 3200, 1024};

// The two flags are separate claims, one by the window itself and one by the shell, so a case can
// set either without the rectangle covering the monitor.
FrontState in_front(ScreenRect rect, bool says_full = false, bool shell = false) {
    FrontState s;
    s.front = rect;
    s.front_full_screen = says_full;
    s.shell_full_screen = shell;
    return s;
}

TEST(StepsAside, ForFullScreenWorkOnItsOwnMonitorOnly) {
    // These two states leave the front window unset: presentation settings suffice without one,
    // while the shell's word does not.
    FrontState presentation;
    presentation.presentation = true;
    FrontState shell_alone;
    shell_alone.shell_full_screen = true;
    struct Case {
        const char* what;
        FrontState state;
        // The monitor the front window is on, which may differ from the word window's own.
        ScreenRect front_monitor;
        bool aside;
    } cases[] = {
        {"nothing in front", {}, PRIMARY, false},
        {"a film covering the monitor", in_front({0, 0, 1920, 1080}), PRIMARY, true},
        {"a window larger than the monitor", in_front({-8, -8, 1928, 1088}), PRIMARY, true},
        {"a maximized window leaves the taskbar", in_front({0, 0, 1920, 1040}), PRIMARY, false},
        {"one row short of the monitor", in_front({0, 1, 1920, 1080}), PRIMARY, false},
        {"says it is full-screen", in_front({0, 0, 1900, 1000}, true), PRIMARY, true},
        {"the shell says so of the window in front", in_front({0, 0, 800, 600}, false, true), PRIMARY, true},
        {"a film on the other monitor", in_front({1920, 0, 3200, 1024}, true, true), EAST, false},
        {"the shell alone, nothing in front", shell_alone, PRIMARY, false},
        {"presentation settings, whatever is in front", presentation, PRIMARY, true},
        {"a monitor of no size covers nothing", in_front({0, 0, 10, 10}), ScreenRect{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The word window is on PRIMARY in every case. A film on EAST therefore keeps it in place,
        // even with both flags set.
        EXPECT_EQ(steps_aside(c.state, PRIMARY, c.front_monitor), c.aside);
    }
}

}  // namespace
