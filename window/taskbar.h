// Where the taskbar lies and along which screen edge it is docked.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "platform/taskbar_query.h"

namespace lumivale {

// The edge the taskbar is docked to, in the shell's own codes (its ABE_LEFT,
// ABE_TOP, ABE_RIGHT and ABE_BOTTOM, macros of shell32's headers, so not
// names the logic can take). The Windows adapter checks that they agree.
inline constexpr std::uint32_t EDGE_LEFT = 0;
inline constexpr std::uint32_t EDGE_TOP = 1;
inline constexpr std::uint32_t EDGE_RIGHT = 2;
inline constexpr std::uint32_t EDGE_BOTTOM = 3;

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
    // The bar hides until the pointer reaches its edge: the rectangle is
    // where it shows when it slides in, and nothing to stand on.
    bool hides = false;

    bool operator==(const TaskbarInfo&) const = default;
};

// The thickness, at 96 DPI, that a hiding shell bar is taken to show with:
// Windows 11's bar (48), thicker than Windows 10's (40, or 30 with small
// buttons), so that the word window clears either. A hidden bar leaves the
// work area whole, so the monitor and the work area cannot tell its size.
inline constexpr int SHOWN_TASKBAR_THICKNESS = 48;

// Where a bar that hides shows when it slides in: a strip along its edge of
// `answer`'s monitor as thick as the rectangle the shell gave, or as
// SHOWN_TASKBAR_THICKNESS at the monitor's DPI where that is thicker, and
// reaching in as far as the room other appbars take there (the work area).
// Marked as hiding. An edge outside 0 to 3 is taken as the bottom.
TaskbarInfo shown_taskbar(const AppBarAnswer& answer);

// The shell's query when there is one, its answer passed on unchecked
// (save for a bar that hides on a monitor that can be asked: shown_taskbar);
// otherwise the desktop's panels when it can be asked; otherwise the fixed
// geometry of a 48-pixel taskbar along the bottom of a 1920-wide screen. Asked
// afresh at every call.
// `tray_icon`, where the icon is known to stand, picks the panel that holds it.
TaskbarInfo get_taskbar_info(TaskbarQuery* query, DesktopQuery* desktop = nullptr,
                             const std::optional<ScreenRect>& tray_icon = std::nullopt);

// The taskbar with what the word window needs to know to stand on it.
struct Taskbar {
    TaskbarInfo info;
    // A window can stand on it. A panel that the shell draws over every
    // window (no window of the desktop holds its strip) cannot be stood on.
    bool standable = true;
    // The tray icon on it, which the word window must leave clear.
    std::optional<ScreenRect> tray;

    bool operator==(const Taskbar&) const = default;
};

// As get_taskbar_info, with what the desktop shows of the panel.
Taskbar find_taskbar(TaskbarQuery* query, DesktopQuery* desktop,
                     const std::optional<ScreenRect>& tray_icon = std::nullopt);

// The taskbar as the strip of `screen` that lies outside `work_area` along
// one side: a strip along the bottom or the top before one along a side, then
// the thickest, the bottom one on a tie. With no strip (or a work area with
// no room in it) a zero-thickness strip along the bottom edge, so that every
// mode places at the bottom centre.
TaskbarInfo taskbar_from_work_area(const ScreenRect& screen, const ScreenRect& work_area);

// The taskbar of a desktop whose panels the query described: the strip that
// holds `tray_icon` where it is known, else the one taskbar_from_work_area
// takes; where the panels reserve no strip at all, a dock window that runs
// along a quarter of its edge at least (the one that holds the icon, else
// the longest). Whether it can be stood on follows from the desktop's
// windows, where they are known.
Taskbar taskbar_from_desktop(const ScreenAreas& areas, const std::optional<ScreenRect>& tray_icon);

}  // namespace lumivale
