// Windows told apart by their class: the shell's own and pop-up menus,
// which are neither the user's work nor anything to stand above.
#pragma once

#include <windows.h>

namespace lumivale::win32 {

// Windows that are the shell's own, not the user's work: the desktop (it
// covers the monitor) and the taskbars.
inline bool is_shell_window(HWND hwnd) {
    if (hwnd == ::GetShellWindow() || hwnd == ::GetDesktopWindow()) return true;
    wchar_t name[32];
    if (!::GetClassNameW(hwnd, name, 32)) return false;
    for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (::lstrcmpW(name, shell) == 0) return true;
    return false;
}

// A pop-up menu.
inline bool is_menu(HWND hwnd) {
    wchar_t name[8];
    return ::GetClassNameW(hwnd, name, 8) && ::lstrcmpW(name, L"#32768") == 0;
}

}  // namespace lumivale::win32
