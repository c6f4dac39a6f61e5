// The word window against windows that come forward over it: the shell's
// taskbar, another always-on-top window that raises itself in turn, and the
// monitor the taskbar stands on.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/geometry.h"
#include "platform/win32/ui_loop.h"
#include "platform/win32/word_window.h"
#include "platform/word_window.h"
#include "tests/win32/pump.h"
#include "tests/win32/test_access.h"
#include "window/full_screen.h"
#include "window/raise_budget.h"

using lumivale::LabelSetup;
using lumivale::RaiseBudget;
using lumivale::ScreenRect;
using lumivale::win32::Win32UiLoop;
using lumivale::win32::word_window_handle;
using lumivale::win32::word_window_raises;

namespace {

const LabelSetup OVERLAY{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6};
using SteadyClock = std::chrono::steady_clock;

// Handles what is waiting for this thread, then waits up to `ms` for more.
void pump_for(DWORD ms) {
    lumivale::test::pump();
    if (ms) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

// Pumps until `done` holds or `limit` has passed; whether it held.
template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit) {
    const auto end = SteadyClock::now() + limit;
    for (;;) {
        pump_for(0);
        if (done()) return true;
        if (SteadyClock::now() >= end) return false;
        pump_for(10);
    }
}

POINT centre_of(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// `upper` comes before `lower` in the z-order of top-level windows.
bool above(HWND upper, HWND lower) {
    for (HWND w = ::GetWindow(upper, GW_HWNDNEXT); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

// A topmost window of class `cls` over `rect` and 20 pixels around it.
HWND cover(const wchar_t* cls, const RECT& rect, WNDPROC proc = ::DefWindowProcW) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = cls;
    ::RegisterClassExW(&wc);
    return ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, L"", WS_POPUP, rect.left - 20, rect.top - 20,
                             rect.right - rect.left + 40, rect.bottom - rect.top + 40, nullptr, nullptr,
                             wc.hInstance, nullptr);
}

// Brings `hwnd` forward the way a click on it does: activated, at the top
// of the topmost band.
void bring_forward(HWND hwnd) {
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(hwnd);
}

double process_cpu_seconds() {
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

class CoveredWordWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loop.create_root());
        window = loop.create_window();
        ASSERT_TRUE(window);
        hwnd = word_window_handle(*window);
        window->set_undecorated();
        window->set_topmost();
        window->create_label(OVERLAY);
        window->place(200, 200, window->fitted_size());
        // The user's work has the focus before anything comes forward.
        // (Wine reports no focus event for a thread's first activation.)
        HWND work = ::CreateWindowExW(0, L"STATIC", L"work", WS_POPUP | WS_VISIBLE, 600, 500, 200, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_TRUE(work);
        others.push_back(work);
        ::SetForegroundWindow(work);
        pump_for(0);
        ::GetWindowRect(hwnd, &placed);
        ASSERT_EQ(::WindowFromPoint(centre_of(hwnd)), hwnd);
    }
    void TearDown() override {
        for (HWND w : others) ::DestroyWindow(w);
        window.reset();
        loop.destroy_root();
        pump_for(0);
    }
    Win32UiLoop loop;
    std::unique_ptr<lumivale::WordWindow> window;
    HWND hwnd = nullptr;
    RECT placed{};
    std::vector<HWND> others;
};

}  // namespace

// A click on the taskbar activates it and puts it at the top of the topmost
// band, over the word window; the word window comes back over it at once,
// where it was, and the taskbar keeps the focus.
TEST_F(CoveredWordWindow, IsBackOverTheTaskbarWithinASecondAndTheTaskbarKeepsTheFocus) {
    struct Bar {
        const wchar_t* cls;
        const char* name;
    };
    for (const Bar& b :
         {Bar{L"Shell_TrayWnd", "main taskbar"}, Bar{L"Shell_SecondaryTrayWnd", "secondary taskbar"}}) {
        SCOPED_TRACE(b.name);
        HWND bar = cover(b.cls, placed);
        ASSERT_TRUE(bar);
        others.push_back(bar);
        const int raises_before = word_window_raises(*window);
        const POINT centre = centre_of(hwnd);
        bring_forward(bar);
        ASSERT_EQ(::WindowFromPoint(centre), bar) << "the stand-in taskbar does not cover the window";
        EXPECT_TRUE(pump_until([&] { return ::WindowFromPoint(centre) == hwnd; }, std::chrono::seconds(1)));
        EXPECT_TRUE(above(hwnd, bar));
        EXPECT_EQ(::GetForegroundWindow(), bar);
        EXPECT_NE(::GetActiveWindow(), hwnd);
        EXPECT_EQ(word_window_raises(*window), raises_before + 1);
        RECT now;
        ::GetWindowRect(hwnd, &now);
        EXPECT_TRUE(::EqualRect(&now, &placed)) << "moved or resized";
        ::ShowWindow(bar, SW_HIDE);
    }
}

// A menu open over the word window (one from the tray icon, say) stays above
// it; once the menu closes, the word window comes back over the taskbar that
// still covers it.
TEST_F(CoveredWordWindow, WaitsForAMenuOverItToClose) {
    HWND bar = cover(L"Shell_TrayWnd", placed);
    ASSERT_TRUE(bar);
    others.push_back(bar);
    HWND menu = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"#32768", L"", WS_POPUP, placed.left,
                                  placed.top, 60, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(menu);
    others.push_back(menu);
    bring_forward(bar);
    ::SetWindowPos(menu, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, menu, OBJID_CLIENT, CHILDID_SELF);
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(word_window_raises(*window), 0);
    EXPECT_TRUE(above(menu, hwnd));

    ::ShowWindow(menu, SW_HIDE);
    ::NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, menu, OBJID_CLIENT, CHILDID_SELF);
    const POINT centre = centre_of(hwnd);
    EXPECT_TRUE(pump_until([&] { return ::WindowFromPoint(centre) == hwnd; }, std::chrono::seconds(1)));
    EXPECT_EQ(word_window_raises(*window), 1);
    EXPECT_EQ(::GetForegroundWindow(), bar);
}

// A window that comes forward away from the word window costs no raise:
// the budget is kept for the windows that cover it.
TEST_F(CoveredWordWindow, AWindowThatComesForwardElsewhereLeavesItAlone) {
    const RECT away{placed.left + 600, placed.top, placed.left + 700, placed.top + 50};
    HWND elsewhere = cover(L"LumivaleElsewhere", away);
    ASSERT_TRUE(elsewhere);
    others.push_back(elsewhere);
    bring_forward(elsewhere);
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(word_window_raises(*window), 0);
    EXPECT_EQ(::GetForegroundWindow(), elsewhere);
}

// A full-screen window in front (a game, a film) keeps the screen. The
// window says what came in front and waits for the logic, played here by the
// test with the logic's own rule: hidden, never raised over the film, and
// back on the screen once the film has closed. No word timer runs here: only
// the window's own notice can bring it back.
TEST_F(CoveredWordWindow, SaysWhenFullScreenWorkComesAndGoesAndIsNeverRaisedOverIt) {
    int notices = 0;
    const auto follow = [&] {
        ++notices;
        const lumivale::FrontState front = window->front_state();
        const ScreenRect mine = loop.screen_rect_of({placed.left, placed.top, placed.right, placed.bottom});
        if (lumivale::steps_aside(front, mine, front.front ? loop.screen_rect_of(*front.front) : ScreenRect{}))
            window->hide();
        else
            window->place(placed.left, placed.top, window->fitted_size());
    };
    window->on_front_change(follow);
    const lumivale::FrontState before = window->front_state();
    ASSERT_TRUE(before.front) << "the work window is in front";
    EXPECT_EQ(before.front->left, 600);

    const RECT screen{20, 20, ::GetSystemMetrics(SM_CXSCREEN) - 20, ::GetSystemMetrics(SM_CYSCREEN) - 20};
    HWND film = cover(L"LumivaleFullScreen", screen);  // 20 pixels around: the whole screen
    ASSERT_TRUE(film);
    bring_forward(film);
    EXPECT_TRUE(pump_until([&] { return !::IsWindowVisible(hwnd); }, std::chrono::seconds(5)));
    const lumivale::FrontState during = window->front_state();
    ASSERT_TRUE(during.front);
    EXPECT_EQ(during.front->right, ::GetSystemMetrics(SM_CXSCREEN));
    std::printf("the shell's word meanwhile: full-screen %d, presentation %d\n", during.shell_full_screen,
                during.presentation);
    // Whatever comes forward meanwhile, it is not put back over the film.
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(word_window_raises(*window), 0);
    EXPECT_EQ(::WindowFromPoint(centre_of(hwnd)), film);

    ::DestroyWindow(film);
    EXPECT_TRUE(pump_until([&] { return ::IsWindowVisible(hwnd); }, std::chrono::seconds(5)));
    EXPECT_EQ(::WindowFromPoint(centre_of(hwnd)), hwnd);
    EXPECT_GE(notices, 2);
}

// The shell's notice that a full-screen program opens and closes counts,
// whatever the window in front looks like; the appbar it comes through
// takes no room from the desktop.
TEST_F(CoveredWordWindow, TakesUpTheShellsFullScreenNotice) {
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    int notices = 0;
    window->on_front_change([&] { ++notices; });
    EXPECT_FALSE(window->front_state().shell_full_screen);
    ::PostMessageW(hwnd, lumivale::win32::WORD_APPBAR_MESSAGE, ABN_FULLSCREENAPP, TRUE);
    EXPECT_TRUE(pump_until([&] { return notices == 1; }, std::chrono::seconds(5)));
    EXPECT_TRUE(window->front_state().shell_full_screen);
    ::PostMessageW(hwnd, lumivale::win32::WORD_APPBAR_MESSAGE, ABN_FULLSCREENAPP, FALSE);
    EXPECT_TRUE(pump_until([&] { return notices == 2; }, std::chrono::seconds(5)));
    EXPECT_FALSE(window->front_state().shell_full_screen);
    APPBARDATA again{};
    again.cbSize = sizeof(again);
    again.hWnd = hwnd;
    again.uCallbackMessage = lumivale::win32::WORD_APPBAR_MESSAGE;
    EXPECT_FALSE(::SHAppBarMessage(ABM_NEW, &again)) << "the window is not an appbar: no notice would reach it";
    RECT after{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &after, 0));
    EXPECT_TRUE(::EqualRect(&work, &after));
}

namespace {

// Another always-on-top program that takes the top back whenever something
// covers it: checked every 15 ms, raised and activated again at once. Its
// second window takes the focus first, so that each raise is a window coming
// forward, as a click would make it.
struct SelfRaiser {
    static constexpr UINT_PTR TIMER = 1;
    static inline HWND top = nullptr, second = nullptr, word = nullptr;
    static inline int raises = 0;

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_TIMER && wp == TIMER) {
            if (word && above(word, hwnd)) {
                ::SetForegroundWindow(second);
                bring_forward(hwnd);
                ++raises;
            }
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
};

}  // namespace

// The two windows do not trade places for ever: after a few raises the word
// window raises itself only once a pause, the first pause two seconds after
// the first raise, so that over five seconds the other keeps the top.
TEST_F(CoveredWordWindow, DoesNotFightAWindowThatRaisesItselfInTurn) {
    SelfRaiser::raises = 0;
    SelfRaiser::word = hwnd;
    SelfRaiser::top = cover(L"LumivaleSelfRaiser", placed, SelfRaiser::proc);
    const RECT away{placed.left + 600, placed.top, placed.left + 620, placed.top + 20};
    SelfRaiser::second = cover(L"LumivaleSelfRaiser2", away);
    ASSERT_TRUE(SelfRaiser::top && SelfRaiser::second);
    others.push_back(SelfRaiser::top);
    others.push_back(SelfRaiser::second);
    ::ShowWindow(SelfRaiser::second, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(::SetTimer(SelfRaiser::top, SelfRaiser::TIMER, 15, nullptr));
    bring_forward(SelfRaiser::top);

    const double cpu_before = process_cpu_seconds();
    pump_until([] { return false; }, std::chrono::seconds(5));
    const double cpu = process_cpu_seconds() - cpu_before;
    ::KillTimer(SelfRaiser::top, SelfRaiser::TIMER);
    SelfRaiser::word = nullptr;

    const int raises = word_window_raises(*window);
    std::printf("over 5 s: the word window raised itself %d times, the other window %d times; CPU %.3f s\n", raises,
                SelfRaiser::raises, cpu);
    RecordProperty("word_window_raises", raises);
    RecordProperty("cpu_ms_over_5s", static_cast<int>(cpu * 1000));
    EXPECT_GT(raises, RaiseBudget::kMaxRaises) << "the raise budget never came back";
    EXPECT_LE(raises, RaiseBudget::kMaxRaises + 2);
    EXPECT_EQ(::WindowFromPoint(centre_of(hwnd)), SelfRaiser::top);

    // The next placement puts it back on top.
    window->place(placed.left, placed.top, window->fitted_size());
    EXPECT_EQ(::WindowFromPoint(centre_of(hwnd)), hwnd);
}

// The taskbar's monitor is the one that holds it, wherever it lies; a
// rectangle on no monitor gets the primary one.
TEST(TaskbarMonitor, IsTheMonitorThatHoldsTheTaskbar) {
    Win32UiLoop loop;
    std::vector<RECT> monitors;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM out) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(out)->push_back(*r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    ASSERT_FALSE(monitors.empty());
    // Run by hand on a display of several monitors, it first checks that
    // Wine sees them all.
    if (const char* expected = std::getenv("LUMIVALE_EXPECT_MONITORS")) {
        ASSERT_EQ(monitors.size(), static_cast<std::size_t>(std::atoi(expected)));
    }
    const ScreenRect primary{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    for (const RECT& m : monitors) {
        const ScreenRect monitor{m.left, m.top, m.right, m.bottom};
        SCOPED_TRACE(::testing::Message() << "monitor at " << m.left << "," << m.top);
        // Strips along its bottom, top and left edges.
        EXPECT_EQ(loop.screen_rect_of({m.left, m.bottom - 40, m.right, m.bottom}), monitor);
        EXPECT_EQ(loop.screen_rect_of({m.left, m.top, m.right, m.top + 40}), monitor);
        EXPECT_EQ(loop.screen_rect_of({m.left, m.top, m.left + 62, m.bottom}), monitor);
        // A strip that reaches 10 pixels past its monitor still belongs to it.
        EXPECT_EQ(loop.screen_rect_of({m.left - 10, m.bottom - 40, m.right - 10, m.bottom}), monitor);
    }
    EXPECT_EQ(loop.screen_rect_of({100000, 100000, 101000, 100040}), primary);
}
