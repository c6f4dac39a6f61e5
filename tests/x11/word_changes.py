#!/usr/bin/python3
# Drives the running program's word changes through its exported D-Bus menu
# ("次の語", as a host's click sends it) and checks after each change that the
# word window stands on the panel; at every fourth change, also after the
# window manager has moved it off the panel.
# Usage: word_changes.py WINDOW "X Y W H" COUNT
#   WINDOW is the word window's X id; the four numbers are the panel's
#   rectangle. On the session bus of the program and the panel's watcher.
import subprocess
import sys
import time

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.02)


def geometry(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True).stdout
    g = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return tuple(int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")) if g else None


def main():
    window, panel, count = sys.argv[1], tuple(map(int, sys.argv[2].split())), int(sys.argv[3])
    px, py, pw, ph = panel
    bus = dbus.SessionBus()
    watcher = dbus.Interface(bus.get_object(WATCHER, "/StatusNotifierWatcher"), dbus.PROPERTIES_IFACE)
    items = [str(i) for i in watcher.Get(WATCHER, "RegisteredStatusNotifierItems")]
    if not items:
        print("FAIL: no item registered with the panel's watcher")
        return 1
    service, _, path = items[0].partition("/")
    props = dbus.Interface(bus.get_object(service, "/" + (path or "StatusNotifierItem")), dbus.PROPERTIES_IFACE)
    menu = dbus.Interface(bus.get_object(service, str(props.Get(ITEM, "Menu"))), MENU)

    def tooltip():
        return str(props.Get(ITEM, "ToolTip")[2])

    def next_word_id():
        # Ids change whenever the menu is rebuilt: looked up each time.
        _, root = menu.GetLayout(0, -1, dbus.Array([], signature="s"))
        stack = list(root[2])
        while stack:
            entry = stack.pop()
            if str(entry[1].get("label", "")).replace("_", "") == "次の語":
                return int(entry[0])
            stack.extend(entry[2])
        raise RuntimeError("no menu entry 次の語")

    def on_panel():
        g = geometry(window)
        return g if g and g[1] >= py and g[1] + g[3] <= py + ph else None

    failures = 0
    for n in range(1, count + 1):
        before = tooltip()
        # What the last change left, now that it has had its time.
        if not on_panel():
            print("FAIL: before change %d the word window stands at %s, off the panel %s" % (n, geometry(window), panel))
            failures += 1
        menu.Event(next_word_id(), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
        if not wait_until(lambda: tooltip() != before, 10):
            print("FAIL: change %d: the word did not change" % n)
            failures += 1
            continue
        at = wait_until(on_panel, 5)
        if at:
            print("ok: change %d (%s): the word window %dx%d at %d,%d is on the panel" % ((n, tooltip()) + at[2:] + at[:2]))
        else:
            print("FAIL: change %d: the word window stands at %s, off the panel %s" % (n, geometry(window), panel))
            failures += 1
            continue
        if n % 4 == 0:
            # What a word one pixel taller than the last asks of the window
            # manager: the same top edge, the bottom one lower. Openbox then
            # keeps the window inside the room the panels leave, above the
            # panel; the program puts it back.
            subprocess.run(["xdotool", "windowsize", window, str(at[2]), str(at[3] + 1)], check=False)
            # Seen off the panel for a moment, or already put back.
            wait_until(lambda: geometry(window) != at, 2)
            back = wait_until(on_panel, 5)
            if back:
                print("ok: change %d: grown by a pixel, the word window is on the panel at %d,%d" % (n, back[0], back[1]))
            else:
                print("FAIL: change %d: moved off the panel by the window manager, it stays at %s" % (n, geometry(window)))
                failures += 1
    if not on_panel():
        print("FAIL: after the last change the word window stands at %s, off the panel" % (geometry(window),))
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
