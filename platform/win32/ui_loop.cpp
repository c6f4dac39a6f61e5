#include "platform/win32/ui_loop.h"

#include "common/guarded.h"
#include "platform/win32/termination.h"
#include "platform/win32/word_window.h"

namespace lumivale::win32 {

namespace {
constexpr UINT WM_APP_RUN_QUEUED = WM_APP + 1;
constexpr UINT_PTR RUN_QUEUED_TIMER = 1;
constexpr wchar_t ROOT_CLASS[] = L"LumivaleRoot";
}  // namespace

Win32UiLoop::~Win32UiLoop() {
    if (root_) destroy_root();
}

bool Win32UiLoop::create_root() {
    if (root_) return true;
    if (!register_window_class(ROOT_CLASS)) return false;
    // A top-level window, never shown, rather than a message-only one: a
    // close request and the end of the session reach top-level windows.
    root_.reset(
        win32::create_window(*this, WS_EX_TOOLWINDOW, ROOT_CLASS, L"Lumivale", WS_OVERLAPPED, 0, 0, 0, 0, nullptr));
    if (!root_) return false;
    std::lock_guard lock(lock_);
    target_ = root_.get();
    // Work posted before the root existed waits for the loop.
    if (!queue_.empty()) wake_pending_ = ::PostMessageW(target_, WM_APP_RUN_QUEUED, 0, 0) != 0;
    return true;
}

void Win32UiLoop::post(std::function<void()> fn) {
    std::lock_guard lock(lock_);
    if (destroyed_) return;
    queue_.push_back(std::move(fn));
    // One wake-up at a time: a pass takes everything queued when it begins,
    // and one that cannot be posted is made up for by the next post.
    if (target_ && !wake_pending_) wake_pending_ = ::PostMessageW(target_, WM_APP_RUN_QUEUED, 0, 0) != 0;
}

void Win32UiLoop::run_queued() {
    std::size_t count;
    {
        std::lock_guard lock(lock_);
        // Posts made during the pass wait for the wake-up armed at its end.
        wake_pending_ = true;
        count = queue_.size();
    }
    for (; count > 0; --count) {
        std::function<void()> fn;
        {
            std::lock_guard lock(lock_);
            if (destroyed_ || queue_.empty()) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        guarded(fn);
    }
    std::lock_guard lock(lock_);
    wake_pending_ = false;
    if (destroyed_ || queue_.empty() || !target_) return;
    // Work posted by this pass runs on a later one. Posted messages come
    // before input, paint and timers, so while any of those wait the next
    // pass goes behind them on a timer; otherwise it is posted at once.
    const bool waiting = HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0;
    if (waiting && ::SetTimer(target_, RUN_QUEUED_TIMER, USER_TIMER_MINIMUM, nullptr))
        wake_pending_ = true;
    else
        wake_pending_ = ::PostMessageW(target_, WM_APP_RUN_QUEUED, 0, 0) != 0;
}

void Win32UiLoop::run() {
    if (!root_) return;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void Win32UiLoop::destroy_root() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(lock_);
        destroyed_ = true;
        target_ = nullptr;
        dropped.swap(queue_);
    }
    // Null while it is destroyed.
    root_.reset();
}

Size Win32UiLoop::screen_size() {
    // The primary monitor, in the process's (per-monitor aware) pixels.
    return Size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

ScreenRect Win32UiLoop::screen_rect_of(const ScreenRect& area) {
    // The user may keep the taskbar on any monitor; the one that holds the
    // most of it, and the primary one when it lies on none.
    const RECT r{area.left, area.top, area.right, area.bottom};
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    HMONITOR monitor = ::MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY);
    if (!monitor || !::GetMonitorInfoW(monitor, &mi)) return screen_rect();
    return ScreenRect{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
}

void Win32UiLoop::on_screen_change(std::function<void()> handler) { screen_changed_ = std::move(handler); }

std::unique_ptr<WordWindow> Win32UiLoop::create_window() {
    std::unique_ptr<WordWindow> window = make_word_window(root_.get());
    if (window && screen_changed_) on_display_change(*window, screen_changed_);
    return window;
}

LRESULT Win32UiLoop::handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_APP_RUN_QUEUED:
            run_queued();
            return 0;
        case WM_TIMER:
            if (wp != RUN_QUEUED_TIMER) return ::DefWindowProcW(hwnd, msg, wp, lp);
            ::KillTimer(hwnd, RUN_QUEUED_TIMER);
            run_queued();
            return 0;
        case WM_CLOSE:
            // A request to end the program is a quit; without a handler the
            // loop just ends.
            if (!request_termination()) destroy_root();
            return 0;
        case WM_DESTROY:
            detach_window(hwnd);
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace lumivale::win32
