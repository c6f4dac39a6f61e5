#!/usr/bin/python3
# The program's item on the session bus's StatusNotifierWatcher (waybar's):
#   tray_menu.py word          prints the word its tooltip names
#   tray_menu.py click LABEL   picks the menu entry LABEL, as a host's click does
import sys

import dbus

bus = dbus.SessionBus()
watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                    dbus_interface="org.freedesktop.DBus.Properties")
if not items:
    sys.exit(1)
service, _, path = str(items[0]).partition("/")
item = bus.get_object(service, "/" + path if path else "/StatusNotifierItem")
props = dbus.Interface(item, "org.freedesktop.DBus.Properties")
if sys.argv[1] == "word":
    title = str(props.Get("org.kde.StatusNotifierItem", "ToolTip")[2])
    print(title.partition("Lumivale — ")[2])
    sys.exit(0)
menu = dbus.Interface(bus.get_object(service, props.Get("org.kde.StatusNotifierItem", "Menu")),
                      "com.canonical.dbusmenu")
_, root = menu.GetLayout(0, -1, dbus.Array([], signature="s"))
for entry in root[2]:
    if str(entry[1].get("label", "")) == sys.argv[2]:
        menu.Event(entry[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
        sys.exit(0)
sys.exit(1)
