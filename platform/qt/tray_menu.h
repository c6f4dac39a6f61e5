// The program's menu value as a QMenu: built whole, or written into a QMenu
// of its shape; the action of each entry picked goes to the tray thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tray_icon.h"

class QMenu;

namespace lumivale::qt {

class TrayThread;

// The actions of a QMenu's entries, in menu order, submenus' entries where
// they stand: each entry's QAction calls its own.
using MenuActions = std::vector<std::shared_ptr<std::function<void()>>>;

// Adds `menu`'s entries to `qmenu`, their actions to `actions`; a picked
// entry's action is posted to `thread`.
void fill_menu(QMenu& qmenu, const Menu& menu, const std::weak_ptr<TrayThread>& thread, MenuActions& actions);

// Whether `qmenu` has `menu`'s entries, kinds and choices, submenus alike.
bool same_shape(const QMenu& qmenu, const Menu& menu);

// Writes `menu` into a QMenu of its shape, from the `next` of its `actions`.
void write_menu(QMenu& qmenu, const Menu& menu, const MenuActions& actions, std::size_t& next);

// With `checked_marks`, the choices in force as checked entries (for a host
// that draws the menu itself); without, the default mark alone.
void show_choices(QMenu& qmenu, bool checked_marks);

// Deletes a menu the icon no longer opens; an open one stays until it closes.
void retire(QMenu* menu);

}  // namespace lumivale::qt
