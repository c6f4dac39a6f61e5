#include "platform/win32/front_watch.h"

#include <shellapi.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/geometry.h"
#include "platform/win32/window_kinds.h"

namespace lumivale::win32 {

namespace {

// Where each foreground hook posts to. The hook's procedure gets only the
// hook's handle.
std::mutex hooks_lock;
std::map<HWINEVENTHOOK, std::pair<HWND, UINT>> hooked_windows;

void CALLBACK on_foreground(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    std::pair<HWND, UINT> to{nullptr, 0};
    {
        std::lock_guard lock(hooks_lock);
        const auto it = hooked_windows.find(hook);
        if (it != hooked_windows.end()) to = it->second;
    }
    // Looked at from the window's own loop, once the change has settled;
    // a menu that opens or closes counts as a change too.
    if (to.first) ::PostMessageW(to.first, to.second, 0, 0);
}

// The part of `hwnd` its content covers, on the screen: a framed window's
// client area (a maximized one leaves the taskbar and its own caption free),
// a pop-up's whole rectangle.
bool content_rect(HWND hwnd, RECT& out) {
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    if ((style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME)) return ::GetWindowRect(hwnd, &out) != 0;
    POINT corners[2] = {};
    RECT client;
    if (!::GetClientRect(hwnd, &client)) return false;
    corners[1] = POINT{client.right, client.bottom};
    if (::MapWindowPoints(hwnd, nullptr, corners, 2) == 0 && ::GetLastError() != 0) return false;
    out = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return true;
}

}  // namespace

FrontState front_state_of(HWND own, bool appbar_full_screen) {
    FrontState state;
    HWND front = ::GetForegroundWindow();
    RECT r;
    if (front && front != own && !is_menu(front) && !is_shell_window(front) && ::IsWindowVisible(front) &&
        !::IsIconic(front) && content_rect(front, r))
        state.front = ScreenRect{r.left, r.top, r.right, r.bottom};
    QUERY_USER_NOTIFICATION_STATE q{};
    if (SUCCEEDED(::SHQueryUserNotificationState(&q))) {
        state.shell_full_screen = q == QUNS_BUSY || q == QUNS_RUNNING_D3D_FULL_SCREEN;
        state.presentation = q == QUNS_PRESENTATION_MODE;
    }
    state.shell_full_screen = state.shell_full_screen || appbar_full_screen;
    return state;
}

// The shell's taskbar rises over every topmost window at each click on it,
// and so does any topmost window that is activated: each time a window
// comes forward, ours looks whether it is covered. The closing of a menu
// (EVENT_SYSTEM_MENUPOPUPEND, the end of the first range) is when a menu
// that was opened over it, often from the tray, stops holding it back. The
// focus that moves with an activation is heard too: Wine reports no change
// of the foreground window.
void ForegroundHooks::start(HWND window, UINT message) {
    const DWORD ranges[2][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MENUPOPUPEND},
                                {EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS}};
    for (int i = 0; i < 2; ++i) {
        hooks_[i] =
            ::SetWinEventHook(ranges[i][0], ranges[i][1], nullptr, on_foreground, 0, 0, WINEVENT_OUTOFCONTEXT);
        if (!hooks_[i]) continue;
        std::lock_guard lock(hooks_lock);
        hooked_windows[hooks_[i]] = {window, message};
    }
}

void ForegroundHooks::stop() {
    for (HWINEVENTHOOK& hook : hooks_) {
        if (!hook) continue;
        ::UnhookWinEvent(hook);
        std::lock_guard lock(hooks_lock);
        hooked_windows.erase(hook);
        hook = nullptr;
    }
}

// A wait of the system's thread pool, no polling.
void FrontProcessWait::start(HWND window, UINT message) {
    stop();
    DWORD pid = 0;
    if (HWND front = ::GetForegroundWindow()) ::GetWindowThreadProcessId(front, &pid);
    if (!pid || pid == ::GetCurrentProcessId()) return;
    process_ = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process_) return;
    window_ = window;
    message_ = message;
    if (!::RegisterWaitForSingleObject(
            &wait_, process_,
            [](void* self, BOOLEAN) {
                const auto* wait = static_cast<const FrontProcessWait*>(self);
                ::PostMessageW(wait->window_, wait->message_, 0, 0);
            },
            this, INFINITE, WT_EXECUTEONLYONCE))
        wait_ = nullptr;
}

void FrontProcessWait::stop() {
    if (wait_) ::UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
    wait_ = nullptr;
    if (process_) ::CloseHandle(process_);
    process_ = nullptr;
}

}  // namespace lumivale::win32
