// The word window: a borderless, topmost tool window that paints one label.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/platform.h"

namespace lumivale::win32 {

// Owned by `owner` (the root); nullptr when the window cannot be made.
std::unique_ptr<WordWindow> make_word_window(HWND owner);

// `handler` runs on the UI thread, once after a burst of notices, whenever the
// window should be placed anew: the display, the work area, the shell's
// taskbar or the window's DPI changed.
void on_display_change(WordWindow& window, std::function<void()> handler);

// The window's handle, for tests.
HWND word_window_handle(WordWindow& window);

// How often the window has put itself back over a window that covered it,
// for tests.
int word_window_raises(WordWindow& window);

// What the window paints with now, for tests: the background brush, the
// text colour and the DPI its font and spacing are scaled to.
struct WordWindowLook {
    HBRUSH background = nullptr;
    COLORREF text = 0;
    UINT dpi = 0;
};
WordWindowLook word_window_look(WordWindow& window);

}  // namespace lumivale::win32
