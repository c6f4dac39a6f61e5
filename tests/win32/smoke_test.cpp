// Starts lumivale.exe as a user would and watches it from outside: its word
// window, its notification icon, and its end when the root window is closed.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::wstring env(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 4096);
    return n && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

struct Found {
    DWORD pid;
    const wchar_t* cls;
    HWND hwnd = nullptr;
};

HWND find_window_of(DWORD pid, const wchar_t* cls) {
    Found found{pid, cls};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Found*>(lp);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            wchar_t name[64] = {};
            ::GetClassNameW(hwnd, name, 64);
            if (owner == f->pid && std::wcscmp(name, f->cls) == 0) {
                f->hwnd = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

// The program's window of class `cls` (shown, when `visible`), waited for:
// that the program waits for input means one of its threads does, not that
// every window is made.
HWND wait_for_window_of(DWORD pid, const wchar_t* cls, bool visible = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
        const HWND hwnd = find_window_of(pid, cls);
        if ((hwnd && (!visible || ::IsWindowVisible(hwnd))) || std::chrono::steady_clock::now() > deadline)
            return hwnd;
        ::Sleep(100);
    }
}

int half(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

// Where the word window stands in "overlay" mode for a taskbar answer.
POINT overlay_position(const APPBARDATA& bar, int screen_w, int screen_h, int w, int h) {
    int x, y;
    switch (bar.uEdge) {
        case ABE_TOP:
            x = half(screen_w - w), y = bar.rc.bottom;
            break;
        case ABE_LEFT:
            x = bar.rc.right, y = half(screen_h - h);
            break;
        case ABE_RIGHT:
            x = bar.rc.left - w, y = half(screen_h - h);
            break;
        default:
            x = half(screen_w - w), y = bar.rc.top - h;
            break;
    }
    x = std::max(0, std::min(x, screen_w - w));
    y = std::max(0, std::min(y, screen_h - h));
    return POINT{x, y};
}

// Where a taskbar that hides shows when it slides in: 48 pixels at 96 DPI
// along its edge of its monitor (or as thick as the shell's rectangle),
// beyond the room other appbars take there. Unchanged for one that stays.
APPBARDATA as_shown(APPBARDATA bar) {
    APPBARDATA state{};
    state.cbSize = sizeof(state);
    if (!(::SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE)) return bar;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!::GetMonitorInfoW(::MonitorFromRect(&bar.rc, MONITOR_DEFAULTTOPRIMARY), &mi)) return bar;
    HWND shell_bar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    UINT dpi = shell_bar ? ::GetDpiForWindow(shell_bar) : 0;
    if (!dpi) dpi = ::GetDpiForSystem();
    const RECT m = mi.rcMonitor, work = mi.rcWork;
    const bool vertical = bar.uEdge == ABE_LEFT || bar.uEdge == ABE_RIGHT;
    const LONG given = vertical ? bar.rc.right - bar.rc.left : bar.rc.bottom - bar.rc.top;
    const LONG thick = std::max<LONG>(given, ::MulDiv(48, static_cast<int>(dpi), 96));
    switch (bar.uEdge) {
        case ABE_TOP:
            bar.rc = RECT{m.left, m.top, m.right, std::max(m.top + thick, work.top)};
            break;
        case ABE_LEFT:
            bar.rc = RECT{m.left, m.top, std::max(m.left + thick, work.left), m.bottom};
            break;
        case ABE_RIGHT:
            bar.rc = RECT{std::min(m.right - thick, work.right), m.top, m.right, m.bottom};
            break;
        default:
            bar.rc = RECT{m.left, std::min(m.bottom - thick, work.bottom), m.right, m.bottom};
            break;
    }
    return bar;
}

// The overlay window's size for `word` at `dpi`, measured apart from the
// program: the text in its 14-point font and its 14 × 6 spacing, both
// scaled from 96 DPI.
SIZE overlay_size_at(const wchar_t* word, UINT dpi) {
    const int d = static_cast<int>(dpi);
    HFONT font = ::CreateFontW(-::MulDiv(14, d, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                               CLEARTYPE_QUALITY, 0, L"Yu Gothic UI");
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, word, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    return SIZE{r.right - r.left + 2 * ::MulDiv(14, d, 96), r.bottom - r.top + 2 * ::MulDiv(6, d, 96)};
}

bool stands_at(HWND hwnd, POINT at) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.left == at.x && r.top == at.y;
}

// Polls for up to five seconds.
template <class F>
bool within_seconds(F done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Each notice of a changed display places the word window again at once:
// moved away, it is back where it belongs. A topmost window raised above
// it, as a click raises the shell's taskbar, is below it again after the
// placement.
void placed_again_after_each_notice(HWND word, POINT home) {
    const UINT taskbar_created = ::RegisterWindowMessageW(L"TaskbarCreated");
    const UINT dpi = ::GetDpiForWindow(word) ? ::GetDpiForWindow(word) : 96;
    RECT suggested{};
    ::GetWindowRect(word, &suggested);
    struct Notice {
        const char* name;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    const Notice notices[] = {
        {"WM_DISPLAYCHANGE", WM_DISPLAYCHANGE, 32, 0},
        {"WM_SETTINGCHANGE with SPI_SETWORKAREA", WM_SETTINGCHANGE, SPI_SETWORKAREA, 0},
        {"TaskbarCreated", taskbar_created, 0, 0},
        {"WM_DPICHANGED", WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested)},
    };
    for (const Notice& n : notices) {
        SCOPED_TRACE(n.name);
        ::SetWindowPos(word, nullptr, home.x + 40, home.y + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(within_seconds([&] { return stands_at(word, POINT{home.x + 40, home.y + 30}); }));
        DWORD_PTR result;
        ::SendMessageTimeoutW(word, n.msg, n.wp, n.lp, SMTO_ABORTIFHUNG, 5000, &result);
        EXPECT_TRUE(within_seconds([&] { return stands_at(word, home); })) << "not placed again";
    }

    RECT r{};
    ::GetWindowRect(word, &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HWND bar = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"bar", WS_POPUP | SS_NOTIFY,
                                 r.left - 10, r.top - 10, r.right - r.left + 20, r.bottom - r.top + 20, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(bar);
    ::ShowWindow(bar, SW_SHOWNOACTIVATE);
    ::SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(::WindowFromPoint(centre), bar);
    // The shell's own announcement of a new taskbar, to every top-level window.
    DWORD_PTR result;
    ::SendMessageTimeoutW(HWND_BROADCAST, taskbar_created, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    EXPECT_TRUE(within_seconds([&] { return ::WindowFromPoint(centre) == word; }))
        << "the other topmost window stays above the word window";
    ::DestroyWindow(bar);
}

// Starts program_dir\lumivale.exe there with APPDATA set to appdata and
// checks what a user sees: the word window where it belongs, titled with
// its word (`word`, when the test knows it), the icon, and a clean end with
// status 0 when its window of class `close` is closed.
void start_watch_and_close(const fs::path& program_dir, const fs::path& appdata, const wchar_t* word_shown = nullptr,
                           const wchar_t* close = L"LumivaleRoot") {
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    ::SetEnvironmentVariableW(L"APPDATA", appdata.c_str());

    std::wstring command = L"\"" + (program_dir / L"lumivale.exe").wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, program_dir.c_str(),
                                 &si, &pi));
    // Whatever fails below, the program does not outlive the test.
    struct Guard {
        PROCESS_INFORMATION& pi;
        ~Guard() {
            if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 3);
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
        }
    } guard{pi};
    // Idle in its message loop means run() has made the icon and the window.
    ASSERT_EQ(::WaitForInputIdle(pi.hProcess, 60000), 0u);

    const HWND word = wait_for_window_of(pi.dwProcessId, L"LumivaleWord", true);
    const HWND tray = wait_for_window_of(pi.dwProcessId, L"LumivaleTray");
    const HWND root_window = wait_for_window_of(pi.dwProcessId, L"LumivaleRoot");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(tray, nullptr);
    ASSERT_NE(root_window, nullptr);
    EXPECT_TRUE(::IsWindowVisible(word));
    EXPECT_FALSE(::IsWindowVisible(root_window));
    EXPECT_TRUE(::GetWindowLongPtrW(word, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The notification icon: the shell answers for it only while it is there.
    NOTIFYICONDATAW probe{};
    probe.cbSize = sizeof(probe);
    probe.hWnd = tray;
    probe.uID = 1;
    probe.uFlags = 0;
    // In a new Wine prefix the notification area may come up after the
    // program, which adds its icon then: waited for, with a deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool registered = false;
    while (!(registered = ::Shell_NotifyIconW(NIM_MODIFY, &probe)) && std::chrono::steady_clock::now() < deadline)
        ::Sleep(100);
    EXPECT_TRUE(registered) << "the icon is not registered with the shell";

    // Placed where the placement puts it for the shell's answer.
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    ::SHAppBarMessage(ABM_GETTASKBARPOS, &bar);
    RECT r{};
    ::GetWindowRect(word, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const POINT expected =
        overlay_position(as_shown(bar), ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), w, h);
    std::printf("taskbar %ld,%ld,%ld,%ld edge %u; window %dx%d at %ld,%ld\n", bar.rc.left, bar.rc.top, bar.rc.right,
                bar.rc.bottom, bar.uEdge, w, h, r.left, r.top);
    EXPECT_EQ(r.left, expected.x);
    EXPECT_EQ(r.top, expected.y);
    EXPECT_GT(w, 0);

    // The window's text, its accessible name, is the word shown.
    wchar_t text[128] = {};
    ::GetWindowTextW(word, text, 128);
    if (word_shown) {
        EXPECT_STREQ(text, word_shown);
    } else {
        EXPECT_GT(std::wcslen(text), 0u);
        EXPECT_STRNE(text, L"Lumivale");
    }

    // At the DPI the prefix is set to, font and spacing scale together.
    if (const char* dpi = std::getenv("LUMIVALE_EXPECT_DPI")) {
        const UINT expected_dpi = static_cast<UINT>(std::atoi(dpi));
        EXPECT_EQ(::GetDpiForWindow(word), expected_dpi);
        const SIZE fitted = overlay_size_at(text, expected_dpi);
        EXPECT_EQ(w, fitted.cx);
        EXPECT_EQ(h, fitted.cy);
    }
    if (word_shown) placed_again_after_each_notice(word, expected);

    PROCESS_MEMORY_COUNTERS_EX mem{};
    if (::GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem), sizeof(mem)))
        std::printf("lumivale.exe after start: private %zu KiB, working set %zu KiB\n", mem.PrivateUsage / 1024,
                    mem.WorkingSetSize / 1024);

    // A close request to any of its windows (taskkill without /f) is a
    // quit: the window and icon go, the process ends with status 0.
    ::PostMessageW(find_window_of(pi.dwProcessId, close), WM_CLOSE, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0) << "lumivale.exe did not end";
    DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(::IsWindow(word));
    EXPECT_FALSE(::Shell_NotifyIconW(NIM_MODIFY, &probe));
}

fs::path scratch(const wchar_t* name) {
    return fs::temp_directory_path() / (name + std::to_wstring(::GetCurrentProcessId()));
}

// A copy of `exe` in root\program with `words_json` beside it, and
// root\appdata as the APPDATA it runs with; the program's folder.
fs::path copy_program(const fs::path& root, const std::wstring& exe, const std::string& words_json) {
    const fs::path program = root / L"program";
    fs::create_directories(program);
    fs::create_directories(root / L"appdata");
    fs::copy_file(exe, program / L"lumivale.exe", fs::copy_options::overwrite_existing);
    std::ofstream(program / L"words.json", std::ios::binary) << words_json;
    ::SetEnvironmentVariableW(L"APPDATA", (root / L"appdata").c_str());
    return program;
}

void start_copy_watch_and_close(const wchar_t* close) {
    const std::wstring exe = env(L"LUMIVALE_EXE");
    ASSERT_FALSE(exe.empty()) << "set LUMIVALE_EXE to lumivale.exe";
    const fs::path root = scratch(L"lumivale-smoke-");
    // One word, and an endpoint where nothing listens.
    const fs::path program = copy_program(
        root, exe,
        R"({"words":[{"word":"語彙","url":"https://example.org/goi"}],"gasUrl":"http://127.0.0.1:9/words"})");
    start_watch_and_close(program, root / L"appdata", L"語彙", close);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

TEST(Smoke, StartsShowsItsWordAndIconAndEndsWhenTheRootIsClosed) { start_copy_watch_and_close(L"LumivaleRoot"); }

// The tray thread's window: closing it used to leave the program running
// without its icon, or a ghost icon behind.
TEST(Smoke, EndsWhenTheTrayWindowIsClosed) { start_copy_watch_and_close(L"LumivaleTray"); }

// The folder a user unzips, run as it is, with the list it ships.
TEST(Unpacked, TheUnzippedFolderStartsShowsItsWordAndIconAndEnds) {
    const std::wstring folder = env(L"LUMIVALE_UNPACKED");
    ASSERT_FALSE(folder.empty()) << "set LUMIVALE_UNPACKED to the unzipped Lumivale folder";
    ASSERT_TRUE(fs::is_regular_file(fs::path(folder) / L"lumivale.exe"));
    ASSERT_TRUE(fs::is_regular_file(fs::path(folder) / L"words.json"));
    const fs::path appdata = scratch(L"lumivale-unpacked-appdata-");
    fs::create_directories(appdata);
    start_watch_and_close(folder, appdata);
    std::error_code ec;
    fs::remove_all(appdata, ec);
}

namespace {

// A started lumivale.exe, ended by force if the test leaves it running.
struct Started {
    PROCESS_INFORMATION pi{};
    Started() = default;
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() {
        if (!pi.hProcess) return;
        if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 3);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    bool running() const { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit status, or ~0u when it does not end within the time.
    DWORD ended_with(DWORD ms) const {
        if (::WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return ~0u;
        DWORD code = 99;
        ::GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
};

void start(Started& s, const fs::path& program) {
    std::wstring command = L"\"" + (program / L"lumivale.exe").wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    ASSERT_TRUE(
        ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, program.c_str(), &si, &s.pi));
}

// Started and showing its word window. Input idle means one of its threads
// waits for input (the tray's may come first), not that the window is made.
void expect_runs(Started& s) {
    ASSERT_EQ(::WaitForInputIdle(s.pi.hProcess, 60000), 0u);
    EXPECT_NE(wait_for_window_of(s.pi.dwProcessId, L"LumivaleWord"), nullptr);
    EXPECT_TRUE(s.running());
}

// Every file below `dir` with its size and last write.
std::string folder_state(const fs::path& dir) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        out += e.path().string() + " ";
        if (e.is_regular_file())
            out += std::to_string(e.file_size()) + " " +
                   std::to_string(e.last_write_time().time_since_epoch().count());
        out += "\n";
    }
    return out;
}

}  // namespace

// One program per user folder: a start while one runs ends at once with
// status 0 and leaves the folder alone; after the first has ended by its
// quit or by being killed, a new start runs.
TEST(Smoke, OneProgramPerUserFolder) {
    const std::wstring exe = env(L"LUMIVALE_EXE");
    ASSERT_FALSE(exe.empty()) << "set LUMIVALE_EXE to lumivale.exe";
    const fs::path root = fs::temp_directory_path() / (L"lumivale-one-" + std::to_wstring(::GetCurrentProcessId()));
    const fs::path program =
        copy_program(root, exe, R"({"words":[{"word":"一度","url":"https://example.org/ichido"}]})");
    const fs::path appdata = root / L"appdata";
    fs::create_directories(appdata / L"Lumivale");
    std::ofstream(appdata / L"Lumivale" / L"settings.json", std::ios::binary) << R"({"intervalSeconds": 120})";

    const auto second_start_ends = [&](const Started& first, const char* when) {
        const std::string before = folder_state(appdata);
        Started second;
        start(second, program);
        EXPECT_EQ(second.ended_with(30000), 0u) << when;
        EXPECT_TRUE(first.running()) << when;
        EXPECT_EQ(folder_state(appdata), before) << when;
    };

    {
        Started first;
        start(first, program);
        expect_runs(first);
        second_start_ends(first, "while the first start runs");
        // A close request to the root: the quit that "終了" makes.
        const HWND root_window = find_window_of(first.pi.dwProcessId, L"LumivaleRoot");
        ASSERT_NE(root_window, nullptr);
        ::PostMessageW(root_window, WM_CLOSE, 0, 0);
        EXPECT_EQ(first.ended_with(30000), 0u);
    }
    {
        Started after_quit;
        start(after_quit, program);
        expect_runs(after_quit);
        second_start_ends(after_quit, "after a quit");
        ::TerminateProcess(after_quit.pi.hProcess, 9);
        EXPECT_EQ(after_quit.ended_with(30000), 9u);
    }
    {
        Started after_kill;
        start(after_kill, program);
        expect_runs(after_kill);
        second_start_ends(after_kill, "after a kill");
    }
    {
        // A quit followed at once by a start, again and again: the start
        // waits for the quitting program's end, then runs.
        auto current = std::make_unique<Started>();
        start(*current, program);
        expect_runs(*current);
        for (int round = 0; round < 4; ++round) {
            const HWND root_window = find_window_of(current->pi.dwProcessId, L"LumivaleRoot");
            ASSERT_NE(root_window, nullptr) << round;
            ::PostMessageW(root_window, WM_CLOSE, 0, 0);
            auto next = std::make_unique<Started>();
            start(*next, program);
            EXPECT_EQ(current->ended_with(30000), 0u) << round;
            EXPECT_NE(wait_for_window_of(next->pi.dwProcessId, L"LumivaleWord"), nullptr) << round;
            EXPECT_TRUE(next->running()) << round;
            current = std::move(next);
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

// A word of 10,000 characters: the word window stays inside the screen.
TEST(Smoke, ALongWordIsCutToTheScreen) {
    const std::wstring exe = env(L"LUMIVALE_EXE");
    ASSERT_FALSE(exe.empty()) << "set LUMIVALE_EXE to lumivale.exe";
    const fs::path root = fs::temp_directory_path() / (L"lumivale-long-" + std::to_wstring(::GetCurrentProcessId()));
    std::string word;
    for (int i = 0; i < 10'000; ++i) word += "語";
    const fs::path program =
        copy_program(root, exe, R"({"words":[{"word":")" + word + R"(","url":"https://example.org/long"}]})");
    {
        Started s;
        start(s, program);
        const HWND window = wait_for_window_of(s.pi.dwProcessId, L"LumivaleWord", true);
        ASSERT_NE(window, nullptr);
        RECT r{};
        ASSERT_TRUE(within_seconds([&] { return ::GetWindowRect(window, &r) && r.right - r.left > 100; }));
        const int screen = ::GetSystemMetrics(SM_CXSCREEN);
        EXPECT_LE(r.right - r.left, screen - 32);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, screen);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

namespace {

std::wstring title_of(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

// Polls until `done` holds, for up to `seconds`.
template <class F>
bool within(int seconds, F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

// A film of another program's over the whole screen, in front: the word
// window is off the screen by the next word, and back as soon as the film's
// program ends, before any new word.
TEST(Smoke, StepsAsideForAFullScreenWindowAndIsBackWhenItCloses) {
    const std::wstring exe = env(L"LUMIVALE_EXE");
    ASSERT_FALSE(exe.empty()) << "set LUMIVALE_EXE to lumivale.exe";
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring film_exe = (fs::path(self).parent_path() / L"full_screen_window.exe").wstring();
    ASSERT_TRUE(fs::exists(film_exe)) << "full_screen_window.exe is built beside the test";
    const fs::path root = scratch(L"lumivale-film-");
    const fs::path program = copy_program(root, exe,
                                          R"({"words":[{"word":"映画","url":"https://example.org/1"},)"
                                          R"({"word":"画面","url":"https://example.org/2"},)"
                                          R"({"word":"全体","url":"https://example.org/3"}]})");
    fs::create_directories(root / L"appdata" / L"Lumivale");
    std::ofstream(root / L"appdata" / L"Lumivale" / L"settings.json", std::ios::binary)
        << R"({"intervalSeconds": 15})";
    {
        Started s;
        start(s, program);
        const HWND word = wait_for_window_of(s.pi.dwProcessId, L"LumivaleWord", true);
        ASSERT_NE(word, nullptr);

        Started film;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        ASSERT_TRUE(
            ::CreateProcessW(nullptr, film_exe.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &film.pi));
        const HWND film_window = wait_for_window_of(film.pi.dwProcessId, L"LumivaleTestFullScreen", true);
        ASSERT_NE(film_window, nullptr);
        // Windows tells the program at once that another program's window
        // came forward; Wine tells no other process, so the next word is
        // where it must have stepped aside at the latest.
        const std::wstring first = title_of(word);
        EXPECT_TRUE(within(40, [&] { return title_of(word) != first; }))
            << "no next word; the program " << (s.running() ? "runs" : "has ended");
        // The new word is the window's title before the placement decides.
        EXPECT_TRUE(within(5, [&] { return !::IsWindowVisible(word); }))
            << "the next word brought the window back over the film";
        RECT r{};
        ::GetWindowRect(word, &r);
        EXPECT_EQ(::WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), film_window);

        const std::wstring during = title_of(word);
        ::PostMessageW(film_window, WM_CLOSE, 0, 0);
        EXPECT_EQ(film.ended_with(10000), 0u);
        const auto closed = std::chrono::steady_clock::now();
        EXPECT_TRUE(within(5, [&] { return ::IsWindowVisible(word); })) << "not back after the film closed";
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count();
        std::printf("the word window was back %lld ms after the film ended\n", static_cast<long long>(ms));
        RecordProperty("back_after_ms", static_cast<int>(ms));
        EXPECT_EQ(title_of(word), during) << "back only with a new word, not when the film closed";
        EXPECT_EQ(::WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), word);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

namespace {

// The processes whose parent is `pid`.
int children_of(DWORD pid) {
    const HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof(e);
    int n = 0;
    for (BOOL more = ::Process32FirstW(snap, &e); more; more = ::Process32NextW(snap, &e))
        if (e.th32ParentProcessID == pid && e.th32ProcessID != pid) ++n;
    ::CloseHandle(snap);
    return n;
}

}  // namespace

// An entry whose address is 100,000 characters long, as an endpoint may
// serve it: a left press on the word opens nothing, and the program goes on
// showing the word. Handed to the shell, such an address overran its stack.
TEST(Smoke, AnOverlongAddressIsNotOpened) {
    const std::wstring exe = env(L"LUMIVALE_EXE");
    ASSERT_FALSE(exe.empty()) << "set LUMIVALE_EXE to lumivale.exe";
    const fs::path root = scratch(L"lumivale-overlong-");
    const fs::path program = copy_program(
        root, exe, R"({"words":[{"word":"語彙","url":"https://)" + std::string(100'000, 'a') + R"("}]})");
    {
        Started s;
        start(s, program);
        expect_runs(s);
        const HWND word = wait_for_window_of(s.pi.dwProcessId, L"LumivaleWord", true);
        ASSERT_NE(word, nullptr);
        ::PostMessageW(word, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        ::PostMessageW(word, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        EXPECT_EQ(::WaitForSingleObject(s.pi.hProcess, 5000), static_cast<DWORD>(WAIT_TIMEOUT))
            << "lumivale.exe ended after the press";
        DWORD_PTR answer = 0;
        EXPECT_TRUE(::SendMessageTimeoutW(word, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer))
            << "the word window no longer answers";
        EXPECT_EQ(children_of(s.pi.dwProcessId), 0) << "something was started for the address";
        wchar_t text[64] = {};
        ::GetWindowTextW(word, text, 64);
        EXPECT_STREQ(text, L"語彙");
        if (const HWND root_window = find_window_of(s.pi.dwProcessId, L"LumivaleRoot"))
            ::PostMessageW(root_window, WM_CLOSE, 0, 0);
        EXPECT_EQ(s.ended_with(30000), 0u);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

namespace {

// A listening socket on the loopback address that waits for one request.
struct Listener {
    SOCKET s = INVALID_SOCKET;
    int port = 0;
    Listener() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(at);
        if (::bind(s, reinterpret_cast<sockaddr*>(&at), size) == 0 && ::listen(s, 4) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) == 0)
            port = ntohs(at.sin_port);
    }
    ~Listener() {
        ::closesocket(s);
        ::WSACleanup();
    }
    // True once a client has connected and sent something within `ms`.
    bool asked_within(int ms) const {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(s, &ready);
        timeval limit{ms / 1000, (ms % 1000) * 1000};
        if (::select(0, &ready, nullptr, nullptr, &limit) != 1) return false;
        SOCKET c = ::accept(s, nullptr, nullptr);
        char buffer[256];
        FD_ZERO(&ready);
        FD_SET(c, &ready);
        const bool sent = ::select(0, &ready, nullptr, nullptr, &limit) == 1 &&
                          ::recv(c, buffer, sizeof(buffer), 0) > 0;
        ::closesocket(c);
        return sent;
    }
};

}  // namespace

// A winhttp.dll beside the program, preferred to Wine's own
// (WINEDLLOVERRIDES=winhttp=n,b): neither the start nor a refresh loads it.
TEST(Planted, AWinHttpDllBesideTheProgramIsNeverLoaded) {
    const std::wstring exe = env(L"LUMIVALE_EXE");
    const std::wstring planted = env(L"LUMIVALE_PLANTED");
    ASSERT_FALSE(exe.empty() || planted.empty())
        << "set LUMIVALE_EXE and LUMIVALE_PLANTED (the planted winhttp.dll)";
    const fs::path root = scratch(L"lumivale-planted-");
    const fs::path program = root / L"program";
    fs::create_directories(program);
    fs::create_directories(root / L"appdata");
    fs::copy_file(exe, program / L"lumivale.exe", fs::copy_options::overwrite_existing);
    fs::copy_file(planted, program / L"winhttp.dll", fs::copy_options::overwrite_existing);
    Listener endpoint;
    ASSERT_NE(endpoint.port, 0);
    std::ofstream(program / L"words.json", std::ios::binary)
        << R"({"words":[{"word":"語彙","url":"https://example.org/goi"}],"gasUrl":"http://127.0.0.1:)"
        << endpoint.port << R"(/words"})";
    ::SetEnvironmentVariableW(L"APPDATA", (root / L"appdata").c_str());
    {
        Started s;
        start(s, program);
        // The refresh at start asks the endpoint through the system's WinHTTP.
        EXPECT_TRUE(endpoint.asked_within(30000)) << "no refresh reached the endpoint";
        EXPECT_FALSE(fs::exists(program / L"planted-marker")) << "the planted winhttp.dll was loaded";
        if (const HWND root_window = find_window_of(s.pi.dwProcessId, L"LumivaleRoot"))
            ::PostMessageW(root_window, WM_CLOSE, 0, 0);
        s.ended_with(30000);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
