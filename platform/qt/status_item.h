// The StatusNotifierItem that Qt puts on the session bus for a tray icon,
// made to say that it is a menu: hosts then open the exported menu, at the
// icon, for a left click as for a right one.
#pragma once

#include <functional>

#include <QPoint>
#include <QString>

class QObject;
class QSystemTrayIcon;

namespace lumivale::qt {

struct StatusItem {
    QObject* item = nullptr;
    QString connection;  // the name of the D-Bus connection it is on
};

// Qt's item for this process's icon, once the icon is shown on a D-Bus tray;
// no item on an X notification area or with no session bus.
StatusItem status_notifier_item();

// Where a host's Activate or ContextMenu at (x, y) opens the menu: at the
// pointer, or at (x, y) where that lies on a panel right by the pointer.
QPoint menu_point(int x, int y);

// What a host asked of the item: Activate (a left click) or ContextMenu.
enum class ItemCall { activate, context_menu };

// Puts an interface in front of Qt's on the item that answers as Qt's does,
// from `icon`, but with ItemIsMenu true. A host's Activate or ContextMenu
// (from a host that does not draw the menu itself) calls `open` with the
// call and the position it gives; when that refuses (false), the call
// fails, which tells a host to show the exported menu.
void present_as_menu(const StatusItem& item, const QSystemTrayIcon& icon,
                     std::function<bool(ItemCall, QPoint)> open);

}  // namespace lumivale::qt
