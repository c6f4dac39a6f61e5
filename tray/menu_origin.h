// Where the menu opens when a notification area's host asks for it at a
// point of its choosing. Some hosts pass a point of their own (a corner of
// the screen, a spot beside the panel) rather than where the icon is: the
// menu goes to the pointer then, as for a click on the icon.
#pragma once

#include "platform/geometry.h"

namespace lumivale {

struct MenuPoint {
    int x = 0;
    int y = 0;
    bool operator==(const MenuPoint&) const = default;
};

// How far from the pointer, along either axis, a host's point may lie.
inline constexpr int MENU_NEAR_POINTER = 48;

// The host's point when it lies on a panel (on `monitor`, outside
// `work_area`, the room the panels leave) no further than MENU_NEAR_POINTER
// from `pointer`; `pointer` otherwise.
MenuPoint menu_origin(MenuPoint asked, MenuPoint pointer, const ScreenRect& monitor, const ScreenRect& work_area);

}  // namespace lumivale
