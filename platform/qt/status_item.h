// The StatusNotifierItem that Qt puts on the session bus for a tray icon,
// made to say that it is a menu: hosts then open the exported menu, at the
// icon, for a left click as for a right one.
#pragma once

#include <functional>

#include <QPoint>

class QObject;
class QSystemTrayIcon;

namespace lumivale::qt {

// Qt's item for this process's icon, once the icon is shown on a D-Bus tray;
// nullptr on an X notification area or with no session bus.
QObject* status_notifier_item();

// Puts an interface in front of Qt's on `item` that answers as Qt's does,
// from `icon`, but with ItemIsMenu true; a host's Activate or ContextMenu
// (from a host that does not draw the menu itself) calls `open` with the
// position it gives.
void present_as_menu(QObject& item, const QSystemTrayIcon& icon, std::function<void(QPoint)> open);

}  // namespace lumivale::qt
