// The X11 property reader and the window hints and desktop reading built on
// it, on a bare X server: what a property read gives for each type and
// format, that the hints add to the atoms a window holds, which work area
// the current desktop's number picks, and which windows may hold a panel.
#include "platform/x11/properties.h"
#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "platform/x11/window_hints.h"
#include "platform/x11/work_areas.h"
#include "tests/x11/x_connection_test.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace lumivale::x11;
using Values = std::optional<std::vector<std::uint32_t>>;

class X11Properties : public lumivale::x11test::XConnectionTest {
protected:
    void SetUp() override {
        XConnectionTest::SetUp();
        if (HasFatalFailure()) return;
        const xcb_screen_t* screen = first_screen(c_);
        ASSERT_NE(screen, nullptr);
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    void TearDown() override {
        if (!c_ || window_ == XCB_WINDOW_NONE) return;
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
    }

    void set(const char* property, xcb_atom_t type, std::uint8_t format, const void* data, std::uint32_t count) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, intern(c_, property), type, format, count, data);
    }
    std::vector<std::uint32_t> atoms(const std::vector<std::string>& names) {
        const std::vector<xcb_atom_t> a = intern_all(c_, names);
        return {a.begin(), a.end()};
    }

    xcb_window_t window_ = XCB_WINDOW_NONE;
};

TEST_F(X11Properties, InternsEachNameOnceInOrder) {
    const std::vector<xcb_atom_t> a = intern_all(c_, {"LUMIVALE_TEST_A", "LUMIVALE_TEST_B", "LUMIVALE_TEST_A"});
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NE(a[0], XCB_ATOM_NONE);
    EXPECT_NE(a[0], a[1]);
    EXPECT_EQ(a[0], a[2]);
    EXPECT_EQ(intern(c_, "LUMIVALE_TEST_B"), a[1]);
}

// A value is read only as 32-bit values of the type asked for; an empty
// property is there, with no values, unlike a missing one.
TEST_F(X11Properties, ReadsThirtyTwoBitValuesOfTheAskedType) {
    const std::uint32_t numbers[] = {7, 0xffffffffu, 3};
    set("LUMIVALE_CARDINALS", XCB_ATOM_CARDINAL, 32, numbers, 3);
    set("LUMIVALE_TEXT", XCB_ATOM_STRING, 8, "abcd", 4);
    set("LUMIVALE_EMPTY", XCB_ATOM_ATOM, 32, nullptr, 0);
    const std::vector<std::uint32_t> all(numbers, numbers + 3);

    struct Case {
        const char* property;
        xcb_atom_t type;
        Values expected;
    } const cases[] = {
        {"LUMIVALE_CARDINALS", XCB_GET_PROPERTY_TYPE_ANY, all},
        {"LUMIVALE_CARDINALS", XCB_ATOM_CARDINAL, all},
        {"LUMIVALE_CARDINALS", XCB_ATOM_WINDOW, std::nullopt},       // another type
        {"LUMIVALE_TEXT", XCB_GET_PROPERTY_TYPE_ANY, std::nullopt},  // 8-bit
        {"LUMIVALE_EMPTY", XCB_ATOM_ATOM, std::vector<std::uint32_t>{}},
        {"LUMIVALE_MISSING", XCB_GET_PROPERTY_TYPE_ANY, std::nullopt},
    };
    // All asked before any is read, as the callers batch them.
    std::vector<PropertyRequest> requests;
    for (const Case& c : cases) requests.push_back(ask_property(c_, window_, intern(c_, c.property), c.type));
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(read_values(c_, requests[i]), cases[i].expected)
            << cases[i].property << " as type " << cases[i].type;

    EXPECT_EQ(property_values(c_, window_, intern(c_, "LUMIVALE_CARDINALS"), XCB_ATOM_CARDINAL, 2),
              (std::vector<std::uint32_t>{7, 0xffffffffu}));
}

// The hints keep what the window holds and add each atom once: the task
// list skips after the state it has, the dock type ahead of its types.
TEST_F(X11Properties, HintsAddToTheAtomsAWindowHolds) {
    const std::vector<std::uint32_t> state = atoms({"_NET_WM_STATE_ABOVE"});
    set("_NET_WM_STATE", XCB_ATOM_ATOM, 32, state.data(), 1);
    const std::vector<std::uint32_t> types = atoms({"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NORMAL"});
    set("_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 32, types.data(), 2);

    for (int i = 0; i < 2; ++i) {  // the second time changes nothing
        skip_task_lists(c_, window_);
        prefer_dock_type(c_, window_);
        EXPECT_EQ(property_values(c_, window_, intern(c_, "_NET_WM_STATE"), XCB_ATOM_ATOM),
                  atoms({"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}));
        EXPECT_EQ(property_values(c_, window_, intern(c_, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM),
                  atoms({"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NORMAL"}));
    }

    // A window with no state yet gets just the skips.
    xcb_delete_property(c_, window_, intern(c_, "_NET_WM_STATE"));
    skip_task_lists(c_, window_);
    EXPECT_EQ(property_values(c_, window_, intern(c_, "_NET_WM_STATE"), XCB_ATOM_ATOM),
              atoms({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}));
}

// _NET_WORKAREA holds four values a desktop; any client may set the current
// desktop's number on the root. One past the list, or so large that four
// times it wraps, names no work area and reads nothing beyond the list.
TEST_F(X11Properties, TheCurrentDesktopPicksItsWorkAreaOrNone) {
    const xcb_window_t root = first_screen(c_)->root;
    const std::uint32_t areas[] = {0, 0, 800, 570, 0, 30, 800, 570};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root, intern(c_, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 8,
                        areas);
    struct Case {
        std::uint32_t desktop;
        std::optional<lumivale::ScreenRect> expected;
    } const cases[] = {
        {0, lumivale::ScreenRect{0, 0, 800, 570}},
        {1, lumivale::ScreenRect{0, 30, 800, 600}},
        {2, std::nullopt},
        {0x40000000u, std::nullopt},  // four times it is 2^32
        {0xffffffffu, std::nullopt},  // the largest: one more is 0
    };
    for (const Case& c : cases) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root, intern(c_, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL,
                            32, 1, &c.desktop);
        const std::optional<lumivale::X11Desktop> desktop = read_desktop(c_, lumivale::ScreenRect{0, 0, 800, 600});
        ASSERT_TRUE(desktop);
        EXPECT_EQ(desktop->work_area, c.expected) << "desktop " << c.desktop;
    }
    xcb_delete_property(c_, root, intern(c_, "_NET_CURRENT_DESKTOP"));
    xcb_delete_property(c_, root, intern(c_, "_NET_WORKAREA"));
    xcb_flush(c_);
}

}  // namespace

namespace {

// The windows that may hold a panel: what shows, docks (also input-only
// ones), menus and tooltips too (they never lie along a strip), but not an
// unmapped window nor one of this process's own. On the suite's connection:
// the server resets when its last client leaves.
TEST_F(X11Properties, ListsTheWindowsThatShowAndTheDocksButNotTheProgramsOwn) {
    std::vector<xcb_window_t> windows;
    const auto make = [&](std::int16_t x, std::int16_t y, std::uint16_t w, std::uint16_t h, std::uint16_t cls,
                          bool override_redirect, bool dock, bool ours, bool map = true) {
        const xcb_window_t id = xcb_generate_id(c_);
        const std::uint32_t values[] = {override_redirect ? 1u : 0u};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, first_screen(c_)->root, x, y, w, h, 0, cls,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        if (dock) {
            const xcb_atom_t type = intern(c_, "_NET_WM_WINDOW_TYPE_DOCK");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, intern(c_, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                                1, &type);
        }
        if (ours) {
            const auto pid = static_cast<std::uint32_t>(getpid());
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, intern(c_, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                                &pid);
        }
        if (map) xcb_map_window(c_, id);
        windows.push_back(id);
    };
    constexpr std::uint16_t OUTPUT = XCB_WINDOW_CLASS_INPUT_OUTPUT, INPUT = XCB_WINDOW_CLASS_INPUT_ONLY;
    make(0, 560, 800, 40, OUTPUT, false, true, false);         // a panel
    make(100, 100, 200, 150, OUTPUT, true, false, false);      // a menu
    make(300, 0, 200, 30, INPUT, true, true, false);           // a dock's input window
    make(0, 0, 800, 600, INPUT, false, false, false);          // input only: shows nothing
    make(350, 520, 100, 30, OUTPUT, false, true, true);        // this process's word window
    make(10, 10, 50, 50, OUTPUT, false, false, false, false);  // never mapped
    xcb_flush(c_);

    const std::vector<lumivale::DeskWindow> expected{
        {{0, 560, 800, 600}, true}, {{100, 100, 300, 250}, false}, {{300, 0, 500, 30}, true}};
    // Only the windows made here: the server's own may be there too.
    const std::vector<lumivale::ScreenRect> made{{0, 560, 800, 600}, {100, 100, 300, 250}, {300, 0, 500, 30},
                                                 {0, 0, 800, 600},   {350, 520, 450, 550}, {10, 10, 60, 60}};
    std::vector<lumivale::DeskWindow> seen;
    for (const lumivale::DeskWindow& w : read_windows(c_))
        if (std::find(made.begin(), made.end(), w.rect) != made.end()) seen.push_back(w);
    EXPECT_EQ(seen, expected);
    for (const xcb_window_t w : windows) xcb_destroy_window(c_, w);
    xcb_flush(c_);
}

}  // namespace
