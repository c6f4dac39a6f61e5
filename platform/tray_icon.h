// The tray seam: the notification-area icon, its menu, and the factory that
// creates it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/picture.h"

namespace lumivale {

struct Menu;

struct MenuItem {
    std::string label;
    std::function<void()> action;   // empty: none
    std::shared_ptr<Menu> submenu;  // empty: none
    bool enabled = true;
    bool is_default = false;
    bool separator = false;
    // What is_default stands for, for a menu that has no default mark: one
    // choice of several (radio), or a setting that is on or off (check).
    enum class Choice { none, radio, check } choice = Choice::none;

    static MenuItem make_separator() {
        MenuItem item;
        item.separator = true;
        return item;
    }
};

struct Menu {
    std::vector<MenuItem> items;
};

// What activating the tray icon itself does (a left click, Enter or Space on
// the selected icon), as the program decides; the context button opens the
// menu, as every tray facility has it.
enum class IconActivation { nothing, open_menu };

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // The program's titles fit every tray's tooltip (Windows' holds 127
    // UTF-16 units): a tray shows them whole.
    virtual void set_title(const std::string& title) = 0;
    virtual void set_picture(const IconPictures& pictures) = 0;
    virtual void set_menu(const Menu& menu) = 0;
    // Takes up the menu just set, for the next time the user opens it.
    virtual void update_menu() = 0;
    // Opens the menu at `where`, as it opens from the icon. UI thread.
    virtual void open_menu_at(ScreenPoint where) = 0;
    // `decide` says what activating the icon does; the icon does it where
    // it was activated. It is asked on the thread the facility hears of it
    // on (the tray thread in one edition), so it reads no state. Until it is
    // given, activating does nothing.
    virtual void on_activate(std::function<IconActivation()> decide) = 0;
    // Shows the icon and starts the facility's loop on the tray thread,
    // where item actions are called from then on.
    virtual void run_detached() = 0;
    // Removes the icon and ends the tray thread.
    virtual void stop() = 0;
    // Whether the icon stands in a notification area now: false while the
    // desktop has none to hold it (or after stop()). Asked afresh each time;
    // a panel may come or go while the program runs.
    virtual bool in_notification_area() = 0;
    // Where the icon stands on the screen, where the notification area lets
    // it be known (an X tray embeds it as a window); nullopt otherwise.
    virtual std::optional<ScreenRect> icon_rect() { return std::nullopt; }
    // `handler` runs, on any thread, whenever the factory's picture_sides()
    // may answer otherwise (the notification area's DPI changed). One
    // handler; an icon whose sides never change keeps it and never calls it.
    virtual void on_picture_sides_change(std::function<void()> handler) { (void)handler; }
};

class TrayFactory {
public:
    virtual ~TrayFactory() = default;
    // nullptr when the facility cannot create the icon.
    virtual std::unique_ptr<TrayIcon> create(const std::string& name, const IconPictures& pictures,
                                             const std::string& title, const Menu& menu) = 0;
    // Sides, besides those trays commonly show, at which this facility's
    // icon shows its picture now (the small-icon size of the notification
    // area's DPI): the picture is drawn at them too. Asked on the UI thread
    // before each picture is drawn.
    virtual std::vector<int> picture_sides() { return {}; }
};

}  // namespace lumivale
