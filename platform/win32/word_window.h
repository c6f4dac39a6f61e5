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

}  // namespace lumivale::win32
