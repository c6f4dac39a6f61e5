#include "window/work_area.h"

#include <algorithm>
#include <limits>

namespace lumivale {

namespace {

using i64 = std::int64_t;

struct Box {
    i64 left, top, right, bottom;
    // Inverted edges count as empty, which is how cut() reports no overlap: 0..100 against
    // 200..300 gives 200..100.
    bool empty() const { return right <= left || bottom <= top; }
    i64 area() const { return empty() ? 0 : (right - left) * (bottom - top); }
};

Box box(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

Box cut(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

ScreenRect rect(const Box& b) {
    // Every value here lies between two edges of int32 rectangles.
    return {static_cast<std::int32_t>(b.left), static_cast<std::int32_t>(b.top), static_cast<std::int32_t>(b.right),
            static_cast<std::int32_t>(b.bottom)};
}

// Thicknesses and spans beyond any screen are cut to a bound that keeps the
// sums below in range.
i64 bounded(i64 v) {
    constexpr i64 limit = i64{1} << 40;
    return std::clamp(v, -limit, limit);
}

// The strips of a strut as rectangles of the X screen; the spans' ends are inclusive.
struct Strips {
    Box left, right, top, bottom;
};
Strips strips_of(const DockStrut& s, const Box& root) {
    return {{root.left, bounded(s.left_start_y), root.left + bounded(s.left), bounded(s.left_end_y) + 1},
            {root.right - bounded(s.right), bounded(s.right_start_y), root.right, bounded(s.right_end_y) + 1},
            {bounded(s.top_start_x), root.top, bounded(s.top_end_x) + 1, root.top + bounded(s.top)},
            {bounded(s.bottom_start_x), root.bottom - bounded(s.bottom), bounded(s.bottom_end_x) + 1, root.bottom}};
}

bool inside(const Box& a, const Box& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

}  // namespace

bool believable_work_area(const ScreenRect& area, const ScreenRect& root_rect, const ScreenRect& monitor_rect,
                          const std::vector<DockStrut>& struts) {
    const Box root = box(root_rect), monitor = box(monitor_rect);
    // One rectangle for all monitors lies inside the X screen; its part on
    // this monitor must leave room there.
    if (!inside(box(area), root)) return false;
    const Box work = cut(box(area), monitor);
    if (work.empty()) return false;
    // How far the struts reach into the monitor from each side.
    i64 left = 0, right = 0, top = 0, bottom = 0;
    for (const DockStrut& s : struts) {
        const Strips st = strips_of(s, root);
        if (const Box on = cut(st.left, monitor); !on.empty()) left = std::max(left, on.right - monitor.left);
        if (const Box on = cut(st.right, monitor); !on.empty()) right = std::max(right, monitor.right - on.left);
        if (const Box on = cut(st.top, monitor); !on.empty()) top = std::max(top, on.bottom - monitor.top);
        if (const Box on = cut(st.bottom, monitor); !on.empty()) bottom = std::max(bottom, monitor.bottom - on.top);
    }
    const i64 width = monitor.right - monitor.left, height = monitor.bottom - monitor.top;
    // Five times the unreserved part past the whole: more than a fifth.
    const auto too_thick = [](i64 strip, i64 reserved, i64 across) { return 5 * (strip - reserved) > across; };
    return !too_thick(work.left - monitor.left, left, width) &&
           !too_thick(monitor.right - work.right, right, width) && !too_thick(work.top - monitor.top, top, height) &&
           !too_thick(monitor.bottom - work.bottom, bottom, height);
}

DockStrut full_length_strut(i64 left, i64 right, i64 top, i64 bottom) {
    // The far end need not match the screen, since primary_work_area() cuts each strip to the
    // monitor.
    constexpr i64 all = std::numeric_limits<std::int32_t>::max();
    return {left, right, top, bottom, 0, all, 0, all, 0, all, 0, all};
}

ScreenRect primary_work_area(const X11Desktop& d) {
    const Box monitor = box(d.primary);
    if (monitor.empty()) return d.primary;

    if (d.monitor_work_areas) {
        const ScreenRect* best = nullptr;
        i64 best_area = 0;
        for (const ScreenRect& area : *d.monitor_work_areas) {
            const i64 covered = cut(box(area), monitor).area();
            if (covered > best_area) {
                best = &area;
                best_area = covered;
            }
        }
        if (best) return rect(cut(box(*best), monitor));
    }

    if (d.struts) {
        const Box root = box(d.root);
        Box work = monitor;
        for (const DockStrut& s : *d.struts) {
            const auto [left, right, top, bottom] = strips_of(s, root);
            if (const Box on = cut(left, monitor); !on.empty()) work.left = std::max(work.left, on.right);
            if (const Box on = cut(right, monitor); !on.empty()) work.right = std::min(work.right, on.left);
            if (const Box on = cut(top, monitor); !on.empty()) work.top = std::max(work.top, on.bottom);
            if (const Box on = cut(bottom, monitor); !on.empty()) work.bottom = std::min(work.bottom, on.top);
        }
        // Panels that leave no room at all are taken for a mistake.
        return work.empty() ? d.primary : rect(work);
    }

    if (d.work_area && believable_work_area(*d.work_area, d.root, d.primary, {})) {
        const Box work = cut(box(*d.work_area), monitor);
        if (!work.empty()) return rect(work);
    }
    return d.primary;
}

}  // namespace lumivale
