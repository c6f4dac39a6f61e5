// The word window: a borderless, topmost tool window that paints one label.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/platform.h"

namespace lumivale::win32 {

// Owned by `owner` (the root); nullptr when the window cannot be made.
std::unique_ptr<WordWindow> make_word_window(HWND owner);

// The window's handle, for tests.
HWND word_window_handle(WordWindow& window);

// What the window paints with now, for tests: the background brush, the
// text colour and the DPI its font and spacing are scaled to.
struct WordWindowLook {
    HBRUSH background = nullptr;
    COLORREF text = 0;
    UINT dpi = 0;
};
WordWindowLook word_window_look(WordWindow& window);

}  // namespace lumivale::win32
