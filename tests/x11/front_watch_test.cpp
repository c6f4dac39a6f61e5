// The front watch on a real X server with no window manager: this test plays
// the window manager from a second connection, naming the active window on
// the root and setting that window's state, as an EWMH window manager does.
#include "platform/x11/front_watch.h"
#include "platform/x11/properties.h"
#include "tests/x11/x_connection_test.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using lumivale::x11::FrontWatch;

// Works with two connections: the watch listens on c_, while other_ plays the window manager and
// the other programs. A test changes something through other_, lets heard pass the resulting
// events to the watch, and then asks read for the front window.
class FrontWatchTest : public lumivale::x11test::XConnectionTest {
protected:
    void SetUp() override {
        XConnectionTest::SetUp();
        // A fatal failure in the base class only returns from that call, so it has to be checked
        // before c_ is used.
        if (HasFatalFailure()) return;
        other_ = xcb_connect(nullptr, nullptr);
        ASSERT_TRUE(other_ && !xcb_connection_has_error(other_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        // Atoms belong to the server, not to a connection, so those interned on c_ are valid on
        // other_ too.
        active_ = lumivale::x11::intern(c_, "_NET_ACTIVE_WINDOW");
        state_ = lumivale::x11::intern(c_, "_NET_WM_STATE");
        fullscreen_ = lumivale::x11::intern(c_, "_NET_WM_STATE_FULLSCREEN");
        type_ = lumivale::x11::intern(c_, "_NET_WM_WINDOW_TYPE");
        desktop_ = lumivale::x11::intern(c_, "_NET_WM_WINDOW_TYPE_DESKTOP");
        // Clears what an earlier client may have left on the root before the watch is built, so
        // that it starts with no active window. The drain after it makes heard report only what a
        // test does.
        set_active(XCB_WINDOW_NONE);
        watch_.emplace(c_);
        drain();
    }
    void TearDown() override {
        // The watch goes first, while its connection and the windows' server are still in use. The
        // active window is then cleared so that no stale id stays on the root.
        watch_.reset();
        if (other_) {
            set_active(XCB_WINDOW_NONE);
            xcb_disconnect(other_);
        }
        drain();
    }

    // A mapped window of `conn`'s at (x, y).
    xcb_window_t window(xcb_connection_t* conn, int x, int y, int w, int h) {
        // With no window manager to move or frame it, and no border, the window stands exactly
        // where asked. The connection decides whose window it is: one made on c_ belongs to the
        // watch's own client.
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        const xcb_window_t id = xcb_generate_id(conn);
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, id, s->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
        xcb_map_window(conn, id);
        sync(conn);
        return id;
    }
    // Passing XCB_WINDOW_NONE stores the value 0; the property itself stays.
    void set_active(xcb_window_t w) {
        xcb_change_property(other_, XCB_PROP_MODE_REPLACE, root_, active_, XCB_ATOM_WINDOW, 32, 1, &w);
        sync(other_);
    }
    // An empty list leaves the property in place with no values, which is how a test takes a state
    // away.
    void set_atoms(xcb_window_t w, xcb_atom_t property, std::vector<xcb_atom_t> atoms) {
        xcb_change_property(other_, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
        sync(other_);
    }
    // The reply comes only after the server has handled all earlier requests of this connection,
    // so their effects are visible to the other one.
    static void sync(xcb_connection_t* conn) {
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    }
    // Whether the events that reached the watch's connection by now told it
    // of a change. A round trip of its own comes after everything the
    // other connection did, and so do the events of that.
    bool heard() {
        sync(c_);
        bool changed = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            // The watch is asked first, so that it sees every event; with the operands swapped,
            // those after the first change would be skipped.
            changed = watch_->changed(e) || changed;
            std::free(e);
        }
        return changed;
    }
    // Throws events away without showing them to the watch, so it belongs only outside the part
    // being tested.
    void drain() {
        if (!c_) return;
        sync(c_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
    }
    // The server reports the mask of the asking connection, so this must go through c_. A window
    // that cannot be read gives all bits set, which is not mistaken for a mask given back.
    std::uint32_t our_mask_on(xcb_window_t w) {
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const std::uint32_t mask = a ? a->your_event_mask : ~0u;
        std::free(a);
        return mask;
    }

    xcb_connection_t* other_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t active_ = XCB_ATOM_NONE, state_ = XCB_ATOM_NONE, fullscreen_ = XCB_ATOM_NONE;
    xcb_atom_t type_ = XCB_ATOM_NONE, desktop_ = XCB_ATOM_NONE;
    // Optional so that it can be built after the root is prepared and destroyed before TearDown
    // closes other_.
    std::optional<FrontWatch> watch_;
};

TEST_F(FrontWatchTest, FollowsTheActiveWindowAndItsFullScreenState) {
    EXPECT_FALSE(watch_->read()) << "nothing is active";
    const xcb_window_t film = window(other_, 10, 20, 300, 200);
    set_active(film);
    ASSERT_TRUE(heard()) << "another window became active";
    std::optional<FrontWatch::Front> f = watch_->read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->left, 10);
    EXPECT_EQ(f->top, 20);
    // The edges are exclusive: left 10 plus width 300 gives 310, and top 20 plus height 200 gives
    // 220.
    EXPECT_EQ(f->right, 310);
    EXPECT_EQ(f->bottom, 220);
    EXPECT_FALSE(f->full_screen);

    set_atoms(film, state_, {fullscreen_});
    ASSERT_TRUE(heard()) << "the active window went full-screen";
    ASSERT_TRUE(watch_->read());
    EXPECT_TRUE(watch_->read()->full_screen);

    // A move or resize is heard too: it may now cover the monitor.
    const std::uint32_t size[] = {800, 600};
    // The values follow the order of the mask's bits, width before height. The place stays, so the
    // right edge becomes 10 + 800 = 810.
    xcb_configure_window(other_, film, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    sync(other_);
    ASSERT_TRUE(heard());
    EXPECT_EQ(watch_->read()->right, 810);

    set_atoms(film, state_, {});
    ASSERT_TRUE(heard()) << "it left full-screen";
    EXPECT_FALSE(watch_->read()->full_screen);

    // The root still names the window as active, so the change has to be heard from the window
    // itself, and read must cope with an id that no longer exists.
    xcb_destroy_window(other_, film);
    sync(other_);
    EXPECT_TRUE(heard()) << "it went away";
    EXPECT_FALSE(watch_->read());
}

TEST_F(FrontWatchTest, TheDesktopAndOurOwnWindowsAreNoWork) {
    const xcb_window_t desktop = window(other_, 0, 0, 800, 600);
    // The type is set before the window becomes active, so the first read already finds it.
    set_atoms(desktop, type_, {desktop_});
    set_active(desktop);
    ASSERT_TRUE(heard());
    EXPECT_FALSE(watch_->read()) << "the desktop covers the screen but is no work";

    const xcb_window_t ours = window(c_, 0, 0, 800, 600);
    // A connection has one event mask per window, and selecting events replaces it. Taking the
    // mask before activation shows whether the watch did so on a window of its own client.
    const std::uint32_t before = our_mask_on(ours);
    set_active(ours);
    ASSERT_TRUE(heard());
    EXPECT_FALSE(watch_->read());
    EXPECT_EQ(our_mask_on(ours), before) << "the toolkit's mask on our own window is left alone";
    xcb_destroy_window(c_, ours);
    xcb_destroy_window(other_, desktop);
    sync(other_);
}

TEST_F(FrontWatchTest, GivesAWindowItNoLongerFollowsItsEventMaskBack) {
    const xcb_window_t first = window(other_, 0, 0, 100, 100), second = window(other_, 200, 0, 100, 100);
    set_active(first);
    ASSERT_TRUE(heard());
    // Any mask will do here; the test checks only that something is selected while the window is
    // active.
    EXPECT_NE(our_mask_on(first), 0u) << "the active window's changes are heard";
    set_active(second);
    ASSERT_TRUE(heard());
    EXPECT_EQ(our_mask_on(first), 0u);
    // Its changes no longer reach the watch.
    set_atoms(first, state_, {fullscreen_});
    // The property does change on the server, but c_ no longer selects events on that window, and
    // the active window is still the second one.
    EXPECT_FALSE(heard());
    xcb_destroy_window(other_, first);
    xcb_destroy_window(other_, second);
    sync(other_);
}

}  // namespace
