// What the X server says of itself and of its pointer, on a bare X server
// (no window manager, not Xwayland).
#include "platform/x11/server_queries.h"
#include "platform/x11/properties.h"
#include "tests/x11/x_connection_test.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

using namespace lumivale::x11;

class X11ServerQueries : public lumivale::x11test::XConnectionTest {};

TEST_F(X11ServerQueries, NamesTheExtensionsTheServerHasAndNoOthers) {
    EXPECT_TRUE(has_extension(c_, "BIG-REQUESTS"));  // every X.Org server has it
    EXPECT_FALSE(has_extension(c_, "XWAYLAND"));
    EXPECT_FALSE(has_extension(c_, "LUMIVALE-NO-SUCH-EXTENSION"));
}

TEST_F(X11ServerQueries, ThePointerIsOverAWindowOnlyWhereOneIsMapped) {
    const xcb_screen_t* screen = first_screen(c_);
    ASSERT_NE(screen, nullptr);
    const xcb_window_t window = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c_, window);
    // The requests go in order: each question sees the pointer moved.
    xcb_warp_pointer(c_, XCB_WINDOW_NONE, screen->root, 0, 0, 0, 0, 125, 125);
    EXPECT_TRUE(pointer_over_window(c_));
    xcb_warp_pointer(c_, XCB_WINDOW_NONE, screen->root, 0, 0, 0, 0, 10, 10);
    EXPECT_FALSE(pointer_over_window(c_));  // on the bare root
    xcb_destroy_window(c_, window);
    xcb_flush(c_);
}

}  // namespace
