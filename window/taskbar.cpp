#include "window/taskbar.h"

#include <array>

namespace lumivale {

namespace {

TaskbarInfo from_rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                      std::uint32_t edge) {
    TaskbarInfo info;
    info.left = left;
    info.top = top;
    info.right = right;
    info.bottom = bottom;
    info.edge = edge;
    // 64-bit so that no answer of the shell can overflow the difference.
    info.width = static_cast<std::int64_t>(right) - left;
    info.height = static_cast<std::int64_t>(bottom) - top;
    return info;
}

}  // namespace

TaskbarInfo taskbar_from_work_area(const ScreenRect& s, const ScreenRect& w) {
    const TaskbarInfo none = from_rect(s.left, s.bottom, s.right, s.bottom, EDGE_BOTTOM);
    if (w.right <= w.left || w.bottom <= w.top) return none;
    using i64 = std::int64_t;
    struct Strip {
        i64 thickness;
        TaskbarInfo info;
    };
    // Bottom first: the first of equally thick strips wins.
    const std::array<Strip, 4> strips{{
        {static_cast<i64>(s.bottom) - w.bottom, from_rect(s.left, w.bottom, s.right, s.bottom, EDGE_BOTTOM)},
        {static_cast<i64>(w.top) - s.top, from_rect(s.left, s.top, s.right, w.top, EDGE_TOP)},
        {static_cast<i64>(w.left) - s.left, from_rect(s.left, s.top, w.left, s.bottom, EDGE_LEFT)},
        {static_cast<i64>(s.right) - w.right, from_rect(w.right, s.top, s.right, s.bottom, EDGE_RIGHT)},
    }};
    const Strip* best = nullptr;
    for (const Strip& strip : strips)
        if (strip.thickness > 0 && (!best || strip.thickness > best->thickness)) best = &strip;
    return best ? best->info : none;
}

TaskbarInfo get_taskbar_info(TaskbarQuery* query, DesktopQuery* desktop) {
    if (query) {
        const AppBarAnswer a = query->query();
        return from_rect(a.left, a.top, a.right, a.bottom, a.edge);
    }
    if (desktop) {
        if (const std::optional<ScreenAreas> areas = desktop->primary_screen())
            return taskbar_from_work_area(areas->screen, areas->work_area);
    }
    return from_rect(0, 872, 1920, 920, EDGE_BOTTOM);
}

}  // namespace lumivale
