/*
 * Looks at the windows above a given one and, when an ordinary window covers it, puts it back on
 * top if the budget allows. A refused raise sets a timer on the window instead, whose handler is
 * expected to call again.
 */
#include "platform/win32/back_on_top.h"

#include <algorithm>
#include <chrono>

#include "platform/win32/window_kinds.h"

namespace lumivale::win32 {

Cover cover_of(HWND hwnd) {
    RECT mine;
    if (!::GetWindowRect(hwnd, &mine)) return Cover::none;
    Cover found = Cover::none;
    // GW_HWNDPREV walks upwards in the z-order, so windows below are not looked at.
    for (HWND w = ::GetWindow(hwnd, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
        RECT theirs, shared;
        if (!::IsWindowVisible(w) || !::GetWindowRect(w, &theirs) || !::IntersectRect(&shared, &mine, &theirs))
            continue;
        // A menu anywhere above wins, even after a covering window was found.
        if (is_menu(w)) return Cover::menu;
        found = Cover::window;
    }
    return found;
}

void BackOnTop::raise_if_covered(HWND hwnd, UINT_PTR retry_timer) {
    if (!::IsWindowVisible(hwnd)) return;
    if (cover_of(hwnd) != Cover::window) return;
    const auto now = RaiseBudget::Clock::now();
    if (!budget_.try_raise(now)) {
        if (const auto at = budget_.refilled_at()) {
            // Rounded up plus one, so the timer does not fire before the refill: 12.3 ms left
            // gives 14.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*at - now).count() + 1;
            ::SetTimer(hwnd, retry_timer, static_cast<UINT>(std::max<long long>(USER_TIMER_MINIMUM, wait)), nullptr);
        }
        return;
    }
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ++raised_;
}

}  // namespace lumivale::win32
