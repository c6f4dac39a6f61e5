// The stacking watch on a real X server, with no window manager (the root's
// children and their restacks) and, with STACKING_WM=1, under a window
// manager that publishes its stacking list.
#include "platform/x11/stacking_watch.h"
#include "platform/x11/properties.h"
#include "tests/x11/x_connection_test.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lumivale::x11 {

// The requests the watch waited on, counted by the watch itself.
struct TestAccess {
    static long round_trips(const StackingWatch& watch) { return watch.round_trips_; }
};

}  // namespace lumivale::x11

namespace {

using lumivale::x11::StackingWatch;
using lumivale::x11::TestAccess;
using Clock = std::chrono::steady_clock;

bool under_wm() {
    const char* v = std::getenv("STACKING_WM");
    return v && std::string(v) == "1";
}

class StackingWatchTest : public lumivale::x11test::XConnectionTest {
protected:
    void SetUp() override {
        XConnectionTest::SetUp();
        if (HasFatalFailure()) return;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        list_ = atom("_NET_CLIENT_LIST_STACKING");
        if (under_wm()) {
            ASSERT_TRUE(eventually([&] { return wm_up(); })) << "no window manager";
        }
        mine_ = make_window(200, 200, 120, 40, false);
        watch_ = std::make_unique<StackingWatch>(c_, mine_);
    }
    void TearDown() override {
        watch_.reset();
        if (c_ && mine_ != XCB_WINDOW_NONE) xcb_destroy_window(c_, mine_);
        if (c_) {
            sync();
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
        }
    }

    // The reader of the watch itself, which the property tests cover.
    xcb_atom_t atom(const char* name) { return lumivale::x11::intern(c_, name); }
    // The window manager is there once it names its check window.
    bool wm_up() {
        const auto check =
            lumivale::x11::property_values(c_, screen_->root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
        return check && check->size() == 1;
    }
    std::vector<xcb_window_t> stacking() {
        std::vector<xcb_window_t> out;
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, screen_->root, list_, XCB_ATOM_WINDOW, 0, 4096),
                                         nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    // Under a window manager, what a request does shows a little later:
    // look again until `done` or two seconds have passed.
    bool eventually(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    bool viewable(xcb_window_t w) {
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return shown;
    }
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // A mapped window at the asked place, on top of the others. A dock says
    // so in its type; a frame is an override-redirect window of the test's
    // own holding a window marked as managed (WM_STATE) that no list names,
    // as a window manager's frame around its own panel. A deep dock holds
    // its own windows five levels down, none managed.
    enum class Kind { plain, dock, frame, deep_dock };
    xcb_window_t make_window(int x, int y, int w, int h, bool override_redirect, bool fullscreen = false,
                             Kind kind = Kind::plain) {
        const xcb_window_t id = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen_->black_pixel, override_redirect ? 1u : 0u};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, screen_->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const std::uint32_t hints[18] = {1 | 2, 0, 0, 0, 0};  // the asked place and size
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                            hints);
        if (fullscreen) {
            const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
        }
        if (kind == Kind::dock || kind == Kind::deep_dock) {
            const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                                &dock);
        }
        if (kind == Kind::frame) {
            const xcb_window_t inner = xcb_generate_id(c_);
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, inner, id, 0, 0, static_cast<std::uint16_t>(w),
                              static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                              XCB_CW_BACK_PIXEL, values);
            const std::uint32_t normal[] = {1, XCB_WINDOW_NONE};
            const xcb_atom_t wm_state = atom("WM_STATE");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, inner, wm_state, wm_state, 32, 2, normal);
            xcb_map_window(c_, inner);
        }
        if (kind == Kind::deep_dock) {
            xcb_window_t parent = id;
            for (int level = 0; level < 5; ++level) {
                const xcb_window_t inner = xcb_generate_id(c_);
                xcb_create_window(c_, XCB_COPY_FROM_PARENT, inner, parent, 0, 0, static_cast<std::uint16_t>(w),
                                  static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                  screen_->root_visual, XCB_CW_BACK_PIXEL, values);
                xcb_map_window(c_, inner);
                parent = inner;
            }
        }
        xcb_map_window(c_, id);
        xcb_flush(c_);
        if (under_wm() && !override_redirect) {
            // A new window that does not take the focus may be put below the
            // focused one: raise it once it is managed.
            EXPECT_TRUE(eventually([&] {
                const auto list = stacking();
                return std::find(list.begin(), list.end(), id) != list.end();
            })) << "the window manager did not take the new window";
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c_, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_flush(c_);
            // On top, and shown: the list may name it before its frame is mapped.
            EXPECT_TRUE(eventually([&] {
                const auto list = stacking();
                return !list.empty() && list.back() == id && viewable(id);
            })) << "the window manager did not put the new window on top";
        }
        sync();
        return id;
    }

    // Feeds the watch every event queued so far; true when one was a restack.
    bool restack_seen() {
        sync();
        bool seen = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            seen = watch_->restacked(e) || seen;
            std::free(e);
        }
        return seen;
    }

    const xcb_screen_t* screen_ = nullptr;
    xcb_atom_t list_ = XCB_ATOM_NONE;
    xcb_window_t mine_ = XCB_WINDOW_NONE;
    std::unique_ptr<StackingWatch> watch_;
};

TEST_F(StackingWatchTest, CoveredOnlyByAWindowThatOverlapsAndCounts) {
    using Kind = StackingWatchTest::Kind;
    struct Case {
        const char* name;
        int x, y, w, h;
        bool override_redirect, fullscreen, covered;
        Kind kind = Kind::plain;
    };
    const Case cases[] = {
        {"a window over it", 150, 190, 300, 60, false, false, true},
        {"over one corner only", 310, 230, 40, 40, false, false, true},
        {"beside it", 400, 200, 100, 40, false, false, false},
        {"a pop-up over it (a menu)", 150, 190, 300, 60, true, false, false},
        {"a full-screen window", 0, 0, screen_->width_in_pixels, screen_->height_in_pixels, false, true, false},
        {"an override-redirect panel over it", 0, 190, 800, 60, true, false, true, Kind::dock},
        {"a panel whose own windows lie deeper than is looked", 0, 190, 800, 60, true, false, true, Kind::deep_dock},
        // Only a window manager's list leaves a managed window out; without
        // one, an override-redirect window is a pop-up.
        {"a frame of the window manager's own panel", 0, 190, 800, 60, true, false, under_wm(), Kind::frame},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const xcb_window_t other = make_window(k.x, k.y, k.w, k.h, k.override_redirect, k.fullscreen, k.kind);
        if (k.fullscreen && under_wm()) {
            // Managed as full-screen: the window manager's own state, not the asked one.
            ASSERT_TRUE(eventually([&] { return !watch_->covered(); }));
        }
        EXPECT_EQ(watch_->covered(), k.covered);
        xcb_destroy_window(c_, other);
        sync();
        EXPECT_TRUE(eventually([&] { return !watch_->covered(); }));
    }
}

TEST_F(StackingWatchTest, RestackSeenThenRaisedBackOnTop) {
    restack_seen();  // what came before
    const xcb_window_t other = make_window(150, 190, 300, 60, false);
    EXPECT_TRUE(eventually([&] { return restack_seen(); })) << "no restack reported for a window mapped over it";
    ASSERT_TRUE(watch_->covered());

    watch_->raise();
    EXPECT_TRUE(eventually([&] { return !watch_->covered(); })) << "still covered after raise()";

    // The other raised again: a restack, and covered again.
    restack_seen();
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, other, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c_);
    EXPECT_TRUE(eventually([&] { return restack_seen(); })) << "no restack reported for a window raised over it";
    EXPECT_TRUE(eventually([&] { return watch_->covered(); }));

    // Moved away, though still above: no longer covering.
    const std::uint32_t away[] = {600, 400};
    xcb_configure_window(c_, other, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, away);
    xcb_flush(c_);
    EXPECT_TRUE(eventually([&] { return !watch_->covered(); }));

    // Our window unmapped: nothing to raise.
    const std::uint32_t back[] = {150, 190};
    xcb_configure_window(c_, other, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, back);
    xcb_unmap_window(c_, mine_);
    xcb_flush(c_);
    EXPECT_TRUE(eventually([&] { return !watch_->covered(); }));
}

// Our own placement, as at every new word: moved and resized, then raised.
// It may obscure ours for a moment (a window manager's frame clips it while
// both are resized), but the one look of the burst asks the server nothing;
// another window raised over ours still brings a look that finds it.
TEST_F(StackingWatchTest, OwnPlacementCostsNoRoundTripAnotherWindowALook) {
    const xcb_window_t other = make_window(500, 400, 200, 100, false);
    restack_seen();
    ASSERT_FALSE(watch_->covered());
    const long before = TestAccess::round_trips(*watch_);
    bool look = false;
    const auto placed_at = [&](int x, int y, int w, int h) {
        const std::uint32_t geometry[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                          static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
        xcb_configure_window(c_, mine_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
        watch_->raise();
        // Every event of the placement fed to the watch, until the window stands there.
        EXPECT_TRUE(eventually([&] {
            look = restack_seen() || look;
            auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, mine_), nullptr);
            const bool there = g && g->width == w && g->height == h;
            std::free(g);
            return there;
        }));
        look = restack_seen() || look;
    };
    placed_at(210, 205, 160, 44);
    placed_at(190, 200, 100, 36);
    if (look) {
        EXPECT_FALSE(watch_->covered());  // the burst's one look
    }
    EXPECT_EQ(TestAccess::round_trips(*watch_), before) << "our own placement made the watch ask the server";

    // Another window raised over ours: one look, and it covers.
    const std::uint32_t over[] = {150, 190};
    xcb_configure_window(c_, other, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, over);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, other, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c_);
    EXPECT_TRUE(eventually([&] { return restack_seen(); })) << "no restack reported for a window raised over it";
    EXPECT_TRUE(watch_->covered());
    EXPECT_GT(TestAccess::round_trips(*watch_), before);
    xcb_destroy_window(c_, other);
}

TEST_F(StackingWatchTest, ForeignEventsAreNoRestack) {
    restack_seen();
    // A property change on the root other than the stacking list.
    const char value[] = "x";
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, atom("LUMIVALE_TEST_PROPERTY"), XCB_ATOM_STRING, 8,
                        1, value);
    EXPECT_FALSE(restack_seen());
    xcb_delete_property(c_, screen_->root, atom("LUMIVALE_TEST_PROPERTY"));
    EXPECT_FALSE(restack_seen());
    EXPECT_FALSE(watch_->restacked(nullptr));
}

}  // namespace
