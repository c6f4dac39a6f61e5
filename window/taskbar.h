// Where the taskbar lies and along which screen edge it is docked.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace lumivale {

// shell32's headers define these as macros with the same values; a file that
// includes both keeps the macros.
#ifndef ABM_GETTASKBARPOS
inline constexpr std::uint32_t ABM_GETTASKBARPOS = 5;
#endif
#ifndef ABE_LEFT
inline constexpr std::uint32_t ABE_LEFT = 0;
inline constexpr std::uint32_t ABE_TOP = 1;
inline constexpr std::uint32_t ABE_RIGHT = 2;
inline constexpr std::uint32_t ABE_BOTTOM = 3;
#endif

// The taskbar's rectangle in screen pixels ("right" and "bottom" exclusive),
// its docking edge as the shell gave it, and the plain differences.
struct TaskbarInfo {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint32_t edge = 0;
    std::int64_t width = 0;   // right - left, never corrected
    std::int64_t height = 0;  // bottom - top, never corrected

    bool operator==(const TaskbarInfo&) const = default;
};

// With no query (systems other than Windows) the fixed geometry of a 48-pixel
// taskbar along the bottom of a 1920-wide screen; otherwise the shell is asked
// afresh and its answer passed on unchecked.
TaskbarInfo get_taskbar_info(TaskbarQuery* query);

}  // namespace lumivale
