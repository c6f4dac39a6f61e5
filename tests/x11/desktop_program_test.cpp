// The real program on a virtual display with a real window manager (openbox)
// that computes the work area from a dock's reserved strip (trayer): where the
// word window stands for the panel's edge, and open at login through the tray
// menu. DESKTOP_PANEL names the panel's edge, or "none".
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/desktop_entry.h"
#include "tests/x11/window_x11_support.h"

// Runs the built program against a live window manager and checks from outside where its window
// stands and what its tray menu changes. A global environment first starts openbox and the
// optional panel and waits for the work area they lead to. Each test then copies the program into
// a folder of its own, starts it with its own settings and polls the X server and the files until
// the expected state shows. Process ids come from spawn and end in stop, which sets them to zero,
// so stopping twice does no harm.
extern char** environ;

using namespace lumivale::x11test;
namespace fs = std::filesystem;

namespace {

// Both the height handed to the panel and the base of the expected work area and window places, so
// these cannot drift apart.
const int PANEL = 32;

std::string panel_edge() {
    const char* e = std::getenv("DESKTOP_PANEL");
    return e ? e : "none";
}

// Starts a child with the caller's environment, in which entries of extra_env take the place of
// those with the same name. Its output and errors go to /dev/null. Returns 0 when the child could
// not be started, which callers check with ASSERT_GT.
pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const bool replaced = std::any_of(extra_env.begin(), extra_env.end(), [&](const std::string& x) {
            // Compares the name with its '=' included: for "HOME=/x" the first five characters
            // must match, so "HOMEPAGE=1" stays. Each extra entry needs an '=', since without one
            // npos + 1 is 0 and every inherited variable would count as replaced.
            return v.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced) env.push_back(v);
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp, argv;
    // The arrays only point into the strings of env and args, so they are filled once both vectors
    // have their final size; a later push_back could move the strings. Each array ends with a null
    // pointer, as exec expects.
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp returns an error number instead of setting errno, and looks argv[0] up in PATH
    // unless it contains a slash.
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// trayer as the panel: a full-length strip PANEL pixels thick along `edge`.
pid_t spawn_panel(const std::string& edge) {
    return spawn({"trayer",
                  "--edge",
                  edge,
                  "--align",
                  "left",
                  "--widthtype",
                  "percent",
                  "--width",
                  "100",
                  "--heighttype",
                  "pixel",
                  "--height",
                  std::to_string(PANEL),
                  "--SetDockType",
                  "true",
                  "--SetPartialStrut",
                  "true",
                  "--transparent",
                  "false",
                  "--tint",
                  "0x505050"});
}

// Asks the child to end, kills it if it does not do so in time, and reaps it either way, so no
// zombie is left. The guard matters because kill with 0 would signal the test's own process group.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs, so each poll both tests for the
    // end and collects the status.
    if (!wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = 0;
}

// A file that cannot be opened gives an empty string, so a polling caller just sees that its text
// is not there yet.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that closes at the end of its statement, so the text is written out
// before a program started next can read it.
void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The window manager and, unless DESKTOP_PANEL is "none", a 32-pixel dock
// along that edge that reserves its strip; both for the whole run.
class Desktop : public ::testing::Environment {
public:
    // The window manager has to be up before the panel, because it is what turns the panel's
    // reserved strip into a work area.
    void SetUp() override {
        wm_ = spawn({"openbox"});
        ASSERT_GT(wm_, 0);
        // An EWMH window manager sets this root property to a window of its own; before that,
        // xprop prints no window id.
        ASSERT_TRUE(wait_until([] {
            return capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
        })) << "openbox did not come up";
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        // Held as x, y, width, height, the order in _NET_WORKAREA. On an 800x600 screen a bottom
        // panel gives 0, 0, 800, 568, a top one 0, 32, 800, 568 and a left one 32, 0, 768, 600.
        std::vector<int> work{0, 0, s.width(), s.height()};
        const std::string edge = panel_edge();
        if (edge != "none") {
            panel_ = spawn_panel(edge);
            ASSERT_GT(panel_, 0);
            if (edge == "bottom") work = {0, 0, s.width(), s.height() - PANEL};
            if (edge == "top") work = {0, PANEL, s.width(), s.height() - PANEL};
            if (edge == "left") work = {PANEL, 0, s.width() - PANEL, s.height()};
        }
        const std::string want = std::to_string(work[0]) + ", " + std::to_string(work[1]) + ", " +
                                 std::to_string(work[2]) + ", " + std::to_string(work[3]);
        // The "= " in front ties the match to the first desktop's four values, as the property
        // lists four for each desktop. Tests started earlier would measure against a work area
        // without the panel.
        ASSERT_TRUE(
            wait_until([&] { return capture("xprop -root _NET_WORKAREA").find("= " + want) != std::string::npos; }))
            << "work area: " << capture("xprop -root _NET_WORKAREA") << " wanted " << want;
    }
    void TearDown() override {
        stop(panel_);
        stop(wm_);
    }

private:
    pid_t wm_ = 0, panel_ = 0;
};

// Registered during static initialisation, so it is known before the tests run; googletest owns
// and deletes the object. Its SetUp needs a QGuiApplication to exist by then.
const auto* const desktop_environment = ::testing::AddGlobalTestEnvironment(new Desktop);

class Program : public ::testing::Test {
protected:
    // The process id and the test's name keep runs and tests out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("lumivale-desktop-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Not const: a test may point it elsewhere, but must do so before start, which copies the
    // executable there.
    fs::path program = dir / "program" / "lumivale";
    pid_t pid = 0;

    // The program is stopped before its folder goes, as it could otherwise still write there.
    void TearDown() override {
        stop(pid);
        fs::remove_all(dir);
    }

    // May be called again within a test once the earlier process is stopped, since pid is
    // overwritten. The settings are written afresh each time.
    void start(const std::string& settings_json) {
        fs::create_directories(program.parent_path());
        // copy_file throws when the target exists, which it does at the second start in the same
        // test.
        if (!fs::exists(program)) fs::copy_file(LUMIVALE_EXE, program);
        write_file(program.parent_path() / "words.json",
                   R"({"words": [{"word": "語彙", "url": "https://example.org/goi"}]})");
        write_file(dir / "appdata" / "Lumivale" / "settings.json", settings_json);
        fs::create_directories(dir / "home");
        // Its own temporary folder: from the usual one it would not open at login.
        fs::create_directories(dir / "tmp");
        // These variables point settings, home, autostart and temporary files into the test's
        // folder, where the test looks for them and TearDown removes them.
        pid = spawn({program.string()},
                    {"APPDATA=" + (dir / "appdata").string(), "HOME=" + (dir / "home").string(),
                     "XDG_CONFIG_HOME=" + (dir / "config").string(), "TMPDIR=" + (dir / "tmp").string()});
        ASSERT_GT(pid, 0);
    }

    fs::path settings_file() const { return dir / "appdata" / "Lumivale" / "settings.json"; }
    fs::path autostart_entry() const { return dir / "config" / "autostart" / "lumivale.desktop"; }

    // The program's word window, wherever the window manager has put its
    // frame: absolute place and size.
    XWindow word_window() {
        // Reads the window tree line by line and returns the first match; callers take an id of 0
        // as not found.
        std::istringstream tree(capture("xwininfo -root -tree 2>/dev/null"));
        // The tray icon bears the same name: skip what is inside a panel.
        std::size_t panel_depth = std::string::npos;
        for (std::string l; std::getline(tree, l);) {
            // Children are indented deeper than their parent, so the count of leading spaces
            // serves as depth. With a panel at depth 5, a line at 8 is still inside it and the
            // next one at 5 ends it. Blank lines and the lines that count children do not end it.
            const std::size_t depth = l.find_first_not_of(' ');
            if (panel_depth != std::string::npos && depth != std::string::npos && depth <= panel_depth &&
                l.find("child") == std::string::npos)
                panel_depth = std::string::npos;
            if (l.find("(\"panel\" \"trayer\")") != std::string::npos) {
                panel_depth = depth;
                continue;
            }
            if (panel_depth != std::string::npos) continue;
            if (l.find(" \"Lumivale\": (") == std::string::npos) continue;
            std::istringstream fields(l);
            std::string id;
            fields >> id;
            // The title alone is not enough: the window must also carry the id of the process
            // started by this test.
            if (capture("xprop -id " + id + " _NET_WM_PID").find("= " + std::to_string(pid)) == std::string::npos)
                continue;
            const std::string info = capture("xwininfo -id " + id);
            if (info.find("IsViewable") == std::string::npos) continue;
            // Finds the label and reads the number after it; atoi skips the blanks between. A
            // missing label gives -1.
            const auto number = [&](const std::string& label) {
                const auto at = info.find(label);
                return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
            };
            return XWindow{std::stoul(id, nullptr, 16), number("Width:"), number("Height:"),
                           number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
        }
        return {};
    }

    // The tray menu as drawn: opened with a right click on the icon, grabbed
    // once it has been painted, and closed again. Null when it never showed.
    QImage menu_picture() {
        const auto visible = [] {
            std::istringstream ids(capture("xdotool search --onlyvisible --classname lumivale 2>/dev/null"));
            std::vector<std::string> out;
            for (std::string id; ids >> id;) out.push_back(id);
            return out;
        };
        // Taken before the click, so that the menu can be told as a window that was not there.
        const std::vector<std::string> before = visible();
        if (!click_tray_icon(3)) return {};
        QImage picture;
        wait_until([&] {
            for (const std::string& id : visible()) {
                if (std::find(before.begin(), before.end(), id) != before.end()) continue;
                const QImage a = QGuiApplication::primaryScreen()->grabWindow(std::stoul(id)).toImage();
                // A new window that cannot be grabbed or is less than 100 pixels high is not taken
                // for the menu.
                if (a.isNull() || a.height() < 100) continue;
                // Painted and settled: two grabs in a row agree.
                const QImage b = QGuiApplication::primaryScreen()->grabWindow(std::stoul(id)).toImage();
                // A black pixel in the middle counts as not yet painted, even if both grabs agree.
                if (a == b && a.pixelColor(a.width() / 2, a.height() / 2) != QColor(Qt::black)) {
                    picture = a;
                    return true;
                }
            }
            return false;
        });
        // Sent even when no picture was taken. A menu left open would be among the windows known
        // before the next call and would never be found as new.
        run("xdotool key Escape");
        wait_until([&] { return visible().size() <= before.size(); }, std::chrono::seconds(3));
        return picture;
    }
};

// Halves and rounds down for negative numbers too: -5 gives -3, where plain division gives -2.
long half(long n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

// Where the window belongs for the panel on `edge`, written out per edge.
std::pair<long, long> expected_place(const std::string& edge, bool on_taskbar, long w, long h) {
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    const long W = s.width(), H = s.height();
    long x = 0, y = 0;
    if (edge == "bottom" || edge == "none") {
        // No panel is treated as a bottom panel of no thickness at the screen's lower edge. On
        // 800x600 with a 100x20 window, a bottom panel gives 350, 548 as overlay and 350, 574 on
        // the taskbar, which is 568 plus half of 12.
        const long top = edge == "none" ? H : H - PANEL, thick = edge == "none" ? 0 : PANEL;
        x = on_taskbar ? std::max(0L, half(W - w)) : half(W - w);
        y = on_taskbar ? top + std::max(0L, half(thick - h)) : top - h;
    } else if (edge == "top") {
        x = on_taskbar ? std::max(0L, half(W - w)) : half(W - w);
        y = on_taskbar ? std::max(0L, half(PANEL - h)) : PANEL;
    } else if (edge == "left") {
        // With the same window, overlay gives 32, 290. On the taskbar the window is wider than the
        // panel, so half of 32 - 100 is raised to 0 and it starts at the screen's edge.
        x = on_taskbar ? std::max(0L, half(PANEL - w)) : PANEL;
        y = on_taskbar ? std::max(0L, half(H - h)) : half(H - h);
    }
    // Keeps the whole window on the screen: on the taskbar without a panel, y comes out as 600 and
    // is pulled back to 580. The window must be no larger than the screen, as clamp needs its
    // bounds in order.
    return {std::clamp(x, 0L, W - w), std::clamp(y, 0L, H - h)};
}

TEST_F(Program, StandsByThePanelInBothModes) {
    const std::string edge = panel_edge();
    for (const bool on_taskbar : {false, true}) {
        SCOPED_TRACE(on_taskbar ? "taskbar" : "overlay");
        start(std::string(R"({"intervalSeconds": 3600, "openAtLogin": false, "displayMode": ")") +
              (on_taskbar ? "taskbar" : "overlay") + "\"}");
        XWindow w;
        std::pair<long, long> want;
        const bool placed = wait_until([&] {
            // Size and place come from the same reading, and the wanted place follows from that
            // size, so a window that is still changing size is judged correctly. Both live outside
            // the lambda for the failure message.
            w = word_window();
            if (w.id == 0) return false;
            want = expected_place(edge, on_taskbar, w.width, w.height);
            return w.x == want.first && w.y == want.second;
        });
        EXPECT_TRUE(placed) << "panel " << edge << ": saw " << w.width << "x" << w.height << "+" << w.x << "+" << w.y
                            << ", wanted +" << want.first << "+" << want.second;
        // Stopped within the loop, because the next start overwrites pid.
        stop(pid);
    }
}

TEST_F(Program, OpensAtLoginThroughTheTrayMenu) {
    // A folder name with a space and Japanese characters travels through Exec.
    program = dir / "My Apps" / "語彙 ツール" / "lumivale";
    start(R"({"intervalSeconds": 3600})");
    ASSERT_TRUE(wait_until([&] { return word_window().id != 0; }));
    // The entry is reached by its position, so adding or moving menu entries above it changes what
    // these keys choose.
    const std::string TOGGLE = "Down Down Down Down Down Down Return";
    // Searches for literal text, so it depends on the single space after the colon in the saved
    // file.
    const auto saved_on = [&](bool on) {
        return read_file(settings_file()).find(std::string("\"openAtLogin\": ") + (on ? "true" : "false")) !=
               std::string::npos;
    };

    // The reference for both later comparisons, taken while the entry is off.
    const QImage unmarked = menu_picture();
    ASSERT_FALSE(unmarked.isNull()) << "the tray menu did not show";

    // Waits for the entry and the saved setting together, as either may be written first.
    ASSERT_TRUE(tray_menu(TOGGLE, [&] { return fs::exists(autostart_entry()) && saved_on(true); }));
    // The mark is the only change in the menu.
    QImage marked;
    // Opens the menu anew at each poll; a null picture does not count as a change.
    EXPECT_TRUE(wait_until([&] { return !(marked = menu_picture()).isNull() && marked != unmarked; }))
        << "the menu looks the same with the entry on";
    EXPECT_EQ(run("desktop-file-validate '" + autostart_entry().string() + "'"), 0) << read_file(autostart_entry());
    std::istringstream entry(read_file(autostart_entry()));
    const auto keys = lumivale::testing::desktop_entry_keys(entry);
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Name"), "Lumivale");
    EXPECT_EQ(keys.at("X-GNOME-Autostart-enabled"), "true");
    // Splitting Exec back into arguments must give one single path, which fails if the space in
    // the folder name is not quoted.
    EXPECT_EQ(lumivale::testing::exec_arguments(keys.at("Exec")), std::vector<std::string>{program.string()});

    // Switching off must remove the entry file, not merely mark it as disabled.
    ASSERT_TRUE(tray_menu(TOGGLE, [&] { return !fs::exists(autostart_entry()) && saved_on(false); }));
    // A menu that fails to show cannot pass here, since the reference is known not to be null.
    EXPECT_TRUE(wait_until([&] { return menu_picture() == unmarked; })) << "the mark stayed";
}

// A panel that comes after the start is followed at the next placement.
TEST_F(Program, FollowsAPanelThatComesLater) {
    // The first placement is checked against a bare screen, and a second panel would change the
    // work area expected below.
    if (panel_edge() != "none") GTEST_SKIP() << "needs a desktop without a panel at the start";
    start(R"({"intervalSeconds": 3600, "displayMode": "overlay"})");
    XWindow w;
    ASSERT_TRUE(wait_until([&] {
        w = word_window();
        return w.id != 0 && std::make_pair(long(w.x), long(w.y)) == expected_place("none", false, w.width, w.height);
    }));

    pid_t panel = spawn_panel("left");
    ASSERT_GT(panel, 0);
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    const std::string work = "= " + std::to_string(PANEL) + ", 0, " + std::to_string(s.width() - PANEL) + ", " +
                             std::to_string(s.height());
    // The menu is used only after the window manager has taken in the new strip; a placement
    // before that would still see the whole screen.
    EXPECT_TRUE(wait_until([&] { return capture("xprop -root _NET_WORKAREA").find(work) != std::string::npos; }));

    // Choosing "タスクバー上" places the window again.
    EXPECT_TRUE(tray_menu("Down Down Down Right Return",
                          [&] {
                              w = word_window();
                              return w.id != 0 && std::make_pair(long(w.x), long(w.y)) ==
                                                      expected_place("left", true, w.width, w.height);
                          }))
        << "saw " << w.width << "x" << w.height << "+" << w.x << "+" << w.y;
    // The global environment knows only its own panel, so this one has to be stopped here.
    stop(panel);
}

}  // namespace
