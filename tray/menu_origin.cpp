/*
 * Takes the host's point only if two tests agree, that it lies on a panel's strip and that it is
 * close to the pointer.
 */
#include "tray/menu_origin.h"

#include <cstdlib>

namespace lumivale {

namespace {

bool inside(const ScreenRect& r, MenuPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

MenuPoint menu_origin(MenuPoint asked, MenuPoint pointer, const ScreenRect& monitor, const ScreenRect& work_area) {
    const bool on_panel = inside(monitor, asked) && !inside(work_area, asked);
    // Widened before subtracting, so coordinates far apart cannot overflow an int.
    const bool near = std::llabs(static_cast<long long>(asked.x) - pointer.x) <= MENU_NEAR_POINTER &&
                      std::llabs(static_cast<long long>(asked.y) - pointer.y) <= MENU_NEAR_POINTER;
    return on_panel && near ? asked : pointer;
}

}  // namespace lumivale
