// One owner for each handle the adapters make: it frees the handle with the
// call that fits, when it goes or is given another. The soak build's live
// counts are kept here: one more for each non-null handle taken, one less
// for each one freed (for the GDI and USER kinds; soak_counts.h).
#pragma once

#include <windows.h>

#include <utility>

#include "platform/win32/soak_counts.h"

namespace lumivale::win32 {

// Traits (owned::Traits): the handle's type, its soak kind and the call that
// frees it (true when it did).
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

    // Frees the handle now; false when the call that frees it failed (the
    // close of a written file can report a write that did not reach it).
    bool close() noexcept {
        const Handle old = std::exchange(handle_, Handle{});
        if (!old) return true;
        if (!Traits::free(old)) return false;
        soak::count(Traits::kind, -1);
        return true;
    }

    // For a handle the system frees with another one (a submenu with its
    // menu), or one held until the process ends: still live, no longer this
    // owner's.
    Handle release() noexcept { return std::exchange(handle_, Handle{}); }

private:
    Handle handle_{};
};

namespace owned {

template <class H, soak::Kind K, bool (*Free)(H)>
struct Traits {
    using Handle = H;
    static constexpr soak::Kind kind = K;
    static bool free(H handle) { return Free(handle); }
};

inline long submenus(HMENU menu) {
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

inline bool destroy_icon(HICON icon) { return ::DestroyIcon(icon); }
// A menu goes with its submenus.
inline bool destroy_menu(HMENU menu) {
    soak::count(soak::menus, -submenus(menu));
    return ::DestroyMenu(menu);
}
template <class H>
bool delete_object(H object) {
    return ::DeleteObject(object);
}
// A memory DC of the program's own.
inline bool delete_dc(HDC dc) { return ::DeleteDC(dc); }
// The screen's DC, borrowed with GetDC(nullptr).
inline bool release_screen_dc(HDC dc) { return ::ReleaseDC(nullptr, dc); }
inline bool destroy_window(HWND window) { return ::DestroyWindow(window); }
inline bool close_handle(HANDLE handle) { return ::CloseHandle(handle); }
inline bool close_key(HKEY key) { return ::RegCloseKey(key) == ERROR_SUCCESS; }
// A GDI+ object made with new (or a Clone()).
template <class T>
bool delete_gdiplus(T* object) {
    delete object;
    return true;
}

template <class T, soak::Kind K>
using Gdiplus = Traits<T*, K, delete_gdiplus<T>>;

}  // namespace owned

using OwnedIcon = Owned<owned::Traits<HICON, soak::icons, owned::destroy_icon>>;
using OwnedMenu = Owned<owned::Traits<HMENU, soak::menus, owned::destroy_menu>>;
using OwnedBitmap = Owned<owned::Traits<HBITMAP, soak::bitmaps, owned::delete_object<HBITMAP>>>;
using OwnedFont = Owned<owned::Traits<HFONT, soak::fonts, owned::delete_object<HFONT>>>;
using OwnedBrush = Owned<owned::Traits<HBRUSH, soak::brushes, owned::delete_object<HBRUSH>>>;
using OwnedMemoryDc = Owned<owned::Traits<HDC, soak::dcs, owned::delete_dc>>;
using ScreenDc = Owned<owned::Traits<HDC, soak::dcs, owned::release_screen_dc>>;
using OwnedWindow = Owned<owned::Traits<HWND, soak::windows, owned::destroy_window>>;
// A kernel object (file, mutex, event, ...).
using OwnedHandle = Owned<owned::Traits<HANDLE, soak::uncounted, owned::close_handle>>;
using OwnedKey = Owned<owned::Traits<HKEY, soak::uncounted, owned::close_key>>;

// CreateFileW says "none" with INVALID_HANDLE_VALUE rather than null.
inline OwnedHandle owned_file(HANDLE file) { return OwnedHandle(file == INVALID_HANDLE_VALUE ? nullptr : file); }

}  // namespace lumivale::win32
