// What stands in front of the user's work, and when that may have changed:
// the foreground window, the shell's word on full-screen work, the focus
// and menus moving, the end of the program in front. A change comes to a
// window of ours as a posted message.
#pragma once

#include <windows.h>

#include "platform/word_window.h"

namespace lumivale::win32 {

// The user's window in front, none where it is `own`, a menu, the shell's,
// hidden or minimized; and what the shell says of full-screen work, which
// `appbar_full_screen` (its last notice to an appbar) adds to.
FrontState front_state_of(HWND own, bool appbar_full_screen);

// Posts `message` to `window` each time a window comes forward, a menu
// closes or the focus moves, until stopped.
class ForegroundHooks {
public:
    ForegroundHooks() = default;
    ForegroundHooks(const ForegroundHooks&) = delete;
    ForegroundHooks& operator=(const ForegroundHooks&) = delete;
    ~ForegroundHooks() { stop(); }

    void start(HWND window, UINT message);
    void stop();

private:
    HWINEVENTHOOK hooks_[2] = {nullptr, nullptr};
};

// Posts `message` to `window` once when the program in front ends, heard
// when no notice of the shell comes (Wine sends none across processes).
class FrontProcessWait {
public:
    FrontProcessWait() = default;
    FrontProcessWait(const FrontProcessWait&) = delete;
    FrontProcessWait& operator=(const FrontProcessWait&) = delete;
    ~FrontProcessWait() { stop(); }

    // The program of the foreground window now, unless it is this one; any
    // earlier wait is stopped.
    void start(HWND window, UINT message);
    // Waits for a callback under way, so that none outlives the window.
    void stop();

private:
    HWND window_ = nullptr;
    UINT message_ = 0;
    HANDLE process_ = nullptr;
    HANDLE wait_ = nullptr;
};

}  // namespace lumivale::win32
