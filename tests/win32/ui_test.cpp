// The UI loop and the word window on a real Win32 message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/geometry.h"
#include "platform/ui_loop.h"
#include "platform/win32/ui_loop.h"
#include "platform/win32/word_window.h"
#include "platform/word_window.h"
#include "tests/win32/pixels.h"
#include "tests/win32/pump.h"
#include "tests/win32/test_access.h"

using lumivale::LabelSetup;
using lumivale::Size;
using lumivale::win32::Win32UiLoop;

TEST(UiLoop, RunsPostedWorkInPostingOrderAndDropsWhatComesAfterTheRoot) {
    Win32UiLoop loop;
    std::mutex lock;
    std::vector<int> ran;
    auto record = [&](int n) {
        std::lock_guard l(lock);
        ran.push_back(n);
    };
    // Posted before the root exists and before the loop runs.
    loop.post([&] { record(1); });
    ASSERT_TRUE(loop.create_root());
    loop.post([&] { record(2); });
    std::thread other([&] {
        for (int i = 3; i <= 50; ++i) loop.post([&, i] { record(i); });
    });
    other.join();
    loop.post([&] {
        // Never inline: this runs after the current work and what is queued.
        loop.post([&] {
            record(53);
            loop.post([&] { record(98); });  // queued when the root goes: dropped
            loop.destroy_root();
            loop.post([&] { record(99); });  // after the root: no effect
        });
        record(51);
    });
    loop.post([&] { throw std::runtime_error("abandoned"); });
    loop.post([&] { record(52); });
    loop.run();
    loop.post([&] { record(100); });

    std::vector<int> expected;
    for (int i = 1; i <= 50; ++i) expected.push_back(i);
    expected.insert(expected.end(), {51, 52, 53});
    EXPECT_EQ(ran, expected);
}

namespace {
// A plain visible window that notes the messages it is sent.
std::vector<std::string>* seen_by_probe = nullptr;
// Only the paint that the test asks for counts: the window system may send
// its own (an expose after the map, under Wine) at any moment.
bool paint_asked = false;
constexpr UINT WM_APP_PROBE = WM_APP + 7;

LRESULT CALLBACK probe_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP_PROBE && seen_by_probe) {
        seen_by_probe->push_back("message");
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        ::BeginPaint(hwnd, &ps);
        ::EndPaint(hwnd, &ps);
        if (seen_by_probe && paint_asked) seen_by_probe->push_back("paint");
        paint_asked = false;
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace

TEST(UiLoop, WorkPostedByPostedWorkWaitsForTheMessagesAndPaintingInBetween) {
    Win32UiLoop loop;
    ASSERT_TRUE(loop.create_root());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = probe_proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumivaleLoopProbe";
    ::RegisterClassExW(&wc);
    HWND probe = ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"probe", WS_POPUP, 10, 10, 40, 40, nullptr,
                                   nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(probe);
    ::ShowWindow(probe, SW_SHOWNOACTIVATE);
    ::UpdateWindow(probe);  // the first paint, before anything is noted

    std::vector<std::string> seen;
    seen_by_probe = &seen;
    loop.post([&] {
        seen.push_back("work");
        loop.post([&] {
            seen.push_back("follow-up");
            // A window to repaint and, from here, one more piece of work.
            paint_asked = true;
            ::InvalidateRect(probe, nullptr, FALSE);
            loop.post([&] {
                seen.push_back("second follow-up");
                loop.destroy_root();
            });
        });
        // Posted after the follow-up, handled before it all the same.
        ::PostMessageW(probe, WM_APP_PROBE, 0, 0);
    });
    loop.run();
    seen_by_probe = nullptr;
    ::DestroyWindow(probe);
    EXPECT_EQ(seen, (std::vector<std::string>{"work", "message", "follow-up", "paint", "second follow-up"}));
}

TEST(UiLoop, ScreenSizeIsThePrimaryMonitor) {
    Win32UiLoop loop;
    const Size s = loop.screen_size();
    EXPECT_EQ(s.width, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(s.height, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(s.width, 0);
}

// Handles what is waiting for this thread, posted messages included.
using lumivale::test::pump;

// What the window paints for its label now, and what the screen shows of it.
std::vector<std::uint32_t> as_painted(HWND hwnd) { return lumivale::test::client_painted(hwnd); }
std::vector<std::uint32_t> on_screen(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return lumivale::test::pixels_of(r.right - r.left, r.bottom - r.top, [&](HDC dc) {
        HDC screen = ::GetDC(nullptr);
        ::BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
        ::ReleaseDC(nullptr, screen);
    });
}

Size window_size(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return Size{r.right - r.left, r.bottom - r.top};
}

class WordWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loop.create_root());
        window = loop.create_window();
        ASSERT_TRUE(window);
        hwnd = lumivale::win32::word_window_handle(*window);
    }
    void TearDown() override {
        window.reset();
        loop.destroy_root();
    }
    Win32UiLoop loop;
    std::unique_ptr<lumivale::WordWindow> window;
    HWND hwnd = nullptr;
};

TEST_F(WordWindowTest, IsABorderlessTopmostToolWindowThatTakesNoFocus) {
    window->set_undecorated();
    window->set_topmost();
    window->create_label(LabelSetup{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    window->place(10, 10, window->fitted_size());
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), lumivale::win32::TestAccess::root(loop));
}

TEST_F(WordWindowTest, FittedSizeFollowsTextFontAndSpacingAndPlacingGivesSizeAndPositionAtOnce) {
    auto& label = window->create_label(LabelSetup{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    const Size overlay = window->fitted_size();
    EXPECT_GT(overlay.width, 28);
    EXPECT_GT(overlay.height, 12);

    // The taskbar style: smaller font and spacing make a smaller window.
    label.set_font("Yu Gothic UI", 11);
    label.set_padding(8, 2);
    const Size taskbar = window->fitted_size();
    EXPECT_LT(taskbar.width, overlay.width);
    EXPECT_LT(taskbar.height, overlay.height);

    // Spacing alone: exactly twice the change in each direction.
    label.set_padding(18, 12);
    EXPECT_EQ(window->fitted_size(), (Size{taskbar.width + 20, taskbar.height + 20}));

    label.set_text("語彙語彙語彙");
    const Size longer = window->fitted_size();
    EXPECT_GT(longer.width, taskbar.width + 20);
    // Measuring alone leaves the window as it is.
    EXPECT_EQ(window_size(hwnd), (Size{1, 1}));
    EXPECT_FALSE(::IsWindowVisible(hwnd));

    window->place(37, 41, longer);
    RECT r;
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 37);
    EXPECT_EQ(r.top, 41);
    EXPECT_EQ(window_size(hwnd), longer);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// Each new word is on screen after the loop's next pass, also when it has
// the size of the one before and the window keeps its place.
TEST_F(WordWindowTest, TheScreenShowsEachNewWordAfterItsPlacement) {
    window->set_undecorated();
    window->set_topmost();
    auto& label = window->create_label(LabelSetup{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    std::vector<std::uint32_t> before;
    for (const char* word : {"語彙", "推敲", "推敲", "余白の語"}) {
        SCOPED_TRACE(word);
        label.set_text(word);
        window->place(40, 40, window->fitted_size());
        std::vector<std::uint32_t> wanted, shown;
        bool same = false;
        for (int i = 0; i < 100 && !same; ++i) {
            pump();
            wanted = as_painted(hwnd);
            shown = on_screen(hwnd);
            same = shown == wanted;
            if (!same) ::Sleep(20);
        }
        EXPECT_TRUE(same) << "the screen does not show what the label paints";
        if (!before.empty() && std::string(word) != "推敲") {
            EXPECT_NE(shown, before);
        }
        before = shown;
    }
}

TEST_F(WordWindowTest, EveryPressIsReportedOnceIncludingBothPressesOfADoubleClick) {
    auto& label = window->create_label(LabelSetup{"語", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    int left = 0, right = 0;
    label.on_left_press([&] { ++left; });
    label.on_right_press([&] { ++right; });
    window->place(0, 0, window->fitted_size());
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 1);
    // The class asks for no double-click messages: the second press is a press.
    EXPECT_FALSE(::GetClassLongPtrW(hwnd, GCL_STYLE) & CS_DBLCLKS);
}

TEST_F(WordWindowTest, DestroyingTheObjectDestroysTheWindow) {
    window->create_label(LabelSetup{"語", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    window->place(0, 0, window->fitted_size());
    window.reset();
    EXPECT_FALSE(::IsWindow(hwnd));
}
