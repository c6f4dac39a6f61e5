// The notification icon: its own thread with a hidden window, a message loop
// and the popup menu.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/tray_icon.h"
#include "platform/win32/owned.h"

namespace lumivale::win32 {

// What the shell sends the tray window about its icon, and the icon's id.
constexpr UINT TRAY_NOTIFY_MESSAGE = WM_APP + 1;
constexpr UINT TRAY_ICON_ID = 1;

// The side of the icon the shell shows in the notification area: the small
// icon size (SM_CXSMICON) at the DPI of the primary monitor, whose taskbar
// holds it. Where the system cannot tell per monitor (before Windows 10
// 1607), the system DPI's.
int small_icon_side();

class Win32TrayFactory final : public TrayFactory {
public:
    std::unique_ptr<TrayIcon> create(const std::string& name, const IconPictures& pictures, const std::string& title,
                                     const Menu& menu) override;
    // The small-icon size of the notification area's DPI (small_icon_side).
    std::vector<int> picture_sides() override { return {small_icon_side()}; }
};

// The tooltip as the shell holds it: the title, which the controller cuts
// to the shell's 127 UTF-16 units.
std::wstring tooltip_text(const std::string& title);

// Takes the icon out of the notification area for a process about to end
// without its tray thread, so that no icon of a dead process stays behind.
// Safe from any thread; does nothing when no icon is there.
void remove_tray_icon_at_exit();

// A popup menu built from the menu value. Item ids start at 1; actions[id - 1]
// is the item's action (empty for items without one).
struct BuiltMenu {
    OwnedMenu menu;
    std::vector<std::function<void()>> actions;
};
void build_popup_menu(const Menu& menu, BuiltMenu& out);

// Makes 32-bit icons from RGBA pictures, keeping its bitmaps from one icon
// to the next instead of making them anew for each.
class IconMaker {
public:
    // The caller's to destroy; nullptr on failure.
    HICON make(const Picture& picture);

private:
    // A colour section and a mask of this size in place of the last ones;
    // false when the section cannot be made.
    bool make_bitmaps(int width, int height);

    OwnedBitmap colour_, mask_;
    void* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace lumivale::win32
