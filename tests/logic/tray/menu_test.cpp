// The tray menu as a value, its actions, and the refreshes that hand title,
// picture and menu to the tray icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/tray_icon.h"
#include "tests/support/fake_platform.h"
#include "tray/icon.h"
#include "tray/word_label.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

// One line per entry: "---" for a separator, else the label with its marks.
std::vector<std::string> describe(const Menu& menu) {
    std::vector<std::string> out;
    for (const MenuItem& i : menu.items) {
        // A separator is reduced to its dashes; its other fields are not looked at.
        if (i.separator) {
            out.push_back("---");
            continue;
        }
        // The marks come in a fixed order, so expected strings must keep it: the chosen interval
        // reads "30 秒 [default] (radio) ->". An arrow says that an action is set, not what it
        // does.
        std::string s = i.label;
        if (!i.enabled) s += " [off]";
        if (i.is_default) s += " [default]";
        if (i.choice == MenuItem::Choice::radio) s += " (radio)";
        if (i.choice == MenuItem::Choice::check) s += " (check)";
        if (i.action) s += " ->";
        if (i.submenu) s += " >";
        out.push_back(s);
    }
    return out;
}

// Returns a reference into menu, so the menu must outlive it. A missing label throws, which fails
// the test with the label's name instead of handing back a wrong entry.
const MenuItem& find(const Menu& menu, const std::string& label) {
    for (const MenuItem& i : menu.items)
        if (!i.separator && i.label == label) return i;
    throw std::runtime_error("no item " + label);
}

// words is pasted unparsed into the JSON file; top, position and intervals are the describe()
// lines expected for the menu and its two submenus.
struct MenuCase {
    const char* name;
    const char* words;  // the shipped "words" array
    int interval;
    DisplayMode mode;
    bool login;
    std::vector<std::string> top, position, intervals;
};

std::string mark(bool on) { return on ? " [default]" : ""; }

// Order matters beyond the comparison: MenuTable reaches the two submenus by position, 6 and 7, so
// an entry added above them shifts those indexes.
std::vector<std::string> top_level(const std::string& first, bool login) {
    return {first + " [off]",
            "Sorvella [off]",
            "---",
            "用例を見る ->",
            "次の語 ->",
            "---",
            "表示位置 >",
            "表示間隔 >",
            "語彙を更新 ->",
            "ログイン時に開く" + mark(login) + " (check) ->",
            "---",
            "Lumivale（Web） ->",
            "norvik-tools ->",
            "---",
            "終了 ->"};
}

std::vector<std::string> positions(DisplayMode mode) {
    return {"タスクバー上" + mark(mode == DisplayMode::taskbar) + " (radio) ->",
            "タスクバー直上" + mark(mode == DisplayMode::overlay) + " (radio) ->"};
}

// A value outside the four offered marks no entry, which is how the table expresses an interval
// the menu does not list.
std::vector<std::string> intervals(int marked) {
    std::vector<std::string> out;
    for (int v : {15, 30, 60, 120}) out.push_back(std::to_string(v) + " 秒" + mark(v == marked) + " (radio) ->");
    return out;
}

class MenuTable : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuTable, EntriesLabelsAndDefaults) {
    const MenuCase& c = GetParam();
    Harness h;
    h.write_words(std::string(R"({"words": )") + c.words + "}");
    auto& tray = h.start();
    // The state is set directly on the tray, after start, so the menu is built from these values
    // and not from what start loaded.
    tray.interval_seconds = c.interval;
    tray.display_mode = c.mode;
    tray.open_at_login = c.login;

    const Menu menu = tray._build_menu();
    EXPECT_EQ(describe(menu), c.top);
    // Checked before the submenus are dereferenced below. at() also turns a menu that is too short
    // into a failure instead of a bad read.
    ASSERT_TRUE(menu.items.at(6).submenu);
    ASSERT_TRUE(menu.items.at(7).submenu);
    EXPECT_EQ(describe(*menu.items[6].submenu), c.position);
    EXPECT_EQ(describe(*menu.items[7].submenu), c.intervals);
}

INSTANTIATE_TEST_SUITE_P(
    Tray, MenuTable,
    ::testing::Values(
        MenuCase{"Defaults", R"([{"word": " 語彙 ", "url": "https://u/1"}])", 30, DisplayMode::overlay, false,
                 top_level("語彙", false), positions(DisplayMode::overlay), intervals(30)},
        MenuCase{"IntervalNotOffered", R"([{"word": "語彙", "url": "https://u/1"}])", 45, DisplayMode::overlay,
                 false, top_level("語彙", false), positions(DisplayMode::overlay), intervals(0)},
        MenuCase{"Taskbar120", R"([{"word": "語彙", "url": "https://u/1"}])", 120, DisplayMode::taskbar, false,
                 top_level("語彙", false), positions(DisplayMode::taskbar), intervals(120)},
        MenuCase{"OpenAtLogin", R"([{"word": "語彙", "url": "https://u/1"}])", 15, DisplayMode::overlay, true,
                 top_level("語彙", true), positions(DisplayMode::overlay), intervals(15)},
        MenuCase{"NoWords", "[]", 60, DisplayMode::taskbar, true, top_level("—", true),
                 positions(DisplayMode::taskbar), intervals(60)},
        MenuCase{"BlankWord", R"([{"word": "\u3000 ", "url": "https://u/1"}])", 30, DisplayMode::overlay, false,
                 top_level("—", false), positions(DisplayMode::overlay), intervals(30)}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts a tray with one word and an update address, then runs whatever start queued. Tests can
// then count pending UI work from zero.
class MenuActions : public ::testing::Test {
protected:
    void SetUp() override {
        h.write_words(R"({"words": [{"word": "語彙", "url": "https://u/1"}], "gasUrl": "https://gas/exec"})");
        tray = &h.start();
        h.fake.ui.run_pending();
    }
    // Runs the entry's action on the calling thread, as a click would. What the action posts to
    // the UI thread stays queued until run_pending.
    void pick(const Menu& menu, const std::string& label) { find(menu, label).action(); }
    void pick(const Menu& menu, const std::string& sub, const std::string& label) {
        find(*find(menu, sub).submenu, label).action();
    }
    Harness h;
    LumivaleTray* tray = nullptr;
};

// Walks through the commands of one menu built at the start. The run_pending calls between picks
// separate what a pick does at once from what it leaves to the UI thread, and keep one pick's
// queued work out of the next check.
TEST_F(MenuActions, CommandsCallTheirOperations) {
    const Menu menu = tray->_build_menu();
    // The word and the line below it are plain text: disabled, and without an action to call.
    EXPECT_FALSE(menu.items[0].action);
    EXPECT_FALSE(menu.items[1].action);

    pick(menu, "用例を見る");
    pick(menu, "Lumivale（Web）");
    pick(menu, "norvik-tools");
    EXPECT_EQ(h.fake.browser.opened(), (std::vector<std::string>{"https://u/1", WEB_EDITION_URL, NORVIK_URL}));

    pick(menu, "次の語");
    EXPECT_EQ(h.fake.ui.pending(), 1u);  // the refresh of the views
    // The pick itself records the shown word, before the queued refresh has run.
    EXPECT_EQ(tray->recent_ids.size(), 1u);
    h.fake.ui.run_pending();

    // The new interval is in force without running the UI queue, and it is also written to the
    // user's settings file.
    pick(menu, "表示間隔", "60 秒");
    EXPECT_EQ(tray->interval_seconds.load(), 60);
    EXPECT_NE(ScratchDirs::read(h.dirs.user() / "settings.json").find("60"), std::string::npos);

    pick(menu, "表示位置", "タスクバー上");
    EXPECT_EQ(tray->display_mode.load(), DisplayMode::taskbar);
    pick(menu, "表示位置", "タスクバー直上");
    EXPECT_EQ(tray->display_mode.load(), DisplayMode::overlay);
    h.fake.ui.run_pending();

    pick(menu, "ログイン時に開く");
    EXPECT_FALSE(tray->open_at_login.load());  // the work waits for the UI thread
    h.fake.ui.run_pending();
    EXPECT_TRUE(tray->open_at_login.load());

    // Quitting has two stages: the stopped flag is set at once, while the window is destroyed when
    // the UI queue runs.
    pick(menu, "終了");
    EXPECT_TRUE(tray->stopped.load());
    h.fake.ui.run_pending();
    EXPECT_TRUE(h.fake.ui.destroyed());
}

TEST_F(MenuActions, ARefreshPickReturnsAtOnce) {
    const Menu menu = tray->_build_menu();
    pick(menu, "語彙を更新");
    // The tray thread never waits for a fetch (how many threads a pick
    // starts: ApplyWords.PicksWhileARefreshRunsStartNothing).
    EXPECT_EQ(h.fake.ui.pending(), 0u);
}

// Each interval entry carries its own number. Picking 15 from the menu built at 30 therefore sets
// 15, although the tray has moved to 120 in between.
TEST_F(MenuActions, ValuesAreFixedWhenTheMenuIsBuilt) {
    const Menu old_menu = tray->_build_menu();  // interval 30
    tray->set_interval(120);
    pick(old_menu, "表示間隔", "15 秒");
    EXPECT_EQ(tray->interval_seconds.load(), 15);
    // The old menu is a snapshot: it still marks 30.
    EXPECT_TRUE(find(*find(old_menu, "表示間隔").submenu, "30 秒").is_default);
}

// ---- refreshes

TEST(TraySync, NothingBeforeTheIconExists) {
    // The tray is started but run is not called, so no icon has been created. Both sync calls and
    // the refresh queued by pick_next must then leave everything untouched: no window is made and
    // no picture is drawn.
    Harness h;
    h.write_words(R"({"words": [{"word": "語彙", "url": "https://u/1"}]})");
    auto& tray = h.start();
    tray._sync_ui();
    tray._sync_menu();
    tray.pick_next();
    h.fake.ui.run_pending();
    EXPECT_EQ(h.fake.tray.icon, nullptr);
    EXPECT_EQ(h.fake.ui.windows_created, 0);
    EXPECT_TRUE(h.fake.text.drawn.empty());
}

class TraySyncWithIcon : public ::testing::Test {
protected:
    // Gives the tray an icon without entering run. The blank picture and empty menu are
    // placeholders, so whatever a test finds on the icon afterwards came from a sync. The fake's
    // pointer is read after create, since it is null until then.
    void start(const std::string& words) {
        h.write_words(R"({"words": )" + words + "}");
        tray = &h.start();
        tray->icon = h.fake.tray.create("Lumivale", Picture(64, 64, Rgba{}), "", Menu{});
        icon = h.fake.tray.icon;
    }
    Harness h;
    LumivaleTray* tray = nullptr;
    FakeTrayIcon* icon = nullptr;
};

// One trimmed word feeds all three places: whole in the title and the first menu line, cut to two
// characters in the picture. The call list also fixes the order, with update_menu last, after the
// new menu has been set.
TEST_F(TraySyncWithIcon, TitlePictureAndFirstLineShowOneWord) {
    start(R"([{"word": " 語彙力 ", "url": "https://u/1"}])");
    tray->_sync_ui();
    EXPECT_EQ(icon->title, "Lumivale — 語彙力");
    ASSERT_FALSE(h.fake.text.drawn.empty());
    EXPECT_EQ(h.fake.text.drawn.back().text, "語彙");
    EXPECT_EQ(icon->menu.items.at(0).label, "語彙力");
    EXPECT_EQ(icon->calls, (std::vector<std::string>{"title", "picture", "menu", "update_menu"}));
    // Draws the picture afresh for comparison, which adds a draw to the fake's log; checks on
    // drawn must come before it.
    EXPECT_EQ(icon->picture, make_icon(h.fake.text, "語彙力"));
}

// Each refresh asks where the taskbar is, measures and places the window
// once: on Windows each of those is a call into another process.
TEST_F(TraySyncWithIcon, ARefreshPlacesTheWindowOnce) {
    // Set before start, so the tray is under the Windows taskbar rules from the beginning.
    h.fake.windows_taskbar = true;
    start(R"([{"word": "語彙", "url": "https://u/1"}, {"word": "推敲", "url": "https://u/2"}])");
    // Counts log entries that begin with the prefix: rfind with position 0 can match only at the
    // start. The log is copied first, so the count runs over a fixed list.
    const auto count = [&](const std::string& prefix) {
        const auto log = h.fake.ui.window_log.snapshot();
        return std::count_if(log.begin(), log.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    for (int refresh = 1; refresh <= 2; ++refresh) {  // the one that makes the window, and one after it
        tray->pick_next();
        h.fake.ui.run_pending();
        // The log is never cleared, so the totals must equal the number of refreshes so far.
        // Making the window in the first round must not place it a second time.
        EXPECT_EQ(count("place "), refresh);
        EXPECT_EQ(count("fit "), refresh);
        EXPECT_EQ(h.fake.taskbar_query.queries, refresh);
    }
    EXPECT_EQ(h.fake.ui.windows_created, 1);
}

TEST_F(TraySyncWithIcon, ControlCharactersInTheWordShowAsSpacesInTitleAndMenu) {
    // In the raw string \t and \n are JSON escapes, so the control characters first appear when
    // the word is parsed.
    start(R"([{"word": "\t<b>x</b>&<img src=file:///etc/passwd>\tz\n", "url": "https://u/1"}])");
    tray->_sync_ui();
    // Trimmed as before; the tab inside becomes a space; markup is left to
    // the toolkit, which shows it as text.
    EXPECT_EQ(icon->title, "Lumivale — <b>x</b>&<img src=file:///etc/passwd> z");
    EXPECT_EQ(icon->menu.items.at(0).label, "<b>x</b>&<img src=file:///etc/passwd> z");
}

TEST_F(TraySyncWithIcon, NoWordsShowTheDash) {
    start("[]");
    tray->_sync_ui();
    // The first dash belongs to the title's fixed part and the second stands in for the word.
    EXPECT_EQ(icon->title, "Lumivale — —");
    EXPECT_EQ(h.fake.text.drawn.back().text, "—");
    EXPECT_EQ(icon->menu.items.at(0).label, "—");
}

TEST_F(TraySyncWithIcon, SyncMenuSetsTheMenuAlone) {
    start(R"([{"word": "語彙", "url": "https://u/1"}])");
    // Changed directly, so the mark found below can only come from the menu being rebuilt by
    // _sync_menu. The call list shows that neither title nor picture is touched.
    tray->open_at_login = true;
    tray->_sync_menu();
    EXPECT_EQ(icon->calls, (std::vector<std::string>{"menu", "update_menu"}));
    EXPECT_TRUE(find(icon->menu, "ログイン時に開く").is_default);
}

TEST_F(TraySyncWithIcon, ChangingTheIntervalMarksItAtOnce) {
    start(R"([{"word": "語彙", "url": "https://u/1"}])");
    tray->_sync_ui();
    // The action comes from the menu the icon holds now. That menu is replaced when the queue
    // runs, so the submenu is looked up again below instead of being kept.
    find(*find(icon->menu, "表示間隔").submenu, "60 秒").action();
    h.fake.ui.run_pending();
    // The menu alone is rebuilt, without waiting for the next word.
    EXPECT_EQ(icon->menus_set, 2);
    EXPECT_EQ(icon->titles_set, 1);
    const Menu& intervals = *find(icon->menu, "表示間隔").submenu;
    // Checks both directions: 60 is marked, and the earlier mark is gone from the others.
    for (const MenuItem& item : intervals.items) EXPECT_EQ(item.is_default, item.label == "60 秒") << item.label;
}

// Records whether _ui_lock is held while the icon is changed; may fail on a picture.
class LockProbeIcon final : public TrayIcon {
public:
    explicit LockProbeIcon(LumivaleTray& t) : tray(t) {}
    void set_title(const std::string&) override { held.push_back(is_held()); }
    void set_picture(const IconPictures&) override {
        // Recorded before the throw, so a failing picture still leaves its entry in held.
        held.push_back(is_held());
        if (fail_picture) throw std::runtime_error("picture");
    }
    void set_menu(const Menu&) override { held.push_back(is_held()); }
    void update_menu() override { held.push_back(is_held()); }
    void open_menu_at(ScreenPoint) override {}
    void on_activate(std::function<IconActivation()>) override {}
    void run_detached() override {}
    void stop() override {}
    bool in_notification_area() override { return true; }
    bool is_held() {
        if (!tray._ui_lock.try_lock()) return true;
        // A successful try has taken the lock, so it is given back before answering; otherwise the
        // probe itself would block the next user of the lock.
        tray._ui_lock.unlock();
        return false;
    }
    LumivaleTray& tray;
    bool fail_picture = false;
    std::vector<bool> held;
};

TEST(TraySync, UiLockHeldAroundTheIconAndFreedOnFailure) {
    Harness h;
    auto& tray = h.start();
    auto probe = std::make_unique<LockProbeIcon>(tray);
    // Ownership moves to the tray on the next line; this plain pointer stays valid for as long as
    // the tray keeps the icon.
    LockProbeIcon* icon = probe.get();
    tray.icon = std::move(probe);

    tray._sync_ui();
    tray._sync_menu();
    // Four calls from _sync_ui (title, picture, menu, update_menu) and two from _sync_menu, with
    // the lock held in each.
    EXPECT_EQ(icon->held, std::vector<bool>(6, true));

    icon->fail_picture = true;
    // The exception reaches the caller instead of being swallowed, and the lock must be free
    // afterwards, or later refreshes would be stuck.
    EXPECT_THROW(tray._sync_ui(), std::runtime_error);
    EXPECT_FALSE(icon->is_held());
    icon->fail_picture = false;
    // Drops the entries left by the failed refresh, so that the count below covers one complete
    // refresh of four calls.
    icon->held.clear();
    tray._sync_ui();  // the next refresh sets everything again
    EXPECT_EQ(icon->held.size(), 4u);
}

// ---- the icon's life in run

TEST(TrayRun, IconFromTheFirstWordThenStoppedAtQuit) {
    Harness h;
    h.write_words(R"({"words": [{"word": "語彙", "url": "https://u/1"}]})");
    auto& tray = h.start();
    tray.quit();  // queued: runs once the loop runs
    EXPECT_EQ(tray.run(), 0);
    // Read after run, because run creates the icon.
    FakeTrayIcon* icon = h.fake.tray.icon;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name, "Lumivale");
    EXPECT_EQ(icon->title, "Lumivale — 語彙");
    EXPECT_EQ(icon->menu.items.at(0).label, "語彙");
    EXPECT_EQ(icon->picture, make_icon(h.fake.text, "語彙"));
    // No title, picture or menu call appears: the first word's values are handed over when the
    // icon is created, so no refresh is needed to show them.
    EXPECT_EQ(icon->calls, (std::vector<std::string>{"run", "stop"}));
    EXPECT_TRUE(h.fake.ui.destroyed());
    // The icon has no action of its own: activating it opens the menu.
    ASSERT_TRUE(icon->activation);
    EXPECT_EQ(icon->activation(), IconActivation::open_menu);
}

// A tray that shows its picture at a side of its own (a DPI's small-icon
// size) gets it drawn there, at creation and again when that side changes.
TEST(TrayRun, PictureDrawnAtTheTraysOwnSideAndAgainWhenItChanges) {
    Harness h;
    h.write_words(R"({"words": [{"word": "語彙", "url": "https://u/1"}]})");
    // Must be set before run, because the sides are read when the icon is created.
    h.fake.tray.sides = {28};
    auto& tray = h.start();
    // Posted before run and executed inside its loop, when the icon already exists. The checks on
    // the first set of pictures have to happen here, before the side changes.
    h.fake.ui.post([&] {
        FakeTrayIcon* icon = h.fake.tray.icon;
        ASSERT_NE(icon->pictures.for_side(28), nullptr);
        EXPECT_EQ(icon->pictures.for_side(28)->width, 28);
        // Nothing has been drawn at 40 yet, so the next larger common side, 48, is given.
        EXPECT_EQ(icon->pictures.for_side(40)->width, 48);
        {
            // The inner braces end the lock before sides_changed is called, so the callback does
            // not run under it.
            std::lock_guard l(h.fake.tray.lock);
            h.fake.tray.sides = {40};
        }
        ASSERT_TRUE(icon->sides_changed);
        icon->sides_changed();  // posts the new picture
        // Queued after the new picture, so the picture is set before the loop ends.
        tray.quit();
    });
    EXPECT_EQ(tray.run(), 0);
    FakeTrayIcon* icon = h.fake.tray.icon;
    // The pictures passed at creation do not count as a set. The one call here comes from the
    // changed side, and title and menu are left alone.
    EXPECT_EQ(icon->pictures_set, 1);
    EXPECT_EQ(icon->pictures.for_side(40)->width, 40);
    EXPECT_EQ(icon->pictures, make_icon_pictures(h.fake.text, "語彙", {40}));
    EXPECT_EQ(icon->titles_set, 0);
    EXPECT_EQ(icon->menus_set, 0);
}

TEST(TrayRun, EmptyListShowsTheDash) {
    Harness h;
    // No word file is written, so the tray starts with an empty list.
    auto& tray = h.start();
    tray.quit();
    EXPECT_EQ(tray.run(), 0);
    EXPECT_EQ(h.fake.tray.icon->title, "Lumivale — —");
    EXPECT_EQ(h.fake.tray.icon->menu.items.at(0).label, "—");
}

// With no icon to show, run ends by itself with status 1; no quit is queued here.
TEST(TrayRun, NoIconMeansFailureStatus) {
    Harness h;
    h.fake.tray.fail = true;
    auto& tray = h.start();
    EXPECT_EQ(tray.run(), 1);
    EXPECT_EQ(tray.icon, nullptr);
}

}  // namespace

// The limit of 50 includes the ellipsis: 50 characters pass unchanged, while 51 become the first
// 49 plus "…". Tabs turn into spaces but are not trimmed here, so 60 of them give 49 spaces and
// the ellipsis.
TEST(TrayWord, PastFiftyCharactersTheWordIsCutWithAnEllipsis) {
    auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string in, out;
    } cases[] = {
        {times("語", 50), times("語", 50)},
        {times("語", 51), times("語", 49) + "…"},
        {times("a", 10'000), times("a", 49) + "…"},
        {times("\U0001F600", 10'000), times("\U0001F600", 49) + "…"},  // whole code points only
        {times("\t", 60), times(" ", 49) + "…"},
    };
    // The message gives the size instead of the text, as one input is 40,000 bytes long.
    for (const auto& c : cases) EXPECT_EQ(tray_word(c.in), c.out) << c.in.size() << " bytes";
}

// Every tray shows the tooltip whole: it is cut to what Windows' holds, and
// never inside a character.
TEST(TrayTitle, FitsWhatEveryTrayHoldsWithoutSplittingACharacter) {
    // Counts UTF-16 units straight from UTF-8. Continuation bytes add nothing, so U+2000B, one
    // lead byte and three continuation bytes, counts as two units.
    auto utf16_units = [](const std::string& s) {
        std::size_t units = 0;
        for (const unsigned char c : s) {
            if ((c & 0xC0) != 0x80) ++units;  // a lead byte: one unit...
            if ((c & 0xF8) == 0xF0) ++units;  // ...two beyond U+FFFF
        }
        return units;
    };
    const std::string edge = std::string(126, 'a') + "\U0002000B";  // two units straddling the limit
    std::string astral;
    for (int i = 0; i < 200; ++i) astral += "\U0002000B";
    for (const std::string& word : {std::string(200, 'a'), edge, astral}) {
        const std::string title = tray_title(word);
        EXPECT_LE(utf16_units(title), TITLE_MAX_UTF16_UNITS) << title;
        // Offsets here are in bytes. The ellipsis takes 3, and "Lumivale — " takes 8 + 1 + 3 + 1 =
        // 13, so the part between them, which must match the word's start, is size - 16 long. A
        // character cut in half would still be a byte prefix, so the unit count and this check
        // work on titles that end in a whole ellipsis.
        EXPECT_EQ(title.substr(title.size() - 3), "…") << title;
        // Whole characters only: what stands before the ellipsis is the word's start.
        EXPECT_EQ(word.rfind(title.substr(13, title.size() - 16), 0), 0u) << title;
    }
}
