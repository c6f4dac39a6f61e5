// The shell's taskbar query (Windows): where the taskbar stands.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"

namespace lumivale {

// What the shell's taskbar query left in its structure.
struct AppBarAnswer {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t edge = 0;
    // The shell's state of the bar: it hides until the pointer reaches its edge.
    bool auto_hide = false;
    // The monitor the bar stands on and the room the appbars leave there
    // (the taskbar's own, when it hides, not taken off); none when the
    // monitor cannot be asked.
    std::optional<ScreenRect> monitor = std::nullopt, work_area = std::nullopt;
    std::uint32_t dpi = 96;  // that monitor's
};

class TaskbarQuery {
public:
    virtual ~TaskbarQuery() = default;
    virtual AppBarAnswer query() = 0;
};

}  // namespace lumivale
