// The word window driven by the controller on the fake platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "data/local_files.h"
#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/taskbar_query.h"
#include "platform/tray_icon.h"
#include "platform/word_window.h"
#include "tests/support/fake_platform.h"
#include "window/taskbar.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

// The fake toolkit sizes "w0" at 14 pt with 14 x 6 spacing as 56 x 40, and at
// 11 pt with 8 x 2 as 38 x 26. Placed for the fixed geometry on 1024 x 768.
constexpr std::pair<int, int> OVERLAY_AT{484, 728};  // y 872-40 clamped to 768-40
constexpr std::pair<int, int> TASKBAR_AT{941, 742};  // x 0+half(1920-38), y clamped to 768-26

struct WindowFixture : ::testing::Test {
    Harness h;
    LumivaleTray& start_with(const std::string& words_json) {
        h.write_words(words_json);
        return h.start();
    }
    LumivaleTray& start_one_word() { return start_with(R"({"words":[{"word":"w0","url":"https://u/0"}]})"); }
    std::vector<std::string> log() { return h.fake.ui.window_log.snapshot(); }
    // The calls logged after the first `n`.
    std::vector<std::string> log_after(std::size_t n) {
        auto all = log();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
    }
};

TEST_F(WindowFixture, ShowCreatesStylesFillsThenPlaces) {
    auto& tray = start_one_word();
    tray._show_text_window();
    EXPECT_EQ(log(), (std::vector<std::string>{"create", "undecorated", "topmost", "background #282830",
                                               "label Yu Gothic UI 14", "font Yu Gothic UI 14", "padding 14,6",
                                               "text w0", "fit 56x40", "place 484,728 56x40"}));
    FakeWordWindow& w = *h.fake.ui.window;
    EXPECT_EQ(w.label->background, "#282830");
    EXPECT_EQ(w.label->foreground, "#f5e6c8");
    EXPECT_EQ(tray.text_label, w.label.get());

    // A window that exists is updated, never made again.
    const std::size_t before = log().size();
    tray._show_text_window();
    EXPECT_EQ(h.fake.ui.windows_created, 1);
    EXPECT_EQ(log_after(before), (std::vector<std::string>{"text w0", "fit 56x40", "place 484,728 56x40"}));
}

TEST_F(WindowFixture, RunShowsTheWindowBeforeTheLoopsStart) {
    auto& tray = start_one_word();
    bool alive_in_loop = false;
    tray.post_to_ui([&] {
        alive_in_loop = h.fake.ui.window_alive;
        tray.quit();
    });
    EXPECT_EQ(tray.run(), 0);
    EXPECT_TRUE(alive_in_loop);
    EXPECT_EQ(h.fake.ui.windows_created, 1);
    // Gone at quit.
    EXPECT_FALSE(h.fake.ui.window_alive);
    EXPECT_EQ(tray.text_window, nullptr);
    EXPECT_EQ(tray.text_label, nullptr);
}

TEST_F(WindowFixture, ChoosingTaskbarRestylesBeforeMeasuringInOneUpdate) {
    auto& tray = start_one_word();
    tray._show_text_window();
    const std::size_t before = log().size();

    tray.set_display_mode(DisplayMode::taskbar);
    // Saved on the calling thread before any posted work has run.
    EXPECT_EQ(display_mode_from_settings(load_settings(h.dirs.places())), DisplayMode::taskbar);
    EXPECT_EQ(log().size(), before);
    EXPECT_EQ(h.fake.ui.pending(), 3u);

    h.fake.ui.run_pending();
    EXPECT_EQ(log_after(before),
              (std::vector<std::string>{"font Yu Gothic UI 11", "padding 8,2", "text w0", "fit 38x26",
                                        "place " + std::to_string(TASKBAR_AT.first) + "," +
                                            std::to_string(TASKBAR_AT.second) + " 38x26"}));
    EXPECT_EQ(h.fake.ui.window->moves.size(), 2u);

    // And back.
    tray.set_display_mode(DisplayMode::overlay);
    h.fake.ui.run_pending();
    EXPECT_EQ(h.fake.ui.window->moves.back(), OVERLAY_AT);
    EXPECT_EQ(h.fake.ui.window->fitted, (Size{56, 40}));
    EXPECT_EQ(h.fake.ui.window->placed, (Size{56, 40}));
}

TEST_F(WindowFixture, ChoosingTheModeInForceSavesAndRunsTheStepsAgain) {
    auto& tray = start_one_word();
    tray._show_text_window();
    const auto path = h.dirs.places().settings();
    std::filesystem::remove(path);
    const std::size_t before = log().size();

    tray.set_display_mode(DisplayMode::overlay);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(display_mode_from_settings(load_settings(h.dirs.places())), DisplayMode::overlay);
    EXPECT_EQ(h.fake.ui.run_pending(), 3u);
    // The look is unchanged, but it was applied and placed again.
    EXPECT_EQ(log_after(before), (std::vector<std::string>{"font Yu Gothic UI 14", "padding 14,6", "text w0",
                                                           "fit 56x40", "place 484,728 56x40"}));
}

TEST_F(WindowFixture, ChoosingAModeRebuildsTheMenuWithItsMark) {
    auto& tray = start_one_word();
    tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
    FakeTrayIcon& icon = *h.fake.tray.icon;
    tray._show_text_window();
    const auto marked = [&] {
        std::lock_guard lock(icon.lock);
        for (const MenuItem& item : icon.menu.items)
            if (item.submenu && item.label == "表示位置")
                for (const MenuItem& choice : item.submenu->items)
                    if (choice.is_default) return choice.label;
        return std::string();
    };
    for (const auto& [mode, label] :
         {std::pair{DisplayMode::overlay, "タスクバー直上"}, std::pair{DisplayMode::taskbar, "タスクバー上"},
          std::pair{DisplayMode::taskbar, "タスクバー上"}}) {
        const int menus = icon.menus_set, updates = icon.menu_updates;
        tray.set_display_mode(mode);
        h.fake.ui.run_pending();
        EXPECT_EQ(icon.menus_set, menus + 1);
        EXPECT_EQ(icon.menu_updates, updates + 1);
        EXPECT_EQ(marked(), label);
    }
}

TEST_F(WindowFixture, AFailedSaveStillSwitchesTheWholeWindow) {
    auto& tray = start_one_word();
    tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
    tray._show_text_window();
    const std::size_t before = log().size();
    // A folder where the settings file should be: the write fails.
    std::filesystem::create_directories(h.dirs.places().settings() / "blocked");
    tray.set_display_mode(DisplayMode::taskbar);
    EXPECT_EQ(h.fake.ui.run_pending(), 3u);
    // Font, spacing, place and menu all follow the new mode, not just some.
    EXPECT_EQ(log_after(before),
              (std::vector<std::string>{"font Yu Gothic UI 11", "padding 8,2", "text w0", "fit 38x26",
                                        "place " + std::to_string(TASKBAR_AT.first) + "," +
                                            std::to_string(TASKBAR_AT.second) + " 38x26"}));
    EXPECT_EQ(h.fake.tray.icon->menus_set, 1);
    EXPECT_TRUE(std::filesystem::is_directory(h.dirs.places().settings()));
}

TEST(WindowAcrossRuns, TheChosenModeIsInForceAtTheFirstShowingOfTheNextRun) {
    std::string saved;
    {
        Harness first;
        first.write_words(R"({"words":[{"word":"w0","url":"https://u/0"}]})");
        first.start().set_display_mode(DisplayMode::taskbar);
        saved = ScratchDirs::read(first.dirs.places().settings());
    }
    Harness next;
    next.write_words(R"({"words":[{"word":"w0","url":"https://u/0"}]})");
    next.write_settings(saved);
    auto& tray = next.start();
    EXPECT_EQ(tray.display_mode.load(), DisplayMode::taskbar);
    tray._show_text_window();
    const auto log = next.fake.ui.window_log.snapshot();
    // The first measuring already has the taskbar style; the only placement follows it.
    const auto layout = std::find(log.begin(), log.end(), "fit 38x26");
    ASSERT_NE(layout, log.end());
    EXPECT_LT(std::find(log.begin(), log.end(), "font Yu Gothic UI 11"), layout);
    EXPECT_EQ(next.fake.ui.window->moves, (std::vector<std::pair<int, int>>{TASKBAR_AT}));
}

TEST_F(WindowFixture, NothingTouchesAWindowThatDoesNotExist) {
    auto& tray = start_one_word();
    // Before run.
    tray._apply_display_style();
    tray._update_text_window();
    tray._hide_text_window();
    tray.set_display_mode(DisplayMode::taskbar);
    h.fake.ui.run_pending();
    EXPECT_EQ(h.fake.ui.windows_created, 0);
    EXPECT_TRUE(log().empty());

    // After it was destroyed.
    tray._show_text_window();
    tray._hide_text_window();
    EXPECT_FALSE(h.fake.ui.window_alive);
    EXPECT_EQ(log().back(), "destroy");
    const std::size_t before = log().size();
    tray._apply_display_style();
    tray._update_text_window();
    tray._hide_text_window();
    tray.set_display_mode(DisplayMode::overlay);
    h.fake.ui.run_pending();
    EXPECT_EQ(log().size(), before);
}

TEST(WindowText, ShowsADashWhenThereIsNoWord) {
    for (const char* words : {R"({"words":[]})", R"({"words":[{"word":" \u3000\t","url":"https://u/0"}]})"}) {
        Harness local;
        local.write_words(words);
        local.start()._show_text_window();
        EXPECT_EQ(local.fake.ui.window->label->text, "—") << words;
    }
}

TEST_F(WindowFixture, FollowsTheCurrentWord) {
    auto& tray =
        start_with(R"({"words":[{"word":"  w0 ","url":"https://u/0"},{"word":"longer","url":"https://u/1"}]})");
    tray._show_text_window();
    const std::string first = h.fake.ui.window->label->text;
    {
        std::lock_guard lock(tray._rotation_lock);
        tray.current = Json{{"word", first == "w0" ? "longer" : "  w0 "}, {"url", "x"}};
    }
    tray._update_text_window();
    EXPECT_NE(h.fake.ui.window->label->text, first);
    EXPECT_EQ(h.fake.ui.window->moves.size(), 2u);
}

// The left button opens the current entry's page. The right one opens the
// tray menu where it was pressed, and only while the desktop has no
// notification area: the menu is then reached nowhere else.
TEST_F(WindowFixture, LeftPressOpensThePageAndRightPressTheMenuOnlyWithoutANotificationArea) {
    auto& tray = start_one_word();
    tray._show_text_window();
    FakeLabel& label = *h.fake.ui.window->label;
    ASSERT_TRUE(label.left);
    ASSERT_TRUE(label.right);

    label.right({5, 6});  // no tray icon yet: nothing to open
    EXPECT_TRUE(h.fake.browser.opened().empty());
    // Each press of a double click counts.
    label.left();
    label.left();
    EXPECT_EQ(h.fake.browser.opened(), (std::vector<std::string>{"https://u/0", "https://u/0"}));

    tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
    FakeTrayIcon& icon = *h.fake.tray.icon;
    label.right({40, 700});  // in a notification area: nothing
    EXPECT_TRUE(icon.menus_opened.empty());
    // Asked at each press: the area went, then came back.
    icon.in_area = false;
    label.right({40, 700});
    label.right({41, 701});
    icon.in_area = true;
    label.right({42, 702});
    EXPECT_EQ(icon.menus_opened, (std::vector<ScreenPoint>{{40, 700}, {41, 701}}));
    EXPECT_EQ(h.fake.browser.opened().size(), 2u);  // the right button opens no page

    for (const Json& entry :
         {Json{{"word", "w"}}, Json{{"word", "w"}, {"url", ""}}, Json{{"word", "w"}, {"url", nullptr}}}) {
        {
            std::lock_guard lock(tray._rotation_lock);
            tray.current = entry;
        }
        label.left();
    }
    {
        std::lock_guard lock(tray._rotation_lock);
        tray.current.reset();
    }
    label.left();
    label.right({0, 0});
    EXPECT_EQ(h.fake.browser.opened().size(), 2u);
    // Pressing never changes the word or moves the window.
    EXPECT_EQ(h.fake.ui.window->moves.size(), 1u);
}

TEST_F(WindowFixture, AsksTheShellAtEveryLayout) {
    h.fake.windows_taskbar = true;
    h.fake.taskbar_query.answer = {};  // a query that filled nothing
    auto& tray = start_one_word();
    tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});  // in the notification area
    tray._show_text_window();
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(0, 364));  // half(768-40)
    tray.set_display_mode(DisplayMode::taskbar);
    h.fake.ui.run_pending();
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(0, 0));
    // A moved taskbar is followed at the next layout.
    h.fake.taskbar_query.answer = {0, 0, 1024, 40, 1};
    tray._update_text_window();
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(493, 7));  // half(1024-38), half(40-26)
    EXPECT_EQ(h.fake.taskbar_query.queries, 3);
}

// Without a notification area the word window is the only way to the menu;
// a top strip, drawn above every window, must not cover it in taskbar mode.
TEST(WindowOutOfReach, WithoutANotificationAreaATopStripPutsTaskbarModeBelowIt) {
    constexpr AppBarAnswer TOP{0, 0, 1024, 32, EDGE_TOP};
    constexpr AppBarAnswer BOTTOM{0, 736, 1024, 768, EDGE_BOTTOM};
    struct Case {
        const char* what;
        AppBarAnswer strip;
        bool icon, in_area;
        std::pair<int, int> at;  // the 38 x 26 taskbar-styled window
    };
    for (const Case& c : {
             Case{"area, top strip: on the strip", TOP, true, true, {493, 3}},
             Case{"no area, top strip: below it", TOP, true, false, {493, 32}},
             Case{"no icon, top strip: below it", TOP, false, false, {493, 32}},
             Case{"no area, bottom strip: on it, in reach", BOTTOM, true, false, {493, 739}},
         }) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.fake.windows_taskbar = true;
        h.fake.taskbar_query.answer = c.strip;
        h.write_words(R"({"words":[{"word":"w0","url":"https://u/0"}]})");
        h.write_settings(R"({"displayMode":"taskbar"})");
        LumivaleTray& tray = h.start();
        if (c.icon) {
            tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
            h.fake.tray.icon->in_area = c.in_area;
        }
        tray._show_text_window();
        EXPECT_EQ(h.fake.ui.window->moves.back(), c.at);
    }
}

// "タスクバー上" stands on the panel only where a window of the desktop holds
// its strip: a panel the shell draws itself would hide the word window.
TEST(WindowOnThePanel, StandsOnAPanelOnlyWhereAWindowHoldsItsStrip) {
    const ScreenRect screen{0, 0, 1024, 768};
    struct Case {
        const char* what;
        ScreenAreas desktop;
        std::optional<ScreenRect> icon;
        std::pair<int, int> at;  // the 38 x 26 taskbar-styled window
    };
    for (const Case& c : {
             Case{"shell-drawn top bar and left dock: below the bar",
                  {screen, {60, 32, 1024, 768}, std::vector<DeskWindow>{}},
                  std::nullopt,
                  {493, 32}},
             Case{"shell-drawn bottom panel: above it",
                  {screen, {0, 0, 1024, 728}, {{{screen, false}}}},
                  std::nullopt,
                  {493, 702}},
             Case{"a dock holds the bottom strip: on it",
                  {screen, {0, 0, 1024, 728}, {{{{0, 728, 1024, 768}, true}}}},
                  std::nullopt,
                  {493, 735}},
             Case{"the icon at the panel's centre: beside it",
                  {screen, {0, 0, 1024, 728}, {{{{0, 728, 1024, 768}, true}}}},
                  ScreenRect{500, 736, 524, 760},
                  {462, 735}},
             Case{"a shelf without a strut: on it",
                  {screen, screen, {{{{312, 728, 712, 768}, true}}}},
                  ScreenRect{680, 736, 704, 760},
                  {493, 735}},
         }) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.fake.desktop = true;
        h.fake.desktop_query.answer = c.desktop;
        h.write_words(R"({"words":[{"word":"w0","url":"https://u/0"}]})");
        h.write_settings(R"({"displayMode":"taskbar"})");
        LumivaleTray& tray = h.start();
        tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
        h.fake.tray.icon->rect = c.icon;
        tray._show_text_window();
        EXPECT_EQ(h.fake.ui.window->moves.back(), c.at);
        EXPECT_EQ(tray.display_mode.load(), DisplayMode::taskbar);
    }
}

TEST_F(WindowFixture, BelowTheTopStripTheChoiceStaysInTheMenuAndTheFile) {
    h.fake.windows_taskbar = true;
    h.fake.taskbar_query.answer = {0, 0, 1024, 32, EDGE_TOP};
    auto& tray = start_one_word();
    tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
    FakeTrayIcon& icon = *h.fake.tray.icon;
    icon.in_area = false;
    tray._show_text_window();
    tray.set_display_mode(DisplayMode::taskbar);
    h.fake.ui.run_pending();
    const std::string saved = ScratchDirs::read(h.dirs.places().settings());
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(493, 32));
    EXPECT_EQ(tray.display_mode.load(), DisplayMode::taskbar);
    EXPECT_EQ(display_mode_from_settings(load_settings(h.dirs.places())), DisplayMode::taskbar);
    {
        std::lock_guard lock(icon.lock);
        std::string marked;
        for (const MenuItem& item : icon.menu.items)
            if (item.submenu && item.label == "表示位置")
                for (const MenuItem& choice : item.submenu->items)
                    if (choice.is_default) marked = choice.label;
        EXPECT_EQ(marked, "タスクバー上");
    }

    // A notification area that comes puts the window on the strip once two
    // layouts in a row find it, and one that goes puts it back below;
    // placing never writes the file.
    icon.in_area = true;
    tray._update_text_window();
    tray._update_text_window();
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(493, 3));
    icon.in_area = false;
    tray._update_text_window();
    tray._update_text_window();
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(493, 32));
    EXPECT_EQ(ScratchDirs::read(h.dirs.places().settings()), saved);
}

// The tray may lose sight of its notification area for a moment (while the
// icon's picture is replaced): the word stays where the chosen mode puts it,
// word after word, and the area seen at one refresh alone moves nothing.
TEST_F(WindowFixture, AMomentWithoutTheNotificationAreaMovesNothing) {
    h.fake.windows_taskbar = true;
    h.fake.taskbar_query.answer = {0, 0, 1024, 32, EDGE_TOP};
    h.write_settings(R"({"displayMode":"taskbar"})");
    h.write_words(R"({"words":[{"word":"w0","url":"https://u/0"},{"word":"w1","url":"https://u/1"}]})");
    LumivaleTray& tray = h.start();
    tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
    FakeTrayIcon& icon = *h.fake.tray.icon;
    tray._show_text_window();
    ASSERT_EQ(h.fake.ui.window->moves.back(), std::make_pair(493, 3));  // on the strip
    // The area goes and comes between placements, one refresh each time.
    for (bool in_area : {false, true, false, true, true, false, true}) {
        icon.in_area = in_area;
        tray.pick_next();
        h.fake.ui.run_pending();
        EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(493, 3)) << "area " << in_area;
    }
}

}  // namespace

namespace {

// The shell's taskbar on a monitor right of the primary one: the window
// stands at that taskbar, not at the primary monitor's right edge.
TEST_F(WindowFixture, StandsOnTheMonitorThatHoldsTheTaskbar) {
    h.fake.windows_taskbar = true;
    h.fake.ui.screen = {1920, 1080};
    h.fake.ui.monitors = {{1920, 0, 3200, 1024}};
    h.fake.taskbar_query.answer = {1920, 984, 3200, 1024, EDGE_BOTTOM};
    auto& tray = start_one_word();
    tray._show_text_window();
    // "overlay" at 56 x 40: 1920 + half(1280 - 56), 984 - 40.
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(2532, 944));
    // The shell gives no rectangle: the primary monitor, as before.
    h.fake.taskbar_query.answer = {};
    tray._update_text_window();
    EXPECT_EQ(h.fake.ui.window->moves.back(), std::make_pair(0, 520));  // half(1080 - 40)
}

// A changed display moves the window at once, in the mode in force, onto the
// primary monitor wherever it now lies; nothing else changes.
TEST_F(WindowFixture, AChangedScreenPlacesTheWindowAgainAtOnce) {
    h.fake.windows_taskbar = true;
    h.fake.taskbar_query.answer = {0, 728, 1024, 768, EDGE_BOTTOM};
    auto& tray = start_one_word();
    tray.set_display_mode(DisplayMode::taskbar);
    std::vector<std::pair<int, int>> moves;
    std::size_t texts_before = 0;
    std::vector<std::string> restyled;
    tray.post_to_ui([&] {
        ASSERT_TRUE(h.fake.ui.screen_changed) << "run() registers for display changes";
        texts_before = h.fake.ui.window->moves.size();
        // The primary monitor is now the one on the right, its panel with it.
        h.fake.ui.screen = {1920, 1080};
        h.fake.ui.screen_left = 1920;
        h.fake.taskbar_query.answer = {1920, 1048, 3840, 1080, EDGE_BOTTOM};
        h.fake.ui.screen_changed();
        // The label is styled again first, so that a new scale reaches its
        // font and spacing before the window is measured.
        const std::size_t logged = h.fake.ui.window_log.snapshot().size();
        tray.post_to_ui([&, logged] {
            const auto log = h.fake.ui.window_log.snapshot();
            restyled.assign(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end());
            moves = h.fake.ui.window->moves;
            tray.quit();
        });
    });
    EXPECT_EQ(tray.run(), 0);
    ASSERT_EQ(moves.size(), texts_before + 1);
    // "taskbar" at 38 x 26: 1920 + half(1920 - 38), 1048 + half(32 - 26).
    EXPECT_EQ(moves.back(), std::make_pair(2861, 1051));
    ASSERT_GE(restyled.size(), 3u);
    EXPECT_EQ(restyled[0], "font Yu Gothic UI 11");
    EXPECT_EQ(restyled[1], "padding 8,2");
}

// Full-screen work in front keeps its monitor: the window is hidden, stays
// hidden at the next word while the tray shows that word, and is placed
// again as soon as the work leaves. A change in front that alters nothing
// costs no placement.
TEST_F(WindowFixture, StepsAsideForFullScreenWorkAndIsBackWhenItLeaves) {
    h.fake.ui.monitors = {{1024, 0, 2048, 768}};
    auto& tray = start_with(R"({"words":[{"word":"w0","url":"https://u/0"},{"word":"w1","url":"https://u/1"}]})");
    tray.icon = h.fake.tray.create("Lumivale", Picture{}, "", Menu{});
    tray._show_text_window();
    FakeWordWindow& w = *h.fake.ui.window;
    ASSERT_TRUE(w.front_changed) << "the controller listens for what comes in front";
    ASSERT_TRUE(w.shown);
    const std::size_t placed = w.moves.size();

    struct Step {
        const char* what;
        std::optional<ScreenRect> front;
        bool says_full;
    };
    for (const Step& step : {Step{"a plain window in front", ScreenRect{100, 100, 500, 400}, false},
                             Step{"a film on the other monitor", ScreenRect{1024, 0, 2048, 768}, true}}) {
        SCOPED_TRACE(step.what);
        w.front = FrontState{step.front, step.says_full};
        w.front_changed();
        EXPECT_TRUE(w.shown);
        EXPECT_EQ(w.moves.size(), placed);
    }

    w.front = FrontState{ScreenRect{0, 0, 1024, 768}};
    w.front_changed();
    EXPECT_FALSE(w.shown);
    const std::string before = w.label->text;
    tray.pick_next();
    h.fake.ui.run_pending();
    EXPECT_NE(w.label->text, before);
    EXPECT_EQ(static_cast<FakeTrayIcon&>(*tray.icon).title, "Lumivale — " + w.label->text);
    EXPECT_FALSE(w.shown);
    EXPECT_EQ(w.moves.size(), placed);

    w.front = FrontState{ScreenRect{100, 100, 500, 400}};
    w.front_changed();
    EXPECT_TRUE(w.shown);
    ASSERT_EQ(w.moves.size(), placed + 1);
    EXPECT_EQ(w.moves.back(), OVERLAY_AT);
}

// "タスクバー上" on a bar along the left side: a word wider than the bar is
// cut to it, so that the window never hangs over the desktop.
TEST_F(WindowFixture, OnAVerticalBarAWordIsCutToTheBarsWidth) {
    h.fake.windows_taskbar = true;
    h.fake.taskbar_query.answer = {0, 0, 100, 768, EDGE_LEFT};
    h.write_settings(R"({"displayMode":"taskbar"})");
    // 11 px a character and 2 x 8 spacing: 104 px as it is.
    auto& tray = start_with(R"({"words":[{"word":"語語語語語語語語","url":"https://u/0"}]})");
    tray._show_text_window();
    const FakeWordWindow& w = *h.fake.ui.window;
    EXPECT_EQ(w.label->text, "語語語語語語…");
    EXPECT_LE(w.placed.width, 100);
    EXPECT_EQ(w.moves.back().first, 3);  // half(100 - 93)
}

}  // namespace

// The fake toolkit measures 14 px a character plus 2 x 14 spacing at 14 pt;
// the screen is 1024 wide, so 992 px (68 characters) are the most.
TEST(WindowLongWord, AWordTooWideForTheScreenIsCutWithAnEllipsis) {
    auto times = [](const char* s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string word, shown;
        AppBarAnswer taskbar;  // the shell's answer; none: no shell
        int widest;
    } cases[] = {
        {times("語", 68), times("語", 68), {}, 992},  // fits: as it is
        {times("語", 69), times("語", 67) + "…", {}, 992},
        {times("a", 10'000), times("a", 67) + "…", {}, 992},
        {times("\U0001F600", 10'000), times("\U0001F600", 67) + "…", {}, 992},
        // A taskbar along the left side takes its width off the room.
        {times("a", 10'000), times("a", 60) + "…", {0, 0, 100, 768, EDGE_LEFT}, 892},
    };
    for (const Case& c : cases) {
        Harness h;
        h.fake.windows_taskbar = c.taskbar.right > 0;
        h.fake.taskbar_query.answer = c.taskbar;
        h.write_words(Json{{"words", Json::array({Json{{"word", c.word}, {"url", "https://u/long"}}})}}.dump());
        auto& tray = h.start();
        tray._show_text_window();
        const FakeWordWindow& w = *h.fake.ui.window;
        EXPECT_EQ(w.label->text, c.shown) << c.word.size() << " bytes";
        EXPECT_LE(w.placed.width, c.widest) << c.word.size() << " bytes";
        // Inside the screen, whatever the mode.
        EXPECT_GE(w.moves.back().first, 0);
        EXPECT_LE(w.moves.back().first + w.placed.width, 1024);
    }
}
