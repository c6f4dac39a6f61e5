// The Linux edition's login-entry store: the autostart entry in the user's
// configuration folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/folders.h"
#include "platform/login_store.h"
#include "platform/posix/login_store.h"
#include "startup/login.h"
#include "tests/support/desktop_entry.h"

using namespace lumivale;
using namespace lumivale::posix;
namespace fs = std::filesystem;

namespace {

class AutostartStore : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("lumivale-autostart-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path entry = dir / "config" / "autostart" / "lumivale.desktop";
    XdgAutostartStore store{entry};

    // The temporary folder is this scratch folder, which never holds the
    // test program, wherever the checkout lies (a clone under /tmp too).
    std::optional<std::string> old_tmpdir;
    void SetUp() override {
        fs::create_directories(dir);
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
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The state as the logic reads it from this store.
    bool on() { return read_login_at_startup(&store); }
};

TEST_F(AutostartStore, PresentAndNotHiddenIsOn) {
    struct Row {
        const char* name;
        const char* text;  // nullptr: no file
        bool on;
    };
    const Row rows[] = {
        {"no entry", nullptr, false},
        {"an entry", "[Desktop Entry]\nType=Application\nExec=other\n", true},
        {"an empty file", "", true},
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"hidden, spaced and CRLF", "[Desktop Entry]\r\nHidden = true\r\n", false},
        {"Hidden=false", "[Desktop Entry]\nHidden=false\n", true},
        {"Hidden=true in another group", "[Desktop Entry]\nType=Application\n[Desktop Action x]\nHidden=true\n",
         true},
        {"commented out", "[Desktop Entry]\n# Hidden=true\n", true},
        {"GNOME switched off", "[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n", false},
        {"GNOME switched off, spaced", "[Desktop Entry]\nX-GNOME-Autostart-enabled = false\r\n", false},
        {"GNOME switched on", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        {"GNOME off in another group", "[Desktop Entry]\n[Desktop Action x]\nX-GNOME-Autostart-enabled=false\n",
         true},
        {"Hidden=false but GNOME off", "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=false\n", false},
    };
    for (const Row& row : rows) {
        fs::remove_all(entry.parent_path());
        if (row.text) write(entry, row.text);
        EXPECT_EQ(on(), row.on) << row.name;
        // Any file is an entry; what makes one off is a switch-off in it.
        EXPECT_EQ(store.registered(), row.text != nullptr) << row.name;
        EXPECT_EQ(store.switched_off(), row.text && !row.on) << row.name;
    }
    // Something that cannot be read as a file is off.
    fs::remove_all(entry.parent_path());
    fs::create_directories(entry);
    EXPECT_FALSE(on());
    EXPECT_FALSE(store.registered());
}

TEST_F(AutostartStore, OnWritesAValidEntryCreatingTheFolderAndOffDeletesIt) {
    const std::string path = (dir / "My Apps" / "語彙 ツール" / "lumivale").string();
    store.register_command(desktop_exec_command(path));
    ASSERT_TRUE(on());
    const std::string text = read(entry);
    std::istringstream in(text);
    const auto keys = lumivale::testing::desktop_entry_keys(in);
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Name"), "Lumivale");
    EXPECT_EQ(keys.at("Icon"), "lumivale");
    EXPECT_EQ(keys.at("X-GNOME-Autostart-enabled"), "true");
    EXPECT_EQ(keys.count("Hidden"), 0u);
    EXPECT_EQ(lumivale::testing::exec_arguments(keys.at("Exec")), std::vector<std::string>{path});
    EXPECT_EQ(keys.at("TryExec"), path);
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0) << text;
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

    store.unregister();
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(on());
    EXPECT_NO_THROW(store.unregister());
}

TEST_F(AutostartStore, OnReplacesAHiddenEntryWhole) {
    write(entry, "[Desktop Entry]\nType=Application\nExec=old\nHidden=true\nComment=old\n");
    ASSERT_FALSE(on());
    store.register_command("\"/usr/bin/lumivale\"");
    EXPECT_TRUE(on());
    EXPECT_FALSE(store.switched_off());
    EXPECT_EQ(read(entry), autostart_entry_text("\"/usr/bin/lumivale\""));
}

TEST_F(AutostartStore, AFailedWriteThrowsAndLeavesTheOldState) {
    // The configuration folder is a file: no autostart folder can be made.
    write(dir / "config", "not a folder");
    EXPECT_THROW(store.register_command("\"/usr/bin/lumivale\""), LoginEntryError);
    EXPECT_FALSE(on());

    // A replacement that cannot be written keeps the old entry as it was:
    // here its temporary file cannot be made, whoever runs the test.
    fs::remove(dir / "config");
    const std::string old = "[Desktop Entry]\nType=Application\nExec=old\nHidden=true\n";
    write(entry, old);
    fs::path temp = entry;
    temp += ".tmp-" + std::to_string(::getpid());
    fs::create_directories(temp);
    EXPECT_THROW(store.register_command("\"/usr/bin/lumivale\""), LoginEntryError);
    EXPECT_EQ(read(entry), old);
    EXPECT_FALSE(on());
}

TEST_F(AutostartStore, AValueOfSeveralLinesIsRefused) {
    EXPECT_THROW(store.register_command("\"/x\"\nHidden=true"), LoginEntryError);
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(AutostartStore, TryExecNamesTheExecProgramAsAPlainString) {
    // TryExec is a string value: only its own escapes, none of Exec's quoting.
    const struct {
        std::string path, try_exec;
    } rows[] = {
        {"/usr/bin/lumivale", "/usr/bin/lumivale"},
        {"/opt/a b/語彙/lumivale", "/opt/a b/語彙/lumivale"},
        {"/opt/q\"u`o$t\\e/lumivale", "/opt/q\"u`o$t\\\\e/lumivale"},
        {"/opt/100%/lumivale", "/opt/100%/lumivale"},
    };
    for (const auto& row : rows) {
        store.register_command(desktop_exec_command(row.path));
        const std::string text = read(entry);
        std::istringstream in(text);
        const auto keys = lumivale::testing::desktop_entry_keys(in);
        EXPECT_EQ(keys.at("TryExec"), row.try_exec) << text;
        EXPECT_EQ(lumivale::testing::exec_arguments(keys.at("Exec")), std::vector<std::string>{row.path}) << text;
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0) << text;
    }
}

TEST_F(AutostartStore, TheRegisteredCommandIsTheMainGroupsExec) {
    struct Row {
        const char* text;  // nullptr: no file
        std::optional<std::string> exec;
    };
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
        EXPECT_EQ(store.registered_command(), row.exec) << (row.text ? row.text : "(no file)");
    }
}

// At start, an entry that is on but names another program (this one has
// moved) is rewritten to this program; one that is off or missing is left.
TEST_F(AutostartStore, AtStartAnEntryNamingAnotherPathIsRewritten) {
    write(entry, autostart_entry_text(desktop_exec_command("/opt/old place/lumivale")));
    EXPECT_TRUE(follow_login_at_startup(&store));
    EXPECT_EQ(read(entry), autostart_entry_text(login_item_command(store)));

    const std::string hidden = "[Desktop Entry]\nType=Application\nExec=/opt/old/lumivale\nHidden=true\n";
    write(entry, hidden);
    EXPECT_FALSE(follow_login_at_startup(&store));
    EXPECT_EQ(read(entry), hidden);

    fs::remove(entry);
    EXPECT_FALSE(follow_login_at_startup(&store));
    EXPECT_FALSE(fs::exists(entry));
}

// A program started from the temporary folder (here this test program, its
// folder made TMPDIR) registers nothing, and leaves another copy's entry.
TEST_F(AutostartStore, FromTheTemporaryFolderNothingIsRegistered) {
    const char* old = std::getenv("TMPDIR");
    const std::optional<std::string> old_tmpdir = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", executable_path().parent_path().c_str(), 1);
    const bool inside = in_temporary_folder(executable_path());
    bool refused = false;
    try {
        set_login_at_startup(&store, true);
    } catch (const LoginEntryError&) {
        refused = true;
    }
    const bool made = fs::exists(entry);
    const std::string installed = autostart_entry_text(desktop_exec_command("/usr/bin/lumivale"));
    write(entry, installed);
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
    EXPECT_FALSE(in_temporary_folder(executable_path()));
}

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
        EXPECT_EQ(lumivale::testing::exec_arguments(exec), std::vector<std::string>{row.path}) << exec;
    }
}

TEST(DesktopExec, RefusesPathsNoEntryCanHold) {
    for (const std::string& path :
         {std::string("/opt/a=b/lumivale"), std::string("/opt/bell\a/lumivale"), std::string("/opt/\x7f/x"),
          std::string("/opt/\xff\xfe/lumivale"), std::string("/opt/\xe8\xaa/x"), std::string("/opt/\xed\xa0\x80/x")})
        EXPECT_THROW(desktop_exec_command(path), LoginEntryError) << path;
}

// The login command is the Exec value of the program's launch path: its own
// path, or its link where that needs escapes.
TEST_F(AutostartStore, TheCommandIsTheExecValueOfTheLaunchPath) {
    const std::u8string exe = executable_path().u8string();
    EXPECT_EQ(login_item_command(store),
              desktop_exec_command(store.launch_path(std::string(exe.begin(), exe.end()))));
    const std::string odd = "/opt/100%/lumivale";
    EXPECT_EQ(store.command_for(odd), desktop_exec_command(store.launch_path(odd)));
    EXPECT_NE(store.launch_path(odd), odd);

    set_login_at_startup(&store, true);
    EXPECT_EQ(store.registered_command(), login_item_command(store));
}

// Folders whose names need escapes in an Exec value, and two that need none.
const std::vector<std::string> ODD_FOLDERS = {"plain", "a b", "it's", "q\"uote", "100%", "d$x", "b\\s", "t`x"};

// A stand-in program in each odd folder that leaves a mark when started, and
// its autostart entry, written as turning open at login on writes it.
struct OddPrograms {
    explicit OddPrograms(const fs::path& dir) : dir(dir) {
        for (std::size_t i = 0; i < ODD_FOLDERS.size(); ++i) {
            const fs::path program = dir / "programs" / ODD_FOLDERS[i] / "lumivale";
            fs::create_directories(program.parent_path());
            std::ofstream(program) << "#!/bin/sh\ntouch '" << mark(i).string() << "'\n";
            fs::permissions(program, fs::perms::owner_all);
            XdgAutostartStore store(config(i) / "autostart" / "lumivale.desktop", program);
            const std::u8string text = program.u8string();
            store.register_command(store.command_for(std::string(text.begin(), text.end())));
            programs.push_back(program);
        }
    }
    fs::path config(std::size_t i) const { return dir / ("config-" + std::to_string(i)); }
    fs::path mark(std::size_t i) const { return dir / ("started-" + std::to_string(i)); }
    // Whether the program of folder i has left its mark, within a minute.
    bool started(std::size_t i) const {
        for (int k = 0; k < 6000 && !fs::exists(mark(i)); ++k) ::usleep(10000);
        return fs::exists(mark(i));
    }
    // The environment in which a launcher finds only the entry of folder i.
    std::string env(std::size_t i) const {
        return "XDG_CONFIG_HOME='" + config(i).string() + "' XDG_CONFIG_DIRS=/nonexistent ";
    }
    fs::path dir;
    std::vector<fs::path> programs;
};

TEST_F(AutostartStore, ALinkStandsForAPathThatNeedsEscapes) {
    const struct {
        std::string program;
        bool linked;
    } rows[] = {
        {"/opt/a b/it's/語彙/lumivale", false},
        {"/opt/100%/lumivale", true},
        {"/opt/q\"/lumivale", true},
        {"/opt/d$x/lumivale", true},
        {"/opt/b\\s/lumivale", true},
        {"/opt/t`x/lumivale", true},
    };
    for (const auto& row : rows) {
        const std::string launch = store.launch_path(row.program);
        if (!row.linked) {
            EXPECT_EQ(launch, row.program);
            continue;
        }
        EXPECT_EQ(fs::path(launch).parent_path(), dir / "config" / "Lumivale" / "login") << row.program;
        EXPECT_EQ(launch.find_first_of("\"`$\\%"), std::string::npos) << launch;
        EXPECT_NE(launch, store.launch_path(row.program + "2")) << "one link per place";
    }
    // Turning on makes the link; from another place, that place's link
    // takes the old one's; turning off removes it.
    fs::create_directories(dir / "p%1");
    fs::create_directories(dir / "p%2");
    XdgAutostartStore first(entry, dir / "p%1" / "lumivale"), second(entry, dir / "p%2" / "lumivale");
    first.register_command("x");
    const fs::path link1 = first.launch_path((dir / "p%1" / "lumivale").string());
    EXPECT_EQ(fs::read_symlink(link1), dir / "p%1" / "lumivale");
    second.register_command("x");
    const fs::path link2 = second.launch_path((dir / "p%2" / "lumivale").string());
    EXPECT_EQ(fs::read_symlink(link2), dir / "p%2" / "lumivale");
    EXPECT_FALSE(fs::is_symlink(link1));
    second.unregister();
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::is_symlink(link2));
    // A configuration folder whose own path needs escapes has no link to
    // offer: the entry is refused and open at login stays off.
    XdgAutostartStore odd(dir / "c%" / "autostart" / "lumivale.desktop", dir / "p%1" / "lumivale");
    EXPECT_THROW(odd.launch_path("/opt/100%/lumivale"), LoginEntryError);
    EXPECT_EQ(odd.launch_path("/opt/a b/lumivale"), "/opt/a b/lumivale");
}

TEST_F(AutostartStore, GioLaunchStartsTheProgramFromEveryFolder) {
    if (std::system("command -v gio >/dev/null") != 0) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    const OddPrograms odd(dir);
    for (std::size_t i = 0; i < ODD_FOLDERS.size(); ++i) {
        const fs::path entry_i = odd.config(i) / "autostart" / "lumivale.desktop";
        EXPECT_EQ(std::system(("gio launch '" + entry_i.string() + "' >/dev/null 2>&1").c_str()), 0)
            << ODD_FOLDERS[i];
        EXPECT_TRUE(odd.started(i)) << ODD_FOLDERS[i];
    }
}

TEST_F(AutostartStore, DexStartsTheProgramFromEveryFolder) {
    if (std::system("command -v dex >/dev/null") != 0) GTEST_SKIP() << "dex is not installed";
    const OddPrograms odd(dir);
    for (std::size_t i = 0; i < ODD_FOLDERS.size(); ++i) {
        EXPECT_EQ(std::system((odd.env(i) + "dex -a -e X >/dev/null 2>&1").c_str()), 0) << ODD_FOLDERS[i];
        EXPECT_TRUE(odd.started(i)) << ODD_FOLDERS[i];
    }
}

TEST_F(AutostartStore, SystemdsGeneratorMakesAUnitThatStartsTheProgramFromEveryFolder) {
    const fs::path generator = "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";
    if (!fs::exists(generator)) GTEST_SKIP() << generator << " is not installed (systemd)";
    const OddPrograms odd(dir);
    for (std::size_t i = 0; i < ODD_FOLDERS.size(); ++i) {
        const fs::path out = dir / ("units-" + std::to_string(i));
        fs::create_directories(out);
        const std::string command = odd.env(i) + generator.string() + " '" + out.string() + "' '" + out.string() +
                                    "' '" + out.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ODD_FOLDERS[i];
        // The unit's command: the path (in quotes when it holds a space),
        // with nothing for systemd to undo in it, naming this folder's program.
        std::optional<std::string> exec_start;
        std::ifstream unit(out / "app-lumivale@autostart.service");
        for (std::string line; std::getline(unit, line);)
            if (line.rfind("ExecStart=:", 0) == 0) {
                exec_start = line.substr(11);
                if (exec_start->size() >= 2 && exec_start->front() == '"' && exec_start->back() == '"')
                    exec_start = exec_start->substr(1, exec_start->size() - 2);
            }
        ASSERT_TRUE(exec_start) << ODD_FOLDERS[i] << ": no unit";
        EXPECT_EQ(exec_start->find_first_of("\"\\%$`"), std::string::npos) << *exec_start;
        EXPECT_TRUE(fs::equivalent(*exec_start, odd.programs[i])) << *exec_start;
    }
}

TEST(AutostartEntryPath, FollowsXdgConfigHomeElseHome) {
    struct Row {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        std::optional<fs::path> expected;
    };
    const Row rows[] = {
        {"/cfg", "/home/u", fs::path("/cfg/autostart/lumivale.desktop")},
        {"", "/home/u", fs::path("/home/u/.config/autostart/lumivale.desktop")},
        {nullptr, "/home/u", fs::path("/home/u/.config/autostart/lumivale.desktop")},
        {"relative/cfg", "/home/u", fs::path("/home/u/.config/autostart/lumivale.desktop")},
        {nullptr, nullptr, std::nullopt},
    };
    const auto keep = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto set = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto old_xdg = keep("XDG_CONFIG_HOME"), old_home = keep("HOME");
    for (const Row& row : rows) {
        set("XDG_CONFIG_HOME", row.xdg ? std::optional<std::string>(row.xdg) : std::nullopt);
        set("HOME", row.home ? std::optional<std::string>(row.home) : std::nullopt);
        EXPECT_EQ(autostart_entry_path(), row.expected) << (row.xdg ? row.xdg : "(unset)");
    }
    set("XDG_CONFIG_HOME", old_xdg);
    set("HOME", old_home);
    EXPECT_FALSE(autostart_store(std::nullopt));
}

}  // namespace
