// An appbar of no size, held only for the shell's notice that a
// full-screen program opens or closes.
#pragma once

#include <windows.h>

namespace lumivale::win32 {

class NoticeAppbar {
public:
    NoticeAppbar() = default;
    NoticeAppbar(const NoticeAppbar&) = delete;
    NoticeAppbar& operator=(const NoticeAppbar&) = delete;
    ~NoticeAppbar() { unregister(); }

    // `window` gets the shell's notices as `message`, unless it does already.
    // Registering reserves no room (only a position set afterwards would):
    // should a shell take some all the same, the registration is withdrawn
    // at once.
    void register_window(HWND window, UINT message);
    void unregister();
    // A new shell (its taskbar made anew) knows no appbar of ours: its
    // notices are asked for again.
    void shell_restarted(HWND window, UINT message);

    // The shell's last notice: whether a full-screen program runs.
    bool full_screen() const { return full_screen_; }
    void set_full_screen(bool on) { full_screen_ = on; }

private:
    HWND window_ = nullptr;
    bool registered_ = false;
    bool full_screen_ = false;
};

}  // namespace lumivale::win32
