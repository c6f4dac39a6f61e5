#include "window/taskbar.h"

#include <algorithm>
#include <array>
#include <vector>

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

namespace {

using i64 = std::int64_t;

struct Strip {
    i64 thickness;
    TaskbarInfo info;
};

// The strips of `s` outside `w`, bottom, top, left, right; none where the
// work area has no room.
std::vector<Strip> strips_outside(const ScreenRect& s, const ScreenRect& w) {
    if (w.right <= w.left || w.bottom <= w.top) return {};
    const std::array<Strip, 4> all{{
        {static_cast<i64>(s.bottom) - w.bottom, from_rect(s.left, w.bottom, s.right, s.bottom, EDGE_BOTTOM)},
        {static_cast<i64>(w.top) - s.top, from_rect(s.left, s.top, s.right, w.top, EDGE_TOP)},
        {static_cast<i64>(w.left) - s.left, from_rect(s.left, s.top, w.left, s.bottom, EDGE_LEFT)},
        {static_cast<i64>(s.right) - w.right, from_rect(w.right, s.top, s.right, s.bottom, EDGE_RIGHT)},
    }};
    std::vector<Strip> out;
    for (const Strip& strip : all)
        if (strip.thickness > 0) out.push_back(strip);
    return out;
}

bool horizontal(const TaskbarInfo& t) { return t.edge == EDGE_TOP || t.edge == EDGE_BOTTOM; }

// A panel along the top or bottom reads as the bar a tray or a clock is in;
// a side strip is most often a launcher dock. Among strips of one kind the
// thickest wins, the first on a tie.
const Strip* likeliest(const std::vector<Strip>& strips) {
    const Strip* best = nullptr;
    for (const Strip& strip : strips) {
        if (!best) {
            best = &strip;
            continue;
        }
        const bool h = horizontal(strip.info), best_h = horizontal(best->info);
        if ((h && !best_h) || (h == best_h && strip.thickness > best->thickness)) best = &strip;
    }
    return best;
}

struct Box {
    i64 left, top, right, bottom;
    i64 width() const { return std::max<i64>(0, right - left); }
    i64 height() const { return std::max<i64>(0, bottom - top); }
    i64 area() const { return width() * height(); }
};
Box box(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }
Box box(const TaskbarInfo& t) { return {t.left, t.top, t.right, t.bottom}; }
Box cut(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}
bool holds(const Box& b, i64 x, i64 y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }

// Some window of the desktop holds the strip: one that lies mostly inside
// it and runs along a good part of it. A shell that draws its panel itself
// leaves the strip empty, or has only a window over the whole screen there.
bool held(const TaskbarInfo& strip, const std::vector<DeskWindow>& windows) {
    const Box s = box(strip);
    const i64 length = horizontal(strip) ? s.width() : s.height();
    for (const DeskWindow& w : windows) {
        const Box own = box(w.rect);
        const Box in = cut(own, s);
        if (in.area() == 0 || 2 * in.area() < own.area()) continue;
        if (4 * (horizontal(strip) ? in.width() : in.height()) >= length) return true;
    }
    return false;
}

// A dock that reserves no strip, as the taskbar: its own rectangle, docked
// to the nearer of the two edges along its long side.
TaskbarInfo dock_panel(const ScreenRect& screen, const ScreenRect& r) {
    const Box b = box(r);
    if (b.width() >= b.height()) {
        const bool lower = b.top + b.bottom > i64{screen.top} + screen.bottom;
        return from_rect(r.left, r.top, r.right, r.bottom, lower ? EDGE_BOTTOM : EDGE_TOP);
    }
    const bool righter = b.left + b.right > i64{screen.left} + screen.right;
    return from_rect(r.left, r.top, r.right, r.bottom, righter ? EDGE_RIGHT : EDGE_LEFT);
}

}  // namespace

TaskbarInfo taskbar_from_work_area(const ScreenRect& s, const ScreenRect& w) {
    const std::vector<Strip> strips = strips_outside(s, w);
    const Strip* best = likeliest(strips);
    return best ? best->info : from_rect(s.left, s.bottom, s.right, s.bottom, EDGE_BOTTOM);
}

Taskbar taskbar_from_desktop(const ScreenAreas& areas, const std::optional<ScreenRect>& tray_icon) {
    const ScreenRect& s = areas.screen;
    const std::vector<Strip> strips = strips_outside(s, areas.work_area);
    // A dock that runs along a quarter of its edge at least: a panel, not a
    // lone tray or a launcher button.
    std::vector<ScreenRect> docks;
    const Box screen = box(s);
    if (areas.windows)
        for (const DeskWindow& w : *areas.windows) {
            const Box on = cut(box(w.rect), screen);
            const bool long_enough = on.width() >= on.height() ? 4 * on.width() >= screen.width()
                                                               : 4 * on.height() >= screen.height();
            if (w.dock && on.area() > 0 && long_enough) docks.push_back(w.rect);
        }

    Taskbar out;
    bool chosen = false, from_dock = false;
    if (tray_icon) {
        const Box icon = box(*tray_icon);
        const i64 x = icon.left + icon.width() / 2, y = icon.top + icon.height() / 2;
        for (const Strip& strip : strips)
            if (!chosen && holds(box(strip.info), x, y)) {
                out.info = strip.info;
                chosen = true;
            }
        for (const ScreenRect& d : docks)
            if (!chosen && holds(box(d), x, y)) {
                out.info = dock_panel(s, d);
                chosen = from_dock = true;
            }
    }
    if (!chosen && !strips.empty()) {
        out.info = likeliest(strips)->info;
        chosen = true;
    }
    if (!chosen && !docks.empty()) {
        // No panel reserves a strip: the longest dock is the taskbar.
        const ScreenRect* longest = &docks.front();
        const auto length = [](const ScreenRect& r) { return std::max(box(r).width(), box(r).height()); };
        for (const ScreenRect& d : docks)
            if (length(d) > length(*longest)) longest = &d;
        out.info = dock_panel(s, *longest);
        chosen = from_dock = true;
    }
    if (!chosen) {
        out.info = taskbar_from_work_area(s, areas.work_area);
        return out;
    }
    if (!from_dock && areas.windows) out.standable = held(out.info, *areas.windows);
    if (tray_icon && cut(box(*tray_icon), box(out.info)).area() > 0) out.tray = tray_icon;
    return out;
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

Taskbar find_taskbar(TaskbarQuery* query, DesktopQuery* desktop, const std::optional<ScreenRect>& tray_icon) {
    Taskbar out;
    if (query) {
        const AppBarAnswer a = query->query();
        out.info = a.auto_hide && a.monitor ? shown_taskbar(a) : from_rect(a.left, a.top, a.right, a.bottom, a.edge);
        return out;
    }
    if (desktop) {
        if (const std::optional<ScreenAreas> areas = desktop->primary_screen())
            return taskbar_from_desktop(*areas, tray_icon);
    }
    out.info = from_rect(0, 872, 1920, 920, EDGE_BOTTOM);
    return out;
}

TaskbarInfo get_taskbar_info(TaskbarQuery* query, DesktopQuery* desktop,
                             const std::optional<ScreenRect>& tray_icon) {
    return find_taskbar(query, desktop, tray_icon).info;
}

}  // namespace lumivale
