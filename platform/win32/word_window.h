// The word window: a borderless, topmost tool window that paints one label.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/word_window.h"

namespace lumivale::win32 {

struct TestAccess;

// What the window paints with now: the background brush, the text colour
// and the DPI its font and spacing are scaled to.
struct WordWindowLook {
    HBRUSH background = nullptr;
    COLORREF text = 0;
    UINT dpi = 0;
};

// The word window as make_word_window makes it; what it shows is read by
// its own tests only.
class ShownWordWindow : public WordWindow {
private:
    friend struct TestAccess;
    virtual HWND handle() const = 0;
    // How often it put itself back over a window that covered it.
    virtual int raises() const = 0;
    virtual WordWindowLook look() const = 0;
};

// The message the shell's appbar notices come to the word window with.
inline constexpr UINT WORD_APPBAR_MESSAGE = WM_APP + 3;

// Owned by `owner` (the root); nullptr when the window cannot be made.
std::unique_ptr<WordWindow> make_word_window(HWND owner);

// `handler` runs on the UI thread, once after a burst of notices, whenever the
// window should be placed anew: the display, the work area, the shell's
// taskbar or the window's DPI changed.
void on_display_change(WordWindow& window, std::function<void()> handler);

}  // namespace lumivale::win32
