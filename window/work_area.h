// The room the panels leave on the primary monitor of a desktop with several
// monitors, from what an X11 window manager and its docks publish. Plain
// values in, a rectangle out: the adapter only reads the properties.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace lumivale {

// A dock's reserved strips along the edges of the whole X screen, as
// _NET_WM_STRUT_PARTIAL gives them: thicknesses, then for each edge the first
// and last row or column it covers (inclusive).
struct DockStrut {
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    std::int64_t left_start_y = 0, left_end_y = 0, right_start_y = 0, right_end_y = 0;
    std::int64_t top_start_x = 0, top_end_x = 0, bottom_start_x = 0, bottom_end_x = 0;
};

// _NET_WM_STRUT's four thicknesses: each strip runs along its whole edge.
DockStrut full_length_strut(std::int64_t left, std::int64_t right, std::int64_t top, std::int64_t bottom);

// What the desktop publishes, all in device pixels.
struct X11Desktop {
    ScreenRect root;  // the whole X screen, at the origin
    ScreenRect primary;
    // The current desktop's per-monitor work areas (_GTK_WORKAREAS_D<n>), in
    // no particular order; nullopt when the window manager publishes none.
    std::optional<std::vector<ScreenRect>> monitor_work_areas;
    // The struts of the windows in _NET_CLIENT_LIST; nullopt without that list.
    std::optional<std::vector<DockStrut>> struts;
    // The current desktop's _NET_WORKAREA, one rectangle for all monitors.
    std::optional<ScreenRect> work_area;
};

// Whether a published work area can be right for `monitor` on the X screen
// `root`: it lies inside the screen, leaves room on the monitor, and of each
// strip it leaves along the monitor's sides, what no strut reserves is no thicker than a panel (a
// fifth of the monitor across it). Panels drawn by the shell itself reserve
// room with no window of theirs, so a thin strip is taken on trust. A
// window manager that rescales its area from an old scale fails this.
bool believable_work_area(const ScreenRect& work_area, const ScreenRect& root, const ScreenRect& monitor,
                          const std::vector<DockStrut>& struts);

// The part of the primary monitor that no panel reserves: the published
// per-monitor area that covers most of it, else the monitor less the strips
// the struts reserve on it, else _NET_WORKAREA cut to it, else the whole
// monitor. A panel on another monitor takes nothing from it. A work area
// that cannot be right counts as none.
ScreenRect primary_work_area(const X11Desktop& desktop);

}  // namespace lumivale
