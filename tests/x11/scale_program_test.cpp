// The real program while the desktop's scale changes under it, on a bare X
// server where this test plays the window manager: it maps a panel with a
// strut, lists it, and writes the root's work area and font DPI itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "platform/x11/properties.h"
#include "tests/x11/window_x11_support.h"

using namespace lumivale::x11test;
namespace fs = std::filesystem;
namespace x11 = lumivale::x11;

namespace {

// Changes of scale take a few round trips through two X clients; a busy
// machine gets far more than that.
constexpr std::chrono::seconds DEADLINE{30};

class Desktop {
public:
    Desktop() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = x11::first_screen(c_);
        width = screen_->width_in_pixels;
        height = screen_->height_in_pixels;
    }
    ~Desktop() { xcb_disconnect(c_); }

    int width = 0, height = 0;

    void set_resources(const std::string& text) { set(screen_->root, "RESOURCE_MANAGER", XCB_ATOM_STRING, 8, text); }

    void set_work_area(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
        const std::vector<std::uint32_t> v{x, y, w, h};
        set32(screen_->root, "_NET_WORKAREA", XCB_ATOM_CARDINAL, v);
    }

    // A dock along the bottom, `thickness` high, reserved with its strut and
    // listed as the one client.
    void set_panel(std::uint32_t thickness) {
        if (!panel_) {
            panel_ = xcb_generate_id(c_);
            const std::uint32_t values[] = {0x303030, 1};
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, panel_, screen_->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            set32(panel_, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {x11::intern(c_, "_NET_WM_WINDOW_TYPE_DOCK")});
            set32(screen_->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {panel_});
        }
        const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
        set32(panel_, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL, {0, 0, 0, thickness, 0, 0, 0, 0, 0, 0, 0, w - 1});
        const std::uint32_t geometry[] = {0, h - thickness, w, thickness};
        xcb_configure_window(c_, panel_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
        xcb_map_window(c_, panel_);
        xcb_flush(c_);
    }

    // An XSETTINGS manager of this test's own that publishes Xft/DPI; a
    // second call changes the value it publishes.
    void manage_settings(double dpi) {
        const bool taken = owner_ != XCB_WINDOW_NONE;
        if (!taken) {
            owner_ = xcb_generate_id(c_);
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, owner_, screen_->root, -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        const xcb_window_t owner = owner_;
        std::string s{'\0', '\0', '\0', '\0'};
        const auto put32 = [&s](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
        };
        put32(1);  // serial
        put32(1);  // one setting
        s += std::string{'\0', '\0', 7, 0} + "Xft/DPI" + '\0';
        put32(0);  // last change
        put32(static_cast<std::uint32_t>(dpi * 1024));
        set(owner, "_XSETTINGS_SETTINGS", x11::intern(c_, "_XSETTINGS_SETTINGS"), 8, s);
        if (taken) return;
        const xcb_atom_t selection = x11::intern(c_, "_XSETTINGS_S0");
        xcb_set_selection_owner(c_, owner, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = screen_->root;
        m.type = x11::intern(c_, "MANAGER");
        m.data.data32[0] = XCB_CURRENT_TIME;
        m.data.data32[1] = selection;
        m.data.data32[2] = owner;
        xcb_send_event(c_, 0, screen_->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&m));
        xcb_flush(c_);
    }

private:
    void set(xcb_window_t w, const char* name, xcb_atom_t type, std::uint8_t format, const std::string& data) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, x11::intern(c_, name), type, format,
                            static_cast<std::uint32_t>(data.size() / (format / 8)), data.data());
        xcb_flush(c_);
    }
    void set32(xcb_window_t w, const char* name, xcb_atom_t type, const std::vector<std::uint32_t>& v) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, x11::intern(c_, name), type, 32,
                            static_cast<std::uint32_t>(v.size()), v.data());
        xcb_flush(c_);
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t panel_ = XCB_WINDOW_NONE;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
};

class ScaleChange : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("lumivale-scale-" + std::to_string(::getpid()));
    pid_t pid = 0;
    Desktop desktop;

    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            if (!wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
        fs::remove_all(dir);
    }

    void start() {
        fs::create_directories(dir / "program");
        fs::create_directories(dir / "appdata" / "Lumivale");
        fs::create_directories(dir / "home");
        fs::copy_file(LUMIVALE_EXE, dir / "program" / "lumivale");
        std::ofstream(dir / "program" / "words.json")
            << R"({"words": [{"word": "言葉", "url": "https://example.org/kotoba"}]})";
        std::ofstream(dir / "appdata" / "Lumivale" / "settings.json") << R"({"intervalSeconds": 3600})";
        ASSERT_EQ(spawn_with(pid, (dir / "program" / "lumivale").string(),
                             {"APPDATA=" + (dir / "appdata").string(), "HOME=" + (dir / "home").string()}),
                  0);
    }

    XWindow word_window() {
        for (const XWindow& w : mapped_windows_named("Lumivale"))
            if (capture("xprop -id " + std::to_string(w.id) + " _NET_WM_PID").find("= " + std::to_string(pid)) !=
                std::string::npos)
                return w;
        return {};
    }

    // Waits until the window is `size` give or take a few pixels (glyphs
    // drawn at another size round differently) and stands centred directly
    // above a `panel`-high panel.
    XWindow wait_for(double width, double height, int panel) {
        XWindow w;
        const bool ok = wait_until(
            [&] {
                w = word_window();
                return w.id && std::abs(w.width - width) <= 4 && std::abs(w.height - height) <= 4 &&
                       w.y + w.height == desktop.height - panel && w.x == (desktop.width - w.width) / 2;
            },
            DEADLINE);
        EXPECT_TRUE(ok) << "wanted about " << width << "x" << height << " above a " << panel << " px panel, saw "
                        << w.width << "x" << w.height << "+" << w.x << "+" << w.y;
        return w;
    }
};

TEST_F(ScaleChange, TheWordWindowFollowsTheFontDpiAndDistrustsAWorkAreaNoPanelLeaves) {
    desktop.set_resources("Xft.dpi:\t96\n");
    desktop.set_panel(40);
    desktop.set_work_area(0, 0, desktop.width, desktop.height - 40);
    start();
    XWindow at_96;
    ASSERT_TRUE(wait_until(
        [&] {
            at_96 = word_window();
            return at_96.id && at_96.y + at_96.height == desktop.height - 40;
        },
        DEADLINE))
        << "the word window did not come up above the panel";

    // 96 to 192 while it runs: twice the size, at the panel's edge still.
    desktop.set_resources("Xcursor.size:\t24\nXft.dpi:\t192\n");
    wait_for(2.0 * at_96.width, 2.0 * at_96.height, 40);
    if (const char* shot = std::getenv("SCREENSHOT"))
        run("import -window root " + std::string(shot) + " >/dev/null 2>&1");

    // The work area grows past the screen as the panel grows: the panel's
    // own strut places the window.
    desktop.set_panel(60);
    desktop.set_work_area(0, 0, 2 * desktop.width, 2 * desktop.height);
    wait_for(2.0 * at_96.width, 2.0 * at_96.height, 60);

    // Two thirds of the screen, as from a window manager that scaled its
    // area from an old scale: no panel leaves that much.
    desktop.set_panel(50);
    desktop.set_work_area(0, 0, desktop.width * 2 / 3, (desktop.height - 50) * 2 / 3);
    wait_for(2.0 * at_96.width, 2.0 * at_96.height, 50);

    // A settings manager that comes up with 144 outranks the resource.
    desktop.manage_settings(144);
    wait_for(1.5 * at_96.width, 1.5 * at_96.height, 50);
    // ... and whose value changes while it runs.
    desktop.manage_settings(96);
    wait_for(at_96.width, at_96.height, 50);
}

}  // namespace
