// Where the desktop's panels leave room on the primary screen.
#pragma once

#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace lumivale {

// A top-level window of the desktop that may hold a panel: mapped, neither a
// menu nor a tooltip; `dock` when it says it is one.
struct DeskWindow {
    ScreenRect rect;
    bool dock = false;

    bool operator==(const DeskWindow&) const = default;
};

// The primary screen and the part of it the window manager leaves free of
// panels.
struct ScreenAreas {
    ScreenRect screen;
    ScreenRect work_area;
    // The desktop's top-level windows, where they can be asked (X11); nullopt
    // elsewhere, where every panel counts as one a window can stand on.
    std::optional<std::vector<DeskWindow>> windows = std::nullopt;
};

// Where the desktop's panels leave room, asked afresh at every call.
class DesktopQuery {
public:
    virtual ~DesktopQuery() = default;
    // nullopt when no screen can be asked.
    virtual std::optional<ScreenAreas> primary_screen() = 0;
};

}  // namespace lumivale
