#include "window/taskbar.h"

#include <algorithm>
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

TaskbarInfo shown_taskbar(const AppBarAnswer& a) {
    using i64 = std::int64_t;
    const ScreenRect m = a.monitor.value_or(ScreenRect{a.left, a.top, a.right, a.bottom});
    // Room outside the monitor, or none at all, is no room: the monitor's edge holds.
    ScreenRect w = a.work_area.value_or(m);
    if (w.left < m.left || w.top < m.top || w.right > m.right || w.bottom > m.bottom || w.right <= w.left ||
        w.bottom <= w.top)
        w = m;
    const i64 dpi = a.dpi ? a.dpi : 96;
    const i64 scaled = (i64{SHOWN_TASKBAR_THICKNESS} * dpi + 48) / 96;
    const bool vertical = a.edge == EDGE_LEFT || a.edge == EDGE_RIGHT;
    const i64 span = vertical ? i64{m.right} - m.left : i64{m.bottom} - m.top;
    const i64 given = vertical ? i64{a.right} - a.left : i64{a.bottom} - a.top;
    const auto thick =
        static_cast<std::int32_t>(std::clamp<i64>(std::max(given, scaled), 0, std::max<i64>(span, 0)));
    TaskbarInfo info;
    switch (a.edge) {
        case EDGE_TOP:
            info = from_rect(m.left, m.top, m.right, std::max(m.top + thick, w.top), EDGE_TOP);
            break;
        case EDGE_LEFT:
            info = from_rect(m.left, m.top, std::max(m.left + thick, w.left), m.bottom, EDGE_LEFT);
            break;
        case EDGE_RIGHT:
            info = from_rect(std::min(m.right - thick, w.right), m.top, m.right, m.bottom, EDGE_RIGHT);
            break;
        default:
            info = from_rect(m.left, std::min(m.bottom - thick, w.bottom), m.right, m.bottom, EDGE_BOTTOM);
            break;
    }
    info.hides = true;
    return info;
}

TaskbarInfo get_taskbar_info(TaskbarQuery* query, DesktopQuery* desktop) {
    if (query) {
        const AppBarAnswer a = query->query();
        if (a.auto_hide && a.monitor) return shown_taskbar(a);
        return from_rect(a.left, a.top, a.right, a.bottom, a.edge);
    }
    if (desktop) {
        if (const std::optional<ScreenAreas> areas = desktop->primary_screen())
            return taskbar_from_work_area(areas->screen, areas->work_area);
    }
    return from_rect(0, 872, 1920, 920, EDGE_BOTTOM);
}

}  // namespace lumivale
