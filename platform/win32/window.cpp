/*
 * Ties windows to C++ objects: create_window passes the handler as the creation parameter, and the
 * procedure stores it in the window's user data at WM_NCCREATE and looks it up there for later
 * messages. detach_window clears that slot. Only a bare pointer is kept, so the handler must
 * outlive the window or be detached first.
 */
#include "platform/win32/window.h"

#include "common/guarded.h"
#include "platform/win32/termination.h"

namespace lumivale::win32 {

namespace {

LRESULT CALLBACK window_procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    // Null for messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, and again after
    // detach_window.
    auto* handler = reinterpret_cast<WindowHandler*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!handler) return ::DefWindowProcW(hwnd, msg, wp, lp);
    // Nothing may unwind through the system's frames.
    return guarded(
        [&]() -> LRESULT {
            switch (msg) {
                case WM_QUERYENDSESSION:
                    return TRUE;
                // A zero wp means the session goes on after all, so nothing is cleaned up.
                case WM_ENDSESSION:
                    // The session may end the process without another message.
                    if (wp) {
                        handler->end_session();
                        request_termination();
                    }
                    return 0;
                default:
                    return handler->handle_message(hwnd, msg, wp, lp);
            }
        },
        LRESULT{0});
}

}  // namespace

bool register_window_class(const wchar_t* name, HCURSOR cursor) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    // A repeated name counts as success, but the class keeps its first cursor.
    return ::RegisterClassExW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND create_window(WindowHandler& handler, DWORD ex_style, const wchar_t* class_name, const wchar_t* title,
                   DWORD style, int x, int y, int width, int height, HWND owner) {
    // Messages reach the handler before this returns, so it must be ready for them already.
    return ::CreateWindowExW(ex_style, class_name, title, style, x, y, width, height, owner, nullptr,
                             ::GetModuleHandleW(nullptr), &handler);
}

void detach_window(HWND hwnd) { ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0); }

}  // namespace lumivale::win32
