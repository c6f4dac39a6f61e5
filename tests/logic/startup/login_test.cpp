// Open at login: the login entry through its seam, and the toggle that
// writes it, reads it back, saves the settings and refreshes the views.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/login_store.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "startup/login.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;
namespace fs = std::filesystem;

namespace {

// Exercises the login entry at three levels: the free functions on a FakeLoginStore, the reading
// and rewriting of the entry at program start, and the menu toggle as a whole. A toggle test
// presets the fake store or the settings file, calls start(), which reads them, then show_icon, so
// that a refresh has an icon. toggle_open_at_login only posts a step, and run_pending carries it
// out. The tests then look at the open_at_login field, the store's entry, the saved settings and
// the mark in the icon's menu, and use the store's log of calls to check the order of the work.
const std::string kLoginLabel = "ログイン時に開く";

// Copies the log under the store's lock, so a copy taken earlier stays as it was while later calls
// are added.
std::vector<std::string> login_calls(FakeLoginStore& store) {
    std::lock_guard l(store.lock);
    return store.calls;
}

// Texts the fake store puts in its log. The question about a switch-off follows a query only when
// an entry was found.
const std::string kQuery = "query", kQueryOff = "query switched off", kUnregister = "unregister";
std::string register_call(const std::string& command) { return "register " + command; }

}  // namespace

// ---------------------------------------------------------------- the command

TEST(LoginCommand, IsTheRunningExecutableInDoubleQuotesAndNothingElse) {
    const std::string command = login_item_command();
    ASSERT_GE(command.size(), 3u);
    EXPECT_EQ(command.front(), '"');
    EXPECT_EQ(command.back(), '"');
    const std::string inner = command.substr(1, command.size() - 2);
    EXPECT_EQ(inner.find('"'), std::string::npos);

    // Passing char8_t makes the path read the command as UTF-8; on Windows plain char would be
    // taken in the system's code page.
    const fs::path path(std::u8string(inner.begin(), inner.end()));
    EXPECT_TRUE(path.is_absolute()) << inner;
#ifdef _WIN32
    EXPECT_EQ(path.filename(), fs::path("logic_tests.exe")) << inner;
    EXPECT_TRUE(fs::is_regular_file(path)) << inner;
#else
    std::error_code ec;
    // equivalent asks whether both names lead to the same file, so a link or another spelling in
    // the command does not matter.
    EXPECT_TRUE(fs::equivalent(path, fs::canonical("/proc/self/exe"), ec)) << inner;
#endif
}

// ---------------------------------------------------------------- reading

struct ReadCase {
    const char* name;
    std::optional<std::string> entry;  // nothing: no entry
    // False means that the place that holds entries is itself missing, which reads as off even if
    // entry has a value.
    bool key_exists;
    bool supported;
    bool expected;
    bool switched_off = false;  // by the user, elsewhere
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadLogin : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadLogin, PresenceOfTheEntryIsWhatCounts) {
    const ReadCase& c = GetParam();
    FakeLoginStore store;
    store.entry = c.entry;
    store.key_exists = c.key_exists;
    store.switched_off_elsewhere = c.switched_off;

    // On needs three things at once: a store, an entry in it, and no switch-off from elsewhere.
    // What the entry says is not judged, so an empty text and another program's path both count as
    // on.
    EXPECT_EQ(read_login_at_startup(c.supported ? &store : nullptr), c.expected);
    // Reading never writes.
    for (const auto& call : login_calls(store))
        EXPECT_TRUE(call == kQuery || call == kQueryOff || call == "read") << call;
    if (!c.supported) {
        EXPECT_TRUE(login_calls(store).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLogin,
    ::testing::Values(ReadCase{"EmptyData", "", true, true, true},
                      ReadCase{"OtherProgramsPath", "\"C:\\Other\\other.exe\" --quiet", true, true, true},
                      ReadCase{"OurCommand", "\"C:\\Program Files\\Lumivale\\lumivale.exe\"", true, true, true},
                      ReadCase{"NoEntry", std::nullopt, true, true, false},
                      ReadCase{"PlaceOfEntriesMissing", "x", false, true, false},
                      ReadCase{"NoStore", "x", true, false, false},
                      // Turned off outside the program: the entry stays, and is off.
                      ReadCase{"SwitchedOffElsewhere", "x", true, true, false, true},
                      ReadCase{"SwitchedOffWithoutEntry", std::nullopt, true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A store whose read fails loudly still reads as off.
TEST(ReadLoginErrors, ALoginEntryErrorReadsOff) {
    // Throws from registered() alone, so the false below shows the LoginEntryError being turned
    // into off rather than reaching the caller.
    struct ThrowingStore final : LoginStore {
        std::string command_for(const std::string& program) const override { return program; }
        bool registered() override { throw LoginEntryError("denied"); }
        std::optional<std::string> registered_command() override { return std::nullopt; }
        void register_command(const std::string&) override {}
        void unregister() override {}
        bool switched_off() override { return false; }
    } store;
    EXPECT_FALSE(read_login_at_startup(&store));
}

// ---------------------------------------------------------------- writing

TEST(SetLogin, OnRegistersTheCommandOverWhateverWasThere) {
    FakeLoginStore store;
    store.entry = "\"D:\\old install\\lumivale.exe\"";
    set_login_at_startup(&store, true);
    EXPECT_EQ(store.entry, login_item_command());
    EXPECT_EQ(login_calls(store), (std::vector<std::string>{register_call(login_item_command())}));
}

// Turning on is the user's say: an entry switched off elsewhere is on again.
TEST(SetLogin, OnTakesBackASwitchOffAndOffLeavesNone) {
    for (const bool enabled : {true, false}) {
        FakeLoginStore store;
        store.entry = "x";
        store.switched_off_elsewhere = true;
        set_login_at_startup(&store, enabled);
        // An entry switched off elsewhere reads as off, so true here needs the switch-off cleared
        // as well as the entry written. Turning off clears it too, leaving nothing behind for a
        // later entry.
        EXPECT_EQ(read_login_at_startup(&store), enabled);
        EXPECT_FALSE(store.switched_off_elsewhere);
    }
}

TEST(SetLogin, OffUnregistersAndAMissingEntryIsNoError) {
    FakeLoginStore store;
    store.entry = "x";
    set_login_at_startup(&store, false);
    EXPECT_EQ(store.entry, std::nullopt);
    EXPECT_EQ(login_calls(store), (std::vector<std::string>{kUnregister}));

    EXPECT_NO_THROW(set_login_at_startup(&store, false));
    EXPECT_FALSE(read_login_at_startup(&store));
}

TEST(SetLogin, AMissingPlaceOfEntriesRefusesBothWritesAndIsNotCreated) {
    FakeLoginStore store;
    store.key_exists = false;
    // Unlike a missing entry, a missing place is an error in both directions. The toggle depends
    // on this throw to stop before it saves.
    EXPECT_THROW(set_login_at_startup(&store, true), LoginEntryError);
    EXPECT_THROW(set_login_at_startup(&store, false), LoginEntryError);
    EXPECT_EQ(store.entry, std::nullopt);
    EXPECT_FALSE(store.key_exists);
}

TEST(SetLogin, WithoutAStoreNothingIsWrittenAndNothingFails) {
    EXPECT_NO_THROW(set_login_at_startup(nullptr, true));
    EXPECT_NO_THROW(set_login_at_startup(nullptr, false));
}

// ---------------------------------------------------------------- the toggle

class LoginToggle : public ::testing::Test {
protected:
    // Preset the store and the settings file before start(), since both are read while the tray is
    // built; changes made after it act as changes from outside.
    Harness h;

    LumivaleTray& start() { return h.start(); }

    // Stands in for run's icon creation so that a refresh has an icon to
    // update.
    void show_icon(LumivaleTray& tray) {
        // The menu is built from the tray's present state, so start() comes first. Handing it over
        // at creation does not count in menus_set, which is still 0 until a refresh.
        tray.icon = h.fake.tray.create("Lumivale", Picture{}, "Lumivale — —", tray._build_menu());
    }

    fs::path settings_file() const { return h.dirs.user() / "settings.json"; }

    std::optional<Json> saved_settings() const {
        if (!fs::is_regular_file(settings_file())) return std::nullopt;
        return Json::parse(ScratchDirs::read(settings_file()));
    }

    int menus_set() {
        std::lock_guard l(h.fake.tray.icon->lock);
        return h.fake.tray.icon->menus_set;
    }

    // The default flag of the open-at-login item in the menu the icon holds.
    std::optional<bool> login_mark() {
        FakeTrayIcon& icon = *h.fake.tray.icon;
        std::lock_guard l(icon.lock);
        for (const auto& item : icon.menu.items)
            if (item.label == kLoginLabel) return item.is_default;
        ADD_FAILURE() << "no item " << kLoginLabel << " in the menu";
        return std::nullopt;
    }
};

// A macro, not a function, so that the ASSERT leaves the test itself; in a helper it would only
// leave the helper. The do-while makes it one statement.
#define EXPECT_LOGIN_MARK(expected)                     \
    do {                                                \
        const std::optional<bool> mark_ = login_mark(); \
        ASSERT_TRUE(mark_);                             \
        EXPECT_EQ(*mark_, (expected));                  \
    } while (0)

TEST_F(LoginToggle, StartupTakesTheLoginEntryNotTheSettingsFile) {
    h.write_settings(R"({"intervalSeconds": 30, "openAtLogin": true, "displayMode": "overlay"})");
    EXPECT_FALSE(start().open_at_login.load());
}

TEST_F(LoginToggle, StartupReadsAnEntryWithEmptyDataAsOn) {
    h.fake.login.entry = "";
    h.write_settings(R"({"openAtLogin": false})");
    EXPECT_TRUE(start().open_at_login.load());
}

// An entry left by the program in another place follows it at start; one
// that is off is never written.
TEST(LoginAtStart, AnEntryThatNamesAnotherProgramIsRewritten) {
    // Each row gives the entry before start, whether the store refuses the write, and the entry
    // and the field after it. In "the write refused" the old entry stays and still reads as on, so
    // a failed rewrite costs neither the start nor the state.
    struct Row {
        const char* name;
        std::optional<std::string> registered;  // nothing: no entry
        bool refuse_write;
        std::optional<std::string> after;  // nothing: no entry; "ours": our command
        bool on;
    };
    const std::string ours = "ours";
    const Row rows[] = {
        {"moved", "\"C:\\Old place\\lumivale.exe\"", false, ours, true},
        {"empty data", "", false, ours, true},
        {"already ours", ours, false, ours, true},
        {"never turned on", std::nullopt, false, std::nullopt, false},
        {"the write refused", "\"C:\\Old place\\lumivale.exe\"", true, "\"C:\\Old place\\lumivale.exe\"", true},
    };
    const auto data = [&](const std::string& text) { return text == ours ? login_item_command() : text; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness harness;
        if (row.registered) harness.fake.login.entry = data(*row.registered);
        harness.fake.login.refuse_write = row.refuse_write;
        EXPECT_EQ(harness.start().open_at_login.load(), row.on);
        const auto& entry = harness.fake.login.entry;
        if (!row.after) {
            EXPECT_EQ(entry, std::nullopt);
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(*entry, data(*row.after));
        // Our own entry is left alone; any other is written (or tried).
        const auto calls = login_calls(harness.fake.login);
        const std::string set = register_call(login_item_command());
        // The count is of attempts: the fake logs a refused register too, so that row expects 1
        // like the other rewrites. An entry already equal to our command expects 0.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), set), row.registered == ours ? 0 : 1);
    }
}

TEST_F(LoginToggle, PostsItsStepThenWritesReadsBackSavesAndRefreshes) {
    h.write_settings(R"({"intervalSeconds": 45, "openAtLogin": true, "displayMode": "taskbar"})");
    auto& tray = start();
    show_icon(tray);
    ASSERT_FALSE(tray.open_at_login.load());
    // Building the tray has already logged its own calls; this copy's length is cut off the front
    // of the later log, leaving the calls of the step.
    const auto before = login_calls(h.fake.login);

    tray.toggle_open_at_login();
    // Nothing happens on the calling (tray) thread.
    EXPECT_EQ(login_calls(h.fake.login), before);
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_EQ(h.fake.ui.pending(), 1u);

    h.fake.ui.run_pending();
    auto after = login_calls(h.fake.login);
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size()));
    // The write comes first, then both questions of the read-back. Asked the other way round, they
    // would describe the state before the write.
    EXPECT_EQ(after, (std::vector<std::string>{register_call(login_item_command()), kQuery, kQueryOff}));
    EXPECT_EQ(h.fake.login.entry, login_item_command());
    EXPECT_TRUE(tray.open_at_login.load());
    const auto saved = saved_settings();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, Json::parse(R"({"intervalSeconds": 45, "openAtLogin": true, "displayMode": "taskbar"})"));
    EXPECT_LOGIN_MARK(true);
}

TEST_F(LoginToggle, TurningOffWhenTheEntryIsAlreadyGoneEndsOff) {
    h.fake.login.entry = "\"C:\\Lumivale\\lumivale.exe\"";
    auto& tray = start();
    show_icon(tray);
    ASSERT_TRUE(tray.open_at_login.load());
    h.fake.login.entry.reset();  // removed outside while the mark is shown

    // The field still says on, so the pick asks for off. Unregistering finds no entry, which is no
    // error, and the step goes on to save and refresh.
    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_EQ(h.fake.login.entry, std::nullopt);
    ASSERT_TRUE(saved_settings());
    EXPECT_EQ(saved_settings()->at("openAtLogin"), false);
    EXPECT_LOGIN_MARK(false);
}

// Switched off outside the program (Task Manager, a session's settings): the
// mark is off, and one pick turns it on.
TEST_F(LoginToggle, AnEntrySwitchedOffElsewhereShowsOffAndAPickTurnsItOn) {
    h.fake.login.entry = "\"C:\\Lumivale\\lumivale.exe\"";
    h.fake.login.switched_off_elsewhere = true;
    auto& tray = start();
    show_icon(tray);
    ASSERT_FALSE(tray.open_at_login.load());

    // The pick goes by the field, which is off although an entry exists, so the step registers
    // instead of removing; registering also clears the switch-off.
    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_TRUE(tray.open_at_login.load());
    EXPECT_FALSE(h.fake.login.switched_off_elsewhere);
    EXPECT_EQ(saved_settings()->at("openAtLogin"), true);
    EXPECT_LOGIN_MARK(true);
}

TEST_F(LoginToggle, AnEntryAddedOutsideWhileOffIsReplacedByOurCommand) {
    auto& tray = start();
    show_icon(tray);
    h.fake.login.entry = "C:\\Other\\other.exe";

    tray.toggle_open_at_login();  // the menu showed off, so this turns on
    h.fake.ui.run_pending();
    EXPECT_EQ(h.fake.login.entry, login_item_command());
    EXPECT_TRUE(tray.open_at_login.load());
    EXPECT_EQ(saved_settings()->at("openAtLogin"), true);
    EXPECT_LOGIN_MARK(true);
}

TEST_F(LoginToggle, TwoQuickTogglesUndoEachOther) {
    auto& tray = start();
    show_icon(tray);
    // Both picks come from the tray thread before the UI thread runs either.
    std::thread tray_thread([&] {
        tray.toggle_open_at_login();
        tray.toggle_open_at_login();
    });
    tray_thread.join();
    EXPECT_EQ(h.fake.ui.pending(), 2u);

    // Each step works out its target when it runs, from the field as the step before left it: off
    // to on, then on to off. Had the target been fixed at the pick, both steps would have asked
    // for on.
    h.fake.ui.run_pending();
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_EQ(h.fake.login.entry, std::nullopt);
    const auto calls = login_calls(h.fake.login);
    ASSERT_GE(calls.size(), 5u);
    // The second read-back stops after one question, because without an entry there is nothing
    // that could be switched off.
    EXPECT_EQ(
        std::vector<std::string>(calls.end() - 5, calls.end()),
        (std::vector<std::string>{register_call(login_item_command()), kQuery, kQueryOff, kUnregister, kQuery}));
    EXPECT_EQ(saved_settings()->at("openAtLogin"), false);
    EXPECT_LOGIN_MARK(false);
}

// What the login store holds after the write is the state, not what was asked.
TEST_F(LoginToggle, TheReadBackDecidesWhenADeletionFailsSilently) {
    // Says an entry is there no matter what, and ignores unregister without an error, so only the
    // read-back can show that the deletion did not happen.
    struct UndeletableStore final : LoginStore {
        std::string command_for(const std::string& program) const override { return program; }
        bool registered() override { return true; }
        std::optional<std::string> registered_command() override { return std::nullopt; }
        void register_command(const std::string&) override {}
        void unregister() override {}  // refused, and ignored
        bool switched_off() override { return false; }
    } store;
    Platform p = h.fake.platform();
    p.login = &store;
    // Builds the tray by hand instead of through start(), so that it gets a Platform whose login
    // points at the local store. The bundle is filled first, as the tray is built from it.
    h.bundle.emplace(p);
    h.tray = std::make_unique<LumivaleTray>(*h.bundle, h.dirs.places());
    auto& tray = *h.tray;
    show_icon(tray);
    ASSERT_TRUE(tray.open_at_login.load());

    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_TRUE(tray.open_at_login.load());
    EXPECT_EQ(saved_settings()->at("openAtLogin"), true);
    EXPECT_LOGIN_MARK(true);
}

struct RefusedCase {
    const char* name;
    bool initially_on;
    bool key_exists;  // false: the place of entries is missing altogether
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because LoginToggle is already a googletest Test; TestWithParam would
// bring in a second Test base.
class LoginToggleRefused : public LoginToggle, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LoginToggleRefused, ChangesNothing) {
    const RefusedCase& c = GetParam();
    if (c.initially_on) h.fake.login.entry = "\"C:\\Lumivale\\lumivale.exe\"";
    h.fake.login.key_exists = c.key_exists;
    h.fake.login.refuse_write = true;
    // A save writes openAtLogin as true or false, so this text in its place shows up any rewrite
    // of the file.
    const std::string old_settings = R"({"intervalSeconds": 60, "openAtLogin": "as before"})";
    h.write_settings(old_settings);
    auto& tray = start();
    show_icon(tray);
    const bool initial = c.initially_on && c.key_exists;
    ASSERT_EQ(tray.open_at_login.load(), initial);
    const auto entry_before = h.fake.login.entry;

    tray.toggle_open_at_login();
    // Taken between the pick and the run, so the difference covers the posted step alone: one
    // attempt to write, logged although refused.
    const auto calls_before = login_calls(h.fake.login).size();
    h.fake.ui.run_pending();

    EXPECT_EQ(tray.open_at_login.load(), initial);
    EXPECT_EQ(h.fake.login.entry, entry_before);
    EXPECT_EQ(h.fake.login.key_exists, c.key_exists);
    // The step ended at the refused write: no read-back, no save, no refresh.
    EXPECT_EQ(login_calls(h.fake.login).size(), calls_before + 1);
    EXPECT_EQ(ScratchDirs::read(settings_file()), old_settings);
    EXPECT_EQ(menus_set(), 0);

    // The UI loop goes on with later work.
    bool ran = false;
    // Shows that the refusal stayed inside its step: an error escaping into the loop could keep
    // later work from running.
    tray.post_to_ui([&] { ran = true; });
    h.fake.ui.run_pending();
    EXPECT_TRUE(ran);
    EXPECT_LOGIN_MARK(initial);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginToggleRefused,
                         ::testing::Values(RefusedCase{"TurningOnRefused", false, true},
                                           RefusedCase{"TurningOffRefused", true, true},
                                           RefusedCase{"PlaceOfEntriesMissing", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginToggle, WithoutALoginStoreAPickWritesNothingAndStaysOff) {
    h.fake.login_store = false;
    auto& tray = start();
    show_icon(tray);

    // Unlike a refused write, a missing store raises no error, so the step runs to its end: the
    // read-back gives off, and that is saved and shown.
    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_TRUE(login_calls(h.fake.login).empty());
    ASSERT_TRUE(saved_settings());
    EXPECT_EQ(saved_settings()->at("openAtLogin"), false);
    EXPECT_LOGIN_MARK(false);
}

// The login store already holds the new state when the settings file cannot
// be written; the field and the mark follow the store all the same.
TEST_F(LoginToggle, AFailedSettingsWriteStillRefreshesTheViews) {
    // Takes the folder's path with a file, so the save cannot create the folder. The failure has
    // to be caught inside the step, or the refresh after it would be skipped.
    h.dirs.write(h.dirs.user(), "a file where the settings folder should be");
    auto& tray = start();
    show_icon(tray);

    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_TRUE(tray.open_at_login.load());
    EXPECT_TRUE(h.fake.login.entry);
    EXPECT_FALSE(fs::exists(settings_file()));
    EXPECT_LOGIN_MARK(true);
}

// ---------------------------------------------------------------- the store's command

TEST(LoginCommand, IsTheCommandTheStoreFormsForThisProgram) {
    FakeLoginStore store;
    EXPECT_EQ(login_item_command(store), login_item_command());
    // The command follows the path the store gives for the program, in quotes.
    // set_login_at_startup must register that same form, since start leaves an entry alone only
    // when it equals our own command.
    store.launch_as = "C:\\PROGRA~1\\LUMIVA~1\\LUMIVA~1.EXE";
    EXPECT_EQ(login_item_command(store), "\"C:\\PROGRA~1\\LUMIVA~1\\LUMIVA~1.EXE\"");

    set_login_at_startup(&store, true);
    EXPECT_EQ(store.entry, login_item_command(store));
}

TEST_F(LoginToggle, WithoutALaunchPathTurningOnIsRefusedAndStaysOff) {
    auto& tray = start();
    show_icon(tray);
    // Turning on needs a path to register. Without one the step ends as a refused write does,
    // before the save and the refresh, so no file appears and the menu is not replaced.
    h.fake.login.no_launch_path = true;
    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_EQ(h.fake.login.entry, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(settings_file()));
    EXPECT_EQ(menus_set(), 0);
    EXPECT_LOGIN_MARK(false);
}
