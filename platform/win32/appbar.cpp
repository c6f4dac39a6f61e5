/*
 * Registers a window with the shell as an appbar and withdraws it again; registered_ makes a
 * repeated call of either kind do nothing.
 */
#include "platform/win32/appbar.h"

#include <shellapi.h>

namespace lumivale::win32 {

void NoticeAppbar::register_window(HWND window, UINT message) {
    if (registered_) return;
    window_ = window;
    RECT before{}, after{};
    const bool known = ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &before, 0);
    APPBARDATA data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uCallbackMessage = message;
    registered_ = ::SHAppBarMessage(ABM_NEW, &data) != 0;
    // Both work areas must have been read for the comparison to count; if either query fails, the
    // registration stands.
    if (registered_ && known && ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &after, 0) &&
        !::EqualRect(&before, &after))
        unregister();
}

void NoticeAppbar::unregister() {
    if (!registered_) return;
    APPBARDATA data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_;
    ::SHAppBarMessage(ABM_REMOVE, &data);
    registered_ = false;
}

void NoticeAppbar::shell_restarted(HWND window, UINT message) {
    // Cleared first, since register_window returns early while it is set.
    registered_ = false;
    full_screen_ = false;
    register_window(window, message);
}

}  // namespace lumivale::win32
