// What the adapters' own tests read of them, and nothing else does.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/picture.h"
#include "platform/win32/shell.h"
#include "platform/win32/text_renderer.h"
#include "platform/win32/tray.h"
#include "platform/win32/ui_loop.h"
#include "platform/win32/word_window.h"
#include "platform/word_window.h"

namespace lumivale::win32 {

struct TestAccess {
    static HWND root(const Win32UiLoop& loop) { return loop.root_.get(); }
    static HWND handle(WordWindow& window) { return static_cast<ShownWordWindow&>(window).handle(); }
    static int raises(WordWindow& window) { return static_cast<ShownWordWindow&>(window).raises(); }
    static WordWindowLook look(WordWindow& window) { return static_cast<ShownWordWindow&>(window).look(); }
    static long lookups(const GdiplusTextRenderer& renderer) { return renderer.lookups_; }
    static std::uint32_t appbar_size() { return ShellTaskbarQuery::appbar_size(); }
};

inline HWND word_window_handle(WordWindow& window) { return TestAccess::handle(window); }
inline int word_window_raises(WordWindow& window) { return TestAccess::raises(window); }
inline WordWindowLook word_window_look(WordWindow& window) { return TestAccess::look(window); }

// A 32-bit icon made from the RGBA picture, the caller's to destroy; nullptr
// on failure.
inline HICON make_hicon(const Picture& picture) { return IconMaker().make(picture); }

}  // namespace lumivale::win32
