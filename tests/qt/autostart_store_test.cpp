// The Linux edition's login-entry store: the autostart entry in the user's
// configuration folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/posix/login_store.h"
#include "startup/login.h"
#include "tests/support/desktop_entry.h"

using namespace lumivale;
using namespace lumivale::posix;
namespace fs = std::filesystem;

namespace {

// Checks XdgAutostartStore and the start-up logic above it against real files in a scratch folder.
// A test writes an entry by hand or through the store, then compares the store's answer with the
// text on disk. SetUp points TMPDIR at the scratch folder and TearDown puts it back, because the
// start-up logic treats a program in the temporary folder differently. The key and name arguments
// vary freely between calls, since the one entry file is the whole store.
class AutostartStore : public ::testing::Test {
protected:
    // Initialised before SetUp changes TMPDIR, so this lies in the real temporary folder. The
    // process id and test name keep parallel runs and tests apart.
    fs::path dir = fs::temp_directory_path() / ("lumivale-autostart-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // SetUp makes just dir, so config/autostart is missing until a test or the store creates it.
    fs::path entry = dir / "config" / "autostart" / "lumivale.desktop";
    // Must stay declared after entry, and entry after dir: members are initialised in that order
    // and each uses the one before.
    XdgAutostartStore store{entry};

    // The temporary folder is this scratch folder, which never holds the
    // test program, wherever the checkout lies (a clone under /tmp too).
    std::optional<std::string> old_tmpdir;
    void SetUp() override {
        fs::create_directories(dir);
        // Copied into a string, as the pointer from getenv may not outlive the setenv below. Left
        // empty when TMPDIR was unset, so that TearDown can tell unset from set.
        if (const char* t = std::getenv("TMPDIR")) old_tmpdir = t;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        if (old_tmpdir)
            ::setenv("TMPDIR", old_tmpdir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(dir);
    }

    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the store then sees the
        // complete text. An existing file is truncated first.
        std::ofstream(p, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, so a test that cares about absence checks
    // fs::exists instead.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Asks under a key and name that no test writes with; the answer depends on the entry file
    // alone.
    bool on() { return store.value_exists("any key", "any name"); }
};

TEST_F(AutostartStore, PresentAndNotHiddenIsOn) {
    struct Row {
        const char* name;
        const char* text;  // nullptr: no file
        bool on;
    };
    // A file counts as on unless its [Desktop Entry] group switches it off, by Hidden=true or by
    // X-GNOME-Autostart-enabled=false. Either one is enough: the last row has Hidden=false and is
    // still off. Spaces around the equals sign and a trailing carriage return do not change a
    // value.
    const Row rows[] = {
        {"no entry", nullptr, false},
        {"an entry", "[Desktop Entry]\nType=Application\nExec=other\n", true},
        {"an empty file", "", true},
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"hidden, spaced and CRLF", "[Desktop Entry]\r\nHidden = true\r\n", false},
        {"Hidden=false", "[Desktop Entry]\nHidden=false\n", true},
        {"Hidden=true in another group", "[Desktop Entry]\nType=Application\n[Desktop Action x]\nHidden=true\n", true},
        {"commented out", "[Desktop Entry]\n# Hidden=true\n", true},
        {"GNOME switched off", "[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n", false},
        {"GNOME switched off, spaced", "[Desktop Entry]\nX-GNOME-Autostart-enabled = false\r\n", false},
        {"GNOME switched on", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        {"GNOME off in another group", "[Desktop Entry]\n[Desktop Action x]\nX-GNOME-Autostart-enabled=false\n", true},
        {"Hidden=false but GNOME off", "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=false\n", false},
    };
    for (const Row& row : rows) {
        // Clears the previous row's file, without which the row with no file would still find one.
        fs::remove_all(entry.parent_path());
        if (row.text) write(entry, row.text);
        EXPECT_EQ(on(), row.on) << row.name;
    }
    // Something that cannot be read as a file is off.
    fs::remove_all(entry.parent_path());
    // A folder now stands at the entry's own path, so the name exists but holds no text.
    fs::create_directories(entry);
    EXPECT_FALSE(on());
}

TEST_F(AutostartStore, OnWritesAValidEntryCreatingTheFolderAndOffDeletesIt) {
    // The space and the non-ASCII letters test the quoting. No program is created there, so
    // registering does not depend on the program existing.
    const std::string path = (dir / "My Apps" / "語彙 ツール" / "lumivale").string();
    store.set_string("k", "n", desktop_exec_command(path));
    ASSERT_TRUE(on());
    const std::string text = read(entry);
    std::istringstream in(text);
    const auto keys = lumivale::testing::desktop_entry_keys(in);
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Name"), "Lumivale");
    EXPECT_EQ(keys.at("Icon"), "lumivale");
    EXPECT_EQ(keys.at("X-GNOME-Autostart-enabled"), "true");
    EXPECT_EQ(keys.count("Hidden"), 0u);
    // Exec is compared after parsing, which must give back the path as a single argument; TryExec
    // below holds the path itself.
    EXPECT_EQ(lumivale::testing::exec_arguments(keys.at("Exec")), std::vector<std::string>{path});
    EXPECT_EQ(keys.at("TryExec"), path);
    // The validator exits with 0 for a valid entry. It has to be installed, since the shell's "not
    // found" status is not 0 either.
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0) << text;
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

    store.delete_value("k", "n");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(on());
    // Turning off what is already off is not an error, so callers need not check first.
    EXPECT_NO_THROW(store.delete_value("k", "n"));
}

TEST_F(AutostartStore, OnReplacesAHiddenEntryWhole) {
    write(entry, "[Desktop Entry]\nType=Application\nExec=old\nHidden=true\nComment=old\n");
    ASSERT_FALSE(on());
    store.set_string("k", "n", "\"/usr/bin/lumivale\"");
    EXPECT_TRUE(on());
    // Comparing the full text shows that nothing of the old entry survives, neither Hidden nor
    // Comment.
    EXPECT_EQ(read(entry), autostart_entry_text("\"/usr/bin/lumivale\""));
}

TEST_F(AutostartStore, AFailedWriteThrowsAndLeavesTheOldState) {
    // The configuration folder is a file: no autostart folder can be made.
    write(dir / "config", "not a folder");
    // The store reports file errors as RegistryError, the type its callers catch.
    EXPECT_THROW(store.set_string("k", "n", "\"/usr/bin/lumivale\""), RegistryError);
    EXPECT_FALSE(on());

    // A replacement that cannot be written keeps the old entry as it was:
    // here its temporary file cannot be made, whoever runs the test.
    fs::remove(dir / "config");
    const std::string old = "[Desktop Entry]\nType=Application\nExec=old\nHidden=true\n";
    write(entry, old);
    fs::path temp = entry;
    // This has to match the store's own temporary name, for process 4242
    // lumivale.desktop.tmp-4242. A folder of that name blocks the file even for root; if the
    // store's naming changes, this line must follow.
    temp += ".tmp-" + std::to_string(::getpid());
    fs::create_directories(temp);
    EXPECT_THROW(store.set_string("k", "n", "\"/usr/bin/lumivale\""), RegistryError);
    // The old text is intact to the byte, so the entry is not touched until its replacement has
    // been written.
    EXPECT_EQ(read(entry), old);
    EXPECT_FALSE(on());
}

TEST_F(AutostartStore, AValueOfSeveralLinesIsRefused) {
    // Written as it stands, the part after the line break would become a Hidden=true line of its
    // own and switch the new entry off.
    EXPECT_THROW(store.set_string("k", "n", "\"/x\"\nHidden=true"), RegistryError);
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(AutostartStore, TryExecNamesTheExecProgramAsAPlainString) {
    // TryExec is a string value: only its own escapes, none of Exec's quoting.
    const struct {
        // try_exec is the raw text expected in the file. In the third row the quote, backquote and
        // dollar stay as they are, and the single backslash is doubled. The percent sign in the
        // last row is not doubled, as it would be in Exec.
        std::string path, try_exec;
    } rows[] = {
        {"/usr/bin/lumivale", "/usr/bin/lumivale"},
        {"/opt/a b/語彙/lumivale", "/opt/a b/語彙/lumivale"},
        {"/opt/q\"u`o$t\\e/lumivale", "/opt/q\"u`o$t\\\\e/lumivale"},
        {"/opt/100%/lumivale", "/opt/100%/lumivale"},
    };
    for (const auto& row : rows) {
        store.set_string("k", "n", desktop_exec_command(row.path));
        const std::string text = read(entry);
        std::istringstream in(text);
        const auto keys = lumivale::testing::desktop_entry_keys(in);
        EXPECT_EQ(keys.at("TryExec"), row.try_exec) << text;
        // Undoing Exec's quoting must lead back to the same path, so both keys name one program.
        EXPECT_EQ(lumivale::testing::exec_arguments(keys.at("Exec")), std::vector<std::string>{row.path}) << text;
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0) << text;
    }
}

TEST_F(AutostartStore, ReadStringGivesTheMainGroupsExec) {
    struct Row {
        const char* text;  // nullptr: no file
        std::optional<std::string> exec;
    };
    // No file gives nullopt, while a file whose main group has no Exec gives an empty string. Of
    // two Exec lines the first counts, trimmed of spaces and the carriage return but with its
    // quotes kept. The main group is found even when another group comes before it.
    const Row rows[] = {
        {nullptr, std::nullopt},
        {"[Desktop Entry]\nType=Application\nExec = \"/opt/a b/lumivale\"\r\nExec=second\n",
         "\"/opt/a b/lumivale\""},
        {"[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=other\n", ""},
        {"[Desktop Action x]\nExec=other\n[Desktop Entry]\nExec=mine\n", "mine"},
    };
    for (const Row& row : rows) {
        fs::remove_all(entry.parent_path());
        if (row.text) write(entry, row.text);
        EXPECT_EQ(store.read_string("k", "n"), row.exec) << (row.text ? row.text : "(no file)");
    }
}

// At start, an entry that is on but names another program (this one has
// moved) is rewritten to this program; one that is off or missing is left.
TEST_F(AutostartStore, AtStartAnEntryNamingAnotherPathIsRewritten) {
    write(entry, autostart_entry_text(desktop_exec_command("/opt/old place/lumivale")));
    // The result says whether open at login is on, here true with the entry rewritten.
    EXPECT_TRUE(follow_login_at_startup(&store));
    // The expected command is computed for the running test program, whose path differs from build
    // to build.
    EXPECT_EQ(read(entry), autostart_entry_text(login_item_command(store)));

    const std::string hidden = "[Desktop Entry]\nType=Application\nExec=/opt/old/lumivale\nHidden=true\n";
    write(entry, hidden);
    EXPECT_FALSE(follow_login_at_startup(&store));
    // The entry names another path as well, but being switched off it must keep its text to the
    // byte.
    EXPECT_EQ(read(entry), hidden);

    fs::remove(entry);
    EXPECT_FALSE(follow_login_at_startup(&store));
    EXPECT_FALSE(fs::exists(entry));
}

// A program started from the temporary folder (here this test program, its
// folder made TMPDIR) registers nothing, and leaves another copy's entry.
TEST_F(AutostartStore, FromTheTemporaryFolderNothingIsRegistered) {
    const char* old = std::getenv("TMPDIR");
    // Hides the fixture's member of the same name. This one holds the scratch folder that SetUp
    // put in TMPDIR, the member the value from before the test.
    const std::optional<std::string> old_tmpdir = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", executable_path().parent_path().c_str(), 1);
    // Results are gathered in variables and checked after TMPDIR is restored, so a failed check
    // cannot leave the changed value behind.
    const bool inside = in_temporary_folder(executable_path());
    bool refused = false;
    try {
        set_login_at_startup(&store, true);
    } catch (const RegistryError&) {
        refused = true;
    }
    // Must be taken before the write below, which creates the entry itself.
    const bool made = fs::exists(entry);
    const std::string installed = autostart_entry_text(desktop_exec_command("/usr/bin/lumivale"));
    write(entry, installed);
    // Returns true because the installed copy's entry is on, although this program may not rewrite
    // it.
    const bool on_at_start = follow_login_at_startup(&store);
    if (old_tmpdir)
        ::setenv("TMPDIR", old_tmpdir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");

    EXPECT_TRUE(inside);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(made);
    EXPECT_TRUE(on_at_start);
    EXPECT_EQ(read(entry), installed);
    // With TMPDIR back at the scratch folder the same path no longer counts as temporary, so the
    // variable alone made the difference.
    EXPECT_FALSE(in_temporary_folder(executable_path()));
}

TEST(AutostartEntryPath, FollowsXdgConfigHomeElseHome) {
    struct Row {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        std::optional<fs::path> expected;
    };
    // An absolute XDG_CONFIG_HOME is used as it is. When it is unset, empty or relative, the path
    // falls back to .config under HOME, and with neither variable there is no path at all.
    const Row rows[] = {
        {"/cfg", "/home/u", fs::path("/cfg/autostart/lumivale.desktop")},
        {"", "/home/u", fs::path("/home/u/.config/autostart/lumivale.desktop")},
        {nullptr, "/home/u", fs::path("/home/u/.config/autostart/lumivale.desktop")},
        {"relative/cfg", "/home/u", fs::path("/home/u/.config/autostart/lumivale.desktop")},
        {nullptr, nullptr, std::nullopt},
    };
    // Copies the value, because the rows overwrite the variable that getenv points into.
    const auto keep = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Unsets on nullopt rather than storing an empty string, as the rows tell the two apart.
    const auto set = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1); else ::unsetenv(name);
    };
    // Later tests in this process read the same variables, so both are saved here and put back
    // after the loop.
    const auto old_xdg = keep("XDG_CONFIG_HOME"), old_home = keep("HOME");
    for (const Row& row : rows) {
        set("XDG_CONFIG_HOME", row.xdg ? std::optional<std::string>(row.xdg) : std::nullopt);
        set("HOME", row.home ? std::optional<std::string>(row.home) : std::nullopt);
        EXPECT_EQ(autostart_entry_path(), row.expected) << (row.xdg ? row.xdg : "(unset)");
    }
    set("XDG_CONFIG_HOME", old_xdg);
    set("HOME", old_home);
    // Without an entry path there is no store either, and the caller gets an empty result to test
    // for.
    EXPECT_FALSE(autostart_store(std::nullopt));
}

}  // namespace
