// Live counts of the handles and objects the Win32 adapters make and free,
// kept only in the soak build (LUMIVALE_SOAK_COUNTS): Wine answers 0 for the
// system's own object and handle counts. Elsewhere the macros are the bare
// calls.
#pragma once

#ifdef LUMIVALE_SOAK_COUNTS
#include <atomic>

namespace lumivale::win32::soak {

enum Kind { icons, menus, bitmaps, fonts, brushes, dcs, gdiplus_fonts, gdiplus_formats, windows, kinds };
inline constexpr const char* kind_names[kinds] = {"icons",   "menus",      "bitmaps",      "fonts",  "brushes",
                                                  "DCs",     "GDI+fonts",  "GDI+formats",  "windows"};
inline std::atomic<long> live[kinds];

// Counts a handle that was made (non-null) or freed (the call succeeded).
template <class T>
T made(Kind kind, T handle) {
    if (handle) ++live[kind];
    return handle;
}
template <class T>
T freed(Kind kind, T ok) {
    if (ok) --live[kind];
    return ok;
}

}  // namespace lumivale::win32::soak

#define LUMIVALE_MADE(kind, call) ::lumivale::win32::soak::made(::lumivale::win32::soak::kind, (call))
#define LUMIVALE_FREED(kind, call) ::lumivale::win32::soak::freed(::lumivale::win32::soak::kind, (call))
#else
#define LUMIVALE_MADE(kind, call) (call)
#define LUMIVALE_FREED(kind, call) (call)
#endif
