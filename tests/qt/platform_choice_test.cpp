// Which Qt platform the program asks for in each kind of session.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/platform_choice.h"

using lumivale::qt::wants_x11_platform;

TEST(PlatformChoice, X11WhereReachableUnlessTheUserChose) {
    struct Case {
        const char* qt_qpa_platform;
        const char* display;
        bool x11;
    } const cases[] = {
        {nullptr, ":0", true},                                  // Wayland session with XWayland, or plain X11
        {nullptr, ":99", true},                                 // a stale DISPLAY: asked for too, Qt falls back
        {"", ":1", true},                                       // an empty choice is no choice
        {"wayland", ":0", false},                               // the user's choice stands
        {"offscreen", ":0", false}, {nullptr, nullptr, false},  // Wayland alone: Qt chooses
        {nullptr, "", false},       {"xcb", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wants_x11_platform(c.qt_qpa_platform, c.display), c.x11)
            << (c.qt_qpa_platform ? c.qt_qpa_platform : "(unset)") << " / " << (c.display ? c.display : "(unset)");
}

// The request is in place while the application is built and gone after,
// so that programs started later choose for themselves.
TEST(PlatformChoice, TheRequestLastsAsLongAsTheChoice) {
    ::setenv("DISPLAY", ":5", 1);
    ::unsetenv("QT_QPA_PLATFORM");
    {
        const lumivale::qt::X11PlatformChoice choice;
        ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
        // X11 first; where DISPLAY names no server, Qt goes on to Wayland.
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb;wayland");
    }
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);

    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    {
        const lumivale::qt::X11PlatformChoice choice;
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland");
    }
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland");
}
