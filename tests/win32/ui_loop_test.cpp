// The UI loop on a real Win32 message loop.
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
