// Live counts of the handles and objects the Win32 adapters hold, kept only
// in the soak build (LUMIVALE_SOAK_COUNTS): Wine answers 0 for the system's
// own object and handle counts. The owning type (owned.h) keeps them. The
// kernel, registry and WinHTTP handles it owns are not counted (uncounted).
#pragma once

#ifdef LUMIVALE_SOAK_COUNTS
#include <atomic>
#endif

namespace lumivale::win32::soak {

enum Kind {
    icons,
    menus,
    bitmaps,
    fonts,
    brushes,
    dcs,
    gdiplus_fonts,
    gdiplus_formats,
    windows,
    kinds,
    uncounted = kinds
};

#ifdef LUMIVALE_SOAK_COUNTS
inline constexpr const char* kind_names[kinds] = {"icons", "menus",     "bitmaps",     "fonts",  "brushes",
                                                  "DCs",   "GDI+fonts", "GDI+formats", "windows"};
inline std::atomic<long> live[kinds];
inline void count(Kind kind, long change) {
    if (kind < kinds) live[kind] += change;
}
#else
inline void count(Kind, long) {}
#endif

}  // namespace lumivale::win32::soak
