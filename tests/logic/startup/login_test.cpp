// Open at login: the Run value through the login-entry seam, and the toggle
// that writes it, reads it back, saves the settings and refreshes the views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "platform/login_store.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "startup/login.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;
namespace fs = std::filesystem;

namespace {

const std::string kLoginLabel = "ログイン時に開く";

std::vector<std::string> login_calls(FakeLoginStore& store) {
    std::lock_guard l(store.lock);
    return store.calls;
}

std::string run_key_call(const std::string& verb) { return verb + " " + RUN_KEY + " " + RUN_NAME; }
std::string approval_call(const std::string& verb) { return verb + " " + STARTUP_APPROVED_KEY + " " + RUN_NAME; }

using Bytes = std::vector<std::uint8_t>;
// Start-up approval records as Windows writes them.
const Bytes kOnRecord = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kOffRecord = {0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
const Bytes kShortOffRecord = {0x03, 0, 0, 0};  // not of a known format

}  // namespace

// ---------------------------------------------------------------- the command

TEST(LoginCommand, IsTheRunningExecutableInDoubleQuotesAndNothingElse) {
    const std::string command = login_item_command();
    ASSERT_GE(command.size(), 3u);
    EXPECT_EQ(command.front(), '"');
    EXPECT_EQ(command.back(), '"');
    const std::string inner = command.substr(1, command.size() - 2);
    EXPECT_EQ(inner.find('"'), std::string::npos);

    const fs::path path(std::u8string(inner.begin(), inner.end()));
    EXPECT_TRUE(path.is_absolute()) << inner;
#ifdef _WIN32
    EXPECT_EQ(path.filename(), fs::path("logic_tests.exe")) << inner;
    EXPECT_TRUE(fs::is_regular_file(path)) << inner;
#else
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(path, fs::canonical("/proc/self/exe"), ec)) << inner;
#endif
}

// ---------------------------------------------------------------- reading

struct ReadCase {
    const char* name;
    std::map<std::string, std::string> values;
    bool key_exists;
    bool supported;
    bool expected;
    std::optional<Bytes> approval = std::nullopt;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadLogin : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadLogin, PresenceOfTheValueIsWhatCounts) {
    const ReadCase& c = GetParam();
    FakeLoginStore store;
    store.values = c.values;
    store.key_exists = c.key_exists;
    if (c.approval) store.approvals[RUN_NAME] = *c.approval;

    EXPECT_EQ(read_login_at_startup(c.supported ? &store : nullptr), c.expected);
    // Reading never writes.
    for (const auto& call : login_calls(store))
        EXPECT_TRUE(call.rfind("query ", 0) == 0 || call.rfind("read ", 0) == 0) << call;
    if (!c.supported) {
        EXPECT_TRUE(login_calls(store).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLogin,
    ::testing::Values(
        ReadCase{"EmptyData", {{"Lumivale", ""}}, true, true, true},
        ReadCase{"OtherProgramsPath", {{"Lumivale", "\"C:\\Other\\other.exe\" --quiet"}}, true, true, true},
        ReadCase{"OurCommand", {{"Lumivale", "\"C:\\Program Files\\Lumivale\\lumivale.exe\""}}, true, true, true},
        ReadCase{"NoValue", {}, true, true, false},
        ReadCase{"OnlyOtherValues", {{"lumivale-helper", "x"}, {"Other", "y"}}, true, true, false},
        ReadCase{"RunKeyMissing", {{"Lumivale", "x"}}, false, true, false},
        ReadCase{"NoRegistry", {{"Lumivale", "x"}}, true, false, false},
        // Turned off in Task Manager or Settings: the value stays, the record says off.
        ReadCase{"RecordSaysOff", {{"Lumivale", "x"}}, true, true, false, kOffRecord},
        ReadCase{"RecordSaysOn", {{"Lumivale", "x"}}, true, true, true, kOnRecord},
        ReadCase{"RecordNotRecognised", {{"Lumivale", "x"}}, true, true, true, kShortOffRecord},
        ReadCase{"RecordWithoutValue", {}, true, true, false, kOnRecord}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupApproval, TheLowBitOfTwelveBytesSaysOff) {
    struct Row {
        const char* name;
        std::optional<Bytes> record;
        StartupApproval expected;
    };
    const Row rows[] = {
        {"none", std::nullopt, StartupApproval::none},
        {"02, on", kOnRecord, StartupApproval::enabled},
        {"06, on", Bytes{0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, StartupApproval::enabled},
        {"03 and a time, off", kOffRecord, StartupApproval::disabled},
        {"07 and a time, off", Bytes{0x07, 0, 0, 0, 0x71, 0xc9, 0x33, 0xae, 0x16, 0xd9, 0xd1, 0x01},
         StartupApproval::disabled},
        {"empty", Bytes{}, StartupApproval::unrecognised},
        {"four bytes", kShortOffRecord, StartupApproval::unrecognised},
        {"thirteen bytes", Bytes(13, 0x03), StartupApproval::unrecognised},
    };
    for (const Row& row : rows) EXPECT_EQ(startup_approval(row.record), row.expected) << row.name;
}

// A store whose read fails loudly still reads as off.
TEST(ReadLoginErrors, ARegistryErrorReadsOff) {
    struct ThrowingStore final : LoginStore {
        bool value_exists(const std::string&, const std::string&) override { throw RegistryError("denied"); }
        void set_string(const std::string&, const std::string&, const std::string&) override {}
        void delete_value(const std::string&, const std::string&) override {}
    } store;
    EXPECT_FALSE(read_login_at_startup(&store));
}

// ---------------------------------------------------------------- writing

TEST(SetLogin, OnWritesTheCommandOverWhateverWasThere) {
    FakeLoginStore store;
    store.values["Lumivale"] = "\"D:\\old install\\lumivale.exe\"";
    set_login_at_startup(&store, true);
    EXPECT_EQ(store.values.at("Lumivale"), login_item_command());
    EXPECT_EQ(login_calls(store),
              (std::vector<std::string>{run_key_call("set") + " " + login_item_command(), approval_call("read")}));
}

// So that Windows starts the program again; a record that does not say off
// is left as it is.
TEST(SetLogin, OnDeletesARecordThatSaysOffOnly) {
    for (const Bytes& record : {kOffRecord, kOnRecord, kShortOffRecord}) {
        FakeLoginStore store;
        store.values["Lumivale"] = "x";
        store.approvals[RUN_NAME] = record;
        set_login_at_startup(&store, true);
        EXPECT_EQ(store.approvals.count(RUN_NAME), record == kOffRecord ? 0u : 1u);
        EXPECT_TRUE(read_login_at_startup(&store));
    }
}

TEST(SetLogin, OffDeletesTheValueAndAnyRecord) {
    for (const Bytes& record : {kOffRecord, kOnRecord, kShortOffRecord}) {
        FakeLoginStore store;
        store.values["Lumivale"] = "x";
        store.approvals = {{RUN_NAME, record}, {"Other", kOffRecord}};
        set_login_at_startup(&store, false);
        EXPECT_TRUE(store.values.empty());
        EXPECT_EQ(store.approvals, (std::map<std::string, Bytes>{{"Other", kOffRecord}}));
    }
}

TEST(SetLogin, OffDeletesAndAMissingValueIsNoError) {
    FakeLoginStore store;
    store.values = {{"Lumivale", "x"}, {"Other", "y"}};
    set_login_at_startup(&store, false);
    EXPECT_EQ(store.values, (std::map<std::string, std::string>{{"Other", "y"}}));

    EXPECT_NO_THROW(set_login_at_startup(&store, false));
    EXPECT_FALSE(read_login_at_startup(&store));
}

TEST(SetLogin, AMissingRunKeyRefusesBothWritesAndIsNotCreated) {
    FakeLoginStore store;
    store.key_exists = false;
    EXPECT_THROW(set_login_at_startup(&store, true), RegistryError);
    EXPECT_THROW(set_login_at_startup(&store, false), RegistryError);
    EXPECT_TRUE(store.values.empty());
    EXPECT_FALSE(store.key_exists);
}

TEST(SetLogin, WithoutAStoreNothingIsWrittenAndNothingFails) {
    EXPECT_NO_THROW(set_login_at_startup(nullptr, true));
    EXPECT_NO_THROW(set_login_at_startup(nullptr, false));
}

// ---------------------------------------------------------------- the toggle

class LoginToggle : public ::testing::Test {
protected:
    Harness h;

    LumivaleTray& start() { return h.start(); }

    // Stands in for run's icon creation so that a refresh has an icon to
    // update.
    void show_icon(LumivaleTray& tray) {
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

#define EXPECT_LOGIN_MARK(expected)                 \
    do {                                            \
        const std::optional<bool> mark_ = login_mark(); \
        ASSERT_TRUE(mark_);                         \
        EXPECT_EQ(*mark_, (expected));              \
    } while (0)

TEST_F(LoginToggle, StartupTakesTheRegistryNotTheSettingsFile) {
    h.write_settings(R"({"intervalSeconds": 30, "openAtLogin": true, "displayMode": "overlay"})");
    EXPECT_FALSE(start().open_at_login.load());
}

TEST_F(LoginToggle, StartupReadsAValueWithEmptyDataAsOn) {
    h.fake.login.values["Lumivale"] = "";
    h.write_settings(R"({"openAtLogin": false})");
    EXPECT_TRUE(start().open_at_login.load());
}

// An entry left by the program in another place follows it at start; one
// that is off is never written.
TEST(LoginAtStart, AnEntryThatNamesAnotherProgramIsRewritten) {
    struct Row {
        const char* name;
        std::optional<std::string> registered;  // nothing: no value
        bool refuse_write;
        std::optional<std::string> after;  // nothing: no value; "ours": our command
        bool on;
    };
    const std::string ours = "ours";
    const Row rows[] = {
        {"moved", "\"C:\\Old place\\lumivale.exe\"", false, ours, true},
        {"empty data", "", false, ours, true},
        {"already ours", ours, false, ours, true},
        {"never turned on", std::nullopt, false, std::nullopt, false},
        {"the write refused", "\"C:\\Old place\\lumivale.exe\"", true, "\"C:\\Old place\\lumivale.exe\"",
         true},
    };
    const auto data = [&](const std::string& text) { return text == ours ? login_item_command() : text; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness harness;
        if (row.registered) harness.fake.login.values["Lumivale"] = data(*row.registered);
        harness.fake.login.refuse_write = row.refuse_write;
        EXPECT_EQ(harness.start().open_at_login.load(), row.on);
        const auto& values = harness.fake.login.values;
        if (!row.after) {
            EXPECT_TRUE(values.empty());
            continue;
        }
        ASSERT_EQ(values.count("Lumivale"), 1u);
        EXPECT_EQ(values.at("Lumivale"), data(*row.after));
        // Our own entry is left alone; any other is written (or tried).
        const auto calls = login_calls(harness.fake.login);
        const std::string set = run_key_call("set") + " " + login_item_command();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), set), row.registered == ours ? 0 : 1);
    }
}

TEST_F(LoginToggle, PostsItsStepThenWritesReadsBackSavesAndRefreshes) {
    h.write_settings(R"({"intervalSeconds": 45, "openAtLogin": true, "displayMode": "taskbar"})");
    auto& tray = start();
    show_icon(tray);
    ASSERT_FALSE(tray.open_at_login.load());
    const auto before = login_calls(h.fake.login);

    tray.toggle_open_at_login();
    // Nothing happens on the calling (tray) thread.
    EXPECT_EQ(login_calls(h.fake.login), before);
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_EQ(h.fake.ui.pending(), 1u);

    h.fake.ui.run_pending();
    auto after = login_calls(h.fake.login);
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(after, (std::vector<std::string>{run_key_call("set") + " " + login_item_command(),
                                               approval_call("read"), run_key_call("query"),
                                               approval_call("read")}));
    EXPECT_EQ(h.fake.login.values.at("Lumivale"), login_item_command());
    EXPECT_TRUE(tray.open_at_login.load());
    const auto saved = saved_settings();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, Json::parse(R"({"intervalSeconds": 45, "openAtLogin": true, "displayMode": "taskbar"})"));
    EXPECT_LOGIN_MARK(true);
}

TEST_F(LoginToggle, TurningOffWhenTheValueIsAlreadyGoneEndsOff) {
    h.fake.login.values["Lumivale"] = "\"C:\\Lumivale\\lumivale.exe\"";
    auto& tray = start();
    show_icon(tray);
    ASSERT_TRUE(tray.open_at_login.load());
    h.fake.login.values.clear();  // removed outside while the mark is shown

    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_TRUE(h.fake.login.values.empty());
    ASSERT_TRUE(saved_settings());
    EXPECT_EQ(saved_settings()->at("openAtLogin"), false);
    EXPECT_LOGIN_MARK(false);
}

// Turned off in Task Manager: the mark is off, and one pick turns it on.
TEST_F(LoginToggle, AValueTurnedOffByWindowsShowsOffAndAPickTurnsItOn) {
    h.fake.login.values["Lumivale"] = "\"C:\\Lumivale\\lumivale.exe\"";
    h.fake.login.approvals[RUN_NAME] = kOffRecord;
    auto& tray = start();
    show_icon(tray);
    ASSERT_FALSE(tray.open_at_login.load());

    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_TRUE(tray.open_at_login.load());
    EXPECT_TRUE(h.fake.login.approvals.empty());
    EXPECT_EQ(saved_settings()->at("openAtLogin"), true);
    EXPECT_LOGIN_MARK(true);
}

TEST_F(LoginToggle, AValueAddedOutsideWhileOffIsReplacedByOurCommand) {
    auto& tray = start();
    show_icon(tray);
    h.fake.login.values["Lumivale"] = "C:\\Other\\other.exe";

    tray.toggle_open_at_login();  // the menu showed off, so this turns on
    h.fake.ui.run_pending();
    EXPECT_EQ(h.fake.login.values.at("Lumivale"), login_item_command());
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

    h.fake.ui.run_pending();
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_FALSE(h.fake.login.values.count("Lumivale"));
    const auto calls = login_calls(h.fake.login);
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 7, calls.end()),
              (std::vector<std::string>{run_key_call("set") + " " + login_item_command(), approval_call("read"),
                                        run_key_call("query"), approval_call("read"), run_key_call("delete"),
                                        approval_call("read"), run_key_call("query")}));
    EXPECT_EQ(saved_settings()->at("openAtLogin"), false);
    EXPECT_LOGIN_MARK(false);
}

// What the login store holds after the write is the state, not what was asked.
TEST_F(LoginToggle, TheReadBackDecidesWhenADeletionFailsSilently) {
    struct UndeletableStore final : LoginStore {
        bool value_exists(const std::string&, const std::string& name) override { return name == RUN_NAME; }
        void set_string(const std::string&, const std::string&, const std::string&) override {}
        void delete_value(const std::string&, const std::string&) override {}  // refused, and ignored
    } store;
    Platform p = h.fake.platform();
    p.login = &store;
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
    bool key_exists;  // false: the Run key is missing altogether
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LoginToggleRefused : public LoginToggle, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LoginToggleRefused, ChangesNothing) {
    const RefusedCase& c = GetParam();
    if (c.initially_on) h.fake.login.values["Lumivale"] = "\"C:\\Lumivale\\lumivale.exe\"";
    h.fake.login.key_exists = c.key_exists;
    h.fake.login.refuse_write = true;
    const std::string old_settings = R"({"intervalSeconds": 60, "openAtLogin": "as before"})";
    h.write_settings(old_settings);
    auto& tray = start();
    show_icon(tray);
    const bool initial = c.initially_on && c.key_exists;
    ASSERT_EQ(tray.open_at_login.load(), initial);
    const auto values_before = h.fake.login.values;

    tray.toggle_open_at_login();
    const auto calls_before = login_calls(h.fake.login).size();
    h.fake.ui.run_pending();

    EXPECT_EQ(tray.open_at_login.load(), initial);
    EXPECT_EQ(h.fake.login.values, values_before);
    EXPECT_EQ(h.fake.login.key_exists, c.key_exists);
    // The step ended at the refused write: no read-back, no save, no refresh.
    EXPECT_EQ(login_calls(h.fake.login).size(), calls_before + 1);
    EXPECT_EQ(ScratchDirs::read(settings_file()), old_settings);
    EXPECT_EQ(menus_set(), 0);

    // The UI loop goes on with later work.
    bool ran = false;
    tray.post_to_ui([&] { ran = true; });
    h.fake.ui.run_pending();
    EXPECT_TRUE(ran);
    EXPECT_LOGIN_MARK(initial);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginToggleRefused,
                         ::testing::Values(RefusedCase{"TurningOnRefused", false, true},
                                           RefusedCase{"TurningOffRefused", true, true},
                                           RefusedCase{"RunKeyMissing", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginToggle, WithoutARegistryAPickWritesNothingAndStaysOff) {
    h.fake.login_store = false;
    auto& tray = start();
    show_icon(tray);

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
    h.dirs.write(h.dirs.user(), "a file where the settings folder should be");
    auto& tray = start();
    show_icon(tray);

    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_TRUE(tray.open_at_login.load());
    EXPECT_TRUE(h.fake.login.values.count("Lumivale"));
    EXPECT_FALSE(fs::exists(settings_file()));
    EXPECT_LOGIN_MARK(true);
}

// ---------------------------------------------------------------- desktop entries

TEST(DesktopExec, QuotesEscapesAndReadsBackAsThePath) {
    struct Row {
        std::string path, exec;
    };
    const Row rows[] = {
        {"/usr/bin/lumivale", R"("/usr/bin/lumivale")"},
        {"/home/user/My Apps/語彙 ツール/lumivale", R"("/home/user/My Apps/語彙 ツール/lumivale")"},
        // Exec quoting escapes these four; the backslash is then escaped
        // again as a string value, so one in the path becomes four.
        {"/opt/a\"b`c$d\\e/lumivale", R"("/opt/a\\"b\\`c\\$d\\\\e/lumivale")"},
        {"/opt/100%/%f/lumivale", R"("/opt/100%%/%%f/lumivale")"},
        {"/opt/it's (new); ~ & | * ? # < >/lumivale", R"("/opt/it's (new); ~ & | * ? # < >/lumivale")"},
        {"/opt/tab\there/line\nbreak/lumivale", R"("/opt/tab\there/line\nbreak/lumivale")"},
    };
    for (const Row& row : rows) {
        const std::string exec = desktop_exec_command(row.path);
        EXPECT_EQ(exec, row.exec) << row.path;
        EXPECT_EQ(exec_arguments(exec), std::vector<std::string>{row.path}) << exec;
    }
}

TEST(DesktopExec, RefusesPathsNoEntryCanHold) {
    for (const std::string& path : {std::string("/opt/a=b/lumivale"), std::string("/opt/bell\a/lumivale"),
                                    std::string("/opt/\x7f/x"),
                                   std::string("/opt/\xff\xfe/lumivale"), std::string("/opt/\xe8\xaa/x"),
                                   std::string("/opt/\xed\xa0\x80/x")})
        EXPECT_THROW(desktop_exec_command(path), RegistryError) << path;
}

TEST(LoginCommand, NamesTheProgramByTheStoresLaunchPath) {
    FakeLoginStore store;
    store.launch_as = "C:\\PROGRA~1\\LUMIVA~1\\LUMIVA~1.EXE";
    EXPECT_EQ(login_item_command(store), "\"C:\\PROGRA~1\\LUMIVA~1\\LUMIVA~1.EXE\"");
    store.form = LoginCommandForm::desktop_exec;
    store.launch_as = "/home/u/.config/Lumivale/login/lumivale-0123456789abcdef";
    EXPECT_EQ(login_item_command(store), desktop_exec_command(*store.launch_as));
}

TEST_F(LoginToggle, WithoutALaunchPathTurningOnIsRefusedAndStaysOff) {
    auto& tray = start();
    show_icon(tray);
    h.fake.login.no_launch_path = true;
    tray.toggle_open_at_login();
    h.fake.ui.run_pending();
    EXPECT_FALSE(tray.open_at_login.load());
    EXPECT_TRUE(h.fake.login.values.empty());
    EXPECT_FALSE(std::filesystem::exists(settings_file()));
    EXPECT_EQ(menus_set(), 0);
    EXPECT_LOGIN_MARK(false);
}

TEST(DesktopExec, TheStoresFormDecidesTheCommand) {
    FakeLoginStore store;
    EXPECT_EQ(login_item_command(store), login_item_command());
    store.form = LoginCommandForm::desktop_exec;
    const std::u8string exe = executable_path().u8string();
    EXPECT_EQ(login_item_command(store), desktop_exec_command(std::string(exe.begin(), exe.end())));

    set_login_at_startup(&store, true);
    EXPECT_EQ(store.values.at("Lumivale"), login_item_command(store));
}
