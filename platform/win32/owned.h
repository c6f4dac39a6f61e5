// One owner for each handle the adapters make: it frees the handle with the
// call that fits, when it goes or is given another. The soak build's live
// counts are kept here: one more for each non-null handle taken, one less
// for each one freed.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/win32/soak_counts.h"

namespace lumivale::win32 {

// Traits: the handle's type, its soak kind and the call that frees it
// (true when it did).
template <class Traits>
class Owned {
public:
    using Handle = typename Traits::Handle;

    Owned() = default;
    explicit Owned(Handle handle) noexcept : handle_(handle) {
        if (handle_) soak::count(Traits::kind, 1);
    }
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    Handle get() const noexcept { return handle_; }
    Handle operator->() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Handle{}; }

    // Frees the handle held, if any, and takes `handle`.
    void reset(Handle handle = Handle{}) noexcept {
        if (Handle old = std::exchange(handle_, Handle{})) {
            if (Traits::free(old)) soak::count(Traits::kind, -1);
        }
        if (handle) {
            handle_ = handle;
            soak::count(Traits::kind, 1);
        }
    }

    // For a handle the system frees with another one (a submenu with its
    // menu): still live, no longer this owner's.
    Handle release() noexcept { return std::exchange(handle_, Handle{}); }

private:
    Handle handle_{};
};

namespace owned {

struct Icon {
    using Handle = HICON;
    static constexpr soak::Kind kind = soak::icons;
    static bool free(HICON icon) { return ::DestroyIcon(icon); }
};

// A menu goes with its submenus.
struct Menu {
    using Handle = HMENU;
    static constexpr soak::Kind kind = soak::menus;
    static bool free(HMENU menu) {
        soak::count(kind, -submenus(menu));
        return ::DestroyMenu(menu);
    }
    static long submenus(HMENU menu) {
#ifdef LUMIVALE_SOAK_COUNTS
        long n = 0;
        for (int i = 0, count = ::GetMenuItemCount(menu); i < count; ++i)
            if (HMENU sub = ::GetSubMenu(menu, i)) n += 1 + submenus(sub);
        return n;
#else
        (void)menu;
        return 0;
#endif
    }
};

template <class H, soak::Kind K>
struct GdiObject {
    using Handle = H;
    static constexpr soak::Kind kind = K;
    static bool free(H object) { return ::DeleteObject(object); }
};
using Bitmap = GdiObject<HBITMAP, soak::bitmaps>;
using Font = GdiObject<HFONT, soak::fonts>;
using Brush = GdiObject<HBRUSH, soak::brushes>;

// A memory DC of the program's own.
struct MemoryDc {
    using Handle = HDC;
    static constexpr soak::Kind kind = soak::dcs;
    static bool free(HDC dc) { return ::DeleteDC(dc); }
};

// The screen's DC, borrowed with GetDC(nullptr).
struct ScreenDc {
    using Handle = HDC;
    static constexpr soak::Kind kind = soak::dcs;
    static bool free(HDC dc) { return ::ReleaseDC(nullptr, dc); }
};

struct Window {
    using Handle = HWND;
    static constexpr soak::Kind kind = soak::windows;
    static bool free(HWND window) { return ::DestroyWindow(window); }
};

// A GDI+ object made with new (or a Clone()).
template <class T, soak::Kind K>
struct Gdiplus {
    using Handle = T*;
    static constexpr soak::Kind kind = K;
    static bool free(T* object) {
        delete object;
        return true;
    }
};

}  // namespace owned

using OwnedIcon = Owned<owned::Icon>;
using OwnedMenu = Owned<owned::Menu>;
using OwnedBitmap = Owned<owned::Bitmap>;
using OwnedFont = Owned<owned::Font>;
using OwnedBrush = Owned<owned::Brush>;
using OwnedMemoryDc = Owned<owned::MemoryDc>;
using ScreenDc = Owned<owned::ScreenDc>;
using OwnedWindow = Owned<owned::Window>;

}  // namespace lumivale::win32
