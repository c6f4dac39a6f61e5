// What the program's windows share: their class, the way a message reaches
// the object behind the window, a failure stopped at the procedure, and the
// end of the session.
#pragma once

#include <windows.h>

namespace lumivale::win32 {

// The object behind a window made with create_window.
class WindowHandler {
public:
    // Every message from WM_NCCREATE on, but the session's end; `hwnd` is the
    // window's, also while it is being made or destroyed. An exception that
    // leaves it abandons the message (0 is answered) and the loop goes on.
    virtual LRESULT handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) = 0;
    // The session ends for good: what must not be left behind goes now,
    // before the termination request that follows.
    virtual void end_session() {}

protected:
    ~WindowHandler() = default;
};

// Registers a class of the program's windows, whose procedure hands the
// messages to the window's handler. True when it is registered, also when
// it was already.
bool register_window_class(const wchar_t* name, HCURSOR cursor = nullptr);

// CreateWindowExW for a registered class, with `handler` behind the window;
// nullptr when it cannot be made.
HWND create_window(WindowHandler& handler, DWORD ex_style, const wchar_t* class_name, const wchar_t* title,
                   DWORD style, int x, int y, int width, int height, HWND owner);

// The window's messages go to the default procedure from now on: for a
// handler about to be gone while the window is destroyed.
void detach_window(HWND hwnd);

}  // namespace lumivale::win32
