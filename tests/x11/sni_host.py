#!/usr/bin/python3
# The real program on a desktop whose session bus has a StatusNotifierWatcher
# and a host (both here, made for the test): the item registers, its title,
# tooltip, picture and menu reach the host, the item says it is a menu, the
# item's Activate (the host's left click) opens the program's menu, the host's
# "clicked" events drive the program, and the exported menu marks the choices
# in force (radio and check entries) and follows their changes.
# Usage, on a display without a notification area and on a private session
# bus (dbus-run-session): sni_host.py PROGRAM
import html
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

# Qt takes the D-Bus tray only when the watcher's introspection data declares
# its properties, so the data is written out in full.
WATCHER_XML = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg name="service" type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg name="service" type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []
        self.host = False

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # A bus name, or an object path on the sender's own connection.
        name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        self.items.append((str(name), str(path)))
        self.StatusNotifierItemRegistered(service)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        self.host = True
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER)
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([n for n, _ in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(self.host),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return WATCHER_XML


failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_until(condition, seconds=20):
    """Runs the bus's loop until condition() holds; False at the deadline."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            return False
        context.iteration(False) or time.sleep(0.02)
    return True


def call(method, *args, **kw):
    """An asynchronous call answered while the loop runs: the program may be
    asking the watcher something at the same moment."""
    box = {}
    method(*args, reply_handler=lambda *r: box.setdefault("reply", r),
           error_handler=lambda e: box.setdefault("error", e), **kw)
    if not wait_until(lambda: box, 30):
        raise RuntimeError("no answer from the program")
    if "error" in box:
        raise box["error"]
    reply = box["reply"]
    return reply[0] if len(reply) == 1 else reply


def main():
    program = sys.argv[1]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
    # The host lives on the same connection.
    watcher.RegisterStatusNotifierHost(bus.get_unique_name())

    work = tempfile.mkdtemp()
    proc = None
    try:
        os.makedirs(os.path.join(work, "program"))
        os.makedirs(os.path.join(work, "appdata"))
        # The program may open at login only from outside the temporary folder.
        os.makedirs(os.path.join(work, "tmp"))
        shutil.copy(program, os.path.join(work, "program", "lumivale"))
        # The second word holds markup and a tab: the host must get text.
        listed = ["言葉", "<b>x</b>&<img src=file:///etc/passwd>\tz"]
        words = [w.replace("\t", " ") for w in listed]
        with open(os.path.join(work, "program", "words.json"), "w", encoding="utf-8") as f:
            json.dump({"words": [{"word": w, "url": "https://example.org/%d" % i} for i, w in enumerate(listed)]},
                      f, ensure_ascii=False)
        env = dict(os.environ, APPDATA=os.path.join(work, "appdata"), HOME=work,
                   XDG_CONFIG_HOME=os.path.join(work, "config"), TMPDIR=os.path.join(work, "tmp"))
        proc = subprocess.Popen([os.path.join(work, "program", "lumivale")], env=env)

        if not check(wait_until(lambda: watcher.items, 30), "the item registers with the watcher"):
            return
        service, path = watcher.items[0]
        item = bus.get_object(service, path, introspect=False)
        props = dbus.Interface(item, dbus.PROPERTIES_IFACE)

        def prop(name):
            return call(props.Get, ITEM, name)

        check(str(prop("Title")) == "Lumivale", "title is \"Lumivale\" (%s)" % prop("Title"))
        # A host then opens the exported menu for a left click too.
        everything = call(props.GetAll, ITEM)
        check(bool(everything.get("ItemIsMenu")) and bool(prop("ItemIsMenu")), "the item says it is a menu")
        check({"Id", "Status", "IconPixmap", "ToolTip", "Menu"} <= set(map(str, everything)),
              "GetAll gives the rest as well (%s)" % sorted(map(str, everything)))

        def raw_tooltip():
            return str(prop("ToolTip")[2])

        def tooltip():
            # A title that would read as markup comes escaped, with no tag
            # around it (Pango hosts know no <p>): what the host shows is
            # its text.
            raw = raw_tooltip()
            check("<" not in raw, "no markup in the tooltip (%s)" % raw)
            return html.unescape(raw) if "&lt;" in raw else raw

        first = tooltip()
        check(first in ["Lumivale — " + w for w in words], "tooltip is \"Lumivale — \" and the word (%s)" % first)

        pixmaps = prop("IconPixmap")
        big = [(int(w), int(h), bytes(data)) for w, h, data in pixmaps if int(w) == 64 and int(h) == 64]
        check(len(big) == 1 and len(big[0][2]) == 64 * 64 * 4 and any(big[0][2][0::4]),
              "a 64 x 64 picture with something drawn (sizes %s)" % [(int(w), int(h)) for w, h, _ in pixmaps])

        def check_sides():
            # Each size a host shows, drawn for itself (asked while the kanji
            # word is shown): opaque (ARGB, alpha first), with ink.
            pixmaps = prop("IconPixmap")
            by_side = {}
            for w, h, data in pixmaps:
                by_side.setdefault((int(w), int(h)), []).append(bytes(data))
            sides = [16, 20, 22, 24, 32, 48, 64]
            check(all(len(by_side.get((n, n), [])) == 1 for n in sides),
                  "one picture at each of %s (sizes %s)" % (sides, sorted(by_side)))
            for n in sides:
                data = by_side.get((n, n), [b""])[0]
                ink = [i // 4 % n for i in range(0, len(data), 4) if data[i + 1] > 128]
                check(len(data) == n * n * 4 and all(a == 255 for a in data[0::4])
                      and ink and max(ink) - min(ink) + 1 >= 0.8 * n,
                      "the %d px picture is opaque, its ink spans most of its width" % n)
            # 16 px against the 64 px one averaged over 4 x 4 blocks: what a host
            # that shrinks it would show.
            big_red = by_side.get((64, 64), [bytes(64 * 64 * 4)])[0][1::4]
            small_red = by_side.get((16, 16), [bytes(16 * 16 * 4)])[0][1::4]
            shrunk = [sum(big_red[(4 * y + j) * 64 + 4 * x + i] for j in range(4) for i in range(4)) / 16
                      for y in range(16) for x in range(16)]
            apart = sum(abs(a - b) > 64 for a, b in zip(shrunk, small_red))
            check(apart >= 8, "the 16 px picture is drawn at 16 px, not shrunk from 64 (%d pixels apart)" % apart)

        if first == "Lumivale — 言葉":
            check_sides()

        menu_path = str(prop("Menu"))
        menu = dbus.Interface(bus.get_object(service, menu_path, introspect=False), MENU)

        def layout():
            _, root = call(menu.GetLayout, 0, -1, dbus.Array([], signature="s"))
            return root

        def entries(node):
            return list(node[2])

        def label(entry):
            return str(entry[1].get("label", "")).replace("_", "")

        def all_entries(node):
            for entry in entries(node):
                yield entry
                yield from all_entries(entry)

        def find(text):
            # Ids change whenever the menu is rebuilt: look the entry up each time.
            for entry in all_entries(layout()):
                if label(entry) == text:
                    return int(entry[0])
            raise RuntimeError("no menu entry " + text)

        def marks():
            """The entries the host draws with a mark: label -> (type, state)."""
            return {label(e): (str(e[1]["toggle-type"]), int(e[1].get("toggle-state", -1)))
                    for e in all_entries(layout()) if "toggle-type" in e[1]}

        top = entries(layout())
        check(len(top) == 15, "the menu holds fifteen entries (%d)" % len(top))
        disabled = [i for i, e in enumerate(top) if not bool(e[1].get("enabled", True))]
        check(disabled == [0, 1], "the first two entries, and only they, are disabled (%s)" % disabled)
        check(label(top[0]) == first[len("Lumivale — "):], "the first entry is the word (%s)" % label(top[0]))
        subs = {label(e): [label(c) for c in e[2]] for e in top if e[1].get("children-display") == "submenu"}
        check(sorted(subs) == sorted(["表示位置", "表示間隔"]) and len(subs.get("表示位置", [])) == 2
              and len(subs.get("表示間隔", [])) == 4, "two submenus with their entries (%s)" % subs)
        separators = [i for i, e in enumerate(top) if e[1].get("type") == "separator"]
        check(len(separators) == 4, "four separators (%s)" % separators)

        # The menu has no default mark here: the choices in force are radio
        # entries that are on, open at login a check entry.
        def marked(interval, position, login):
            want = {"%d 秒" % v: ("radio", int(v == interval)) for v in (15, 30, 60, 120)}
            want.update({p: ("radio", int(p == position)) for p in ("タスクバー上", "タスクバー直上")})
            want["ログイン時に開く"] = ("checkmark", int(login))
            return marks() == want

        check(marked(30, "タスクバー直上", False), "the interval, position and login in force are marked (%s)" % marks())

        # A left click on the item: the icon has no action of its own, so the
        # program opens its menu, as a window of its own on the display.
        def program_windows():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "lumivale"],
                                   capture_output=True, text=True).stdout.split()
            return set(found)

        # The host names a point far from the pointer, as mate-panel does
        # (0, 25 with the icon elsewhere): the menu opens at the pointer.
        pointer = (600, 400)
        subprocess.run(["xdotool", "mousemove", str(pointer[0]), str(pointer[1])], check=False)
        before = program_windows()
        call(dbus.Interface(item, ITEM).Activate, dbus.Int32(0), dbus.Int32(25))
        if check(wait_until(lambda: program_windows() - before, 10), "Activate opens the menu"):
            opened = sorted(program_windows() - before)[0]
            shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", opened],
                                   capture_output=True, text=True).stdout
            g = dict(line.split("=", 1) for line in shell.split() if "=" in line)
            x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            dx = max(x - pointer[0], 0, pointer[0] - (x + w))
            dy = max(y - pointer[1], 0, pointer[1] - (y + h))
            check(dx <= 50 and dy <= 50, "Activate(0, 25) opens it at the pointer %s, not at 0,25 (%dx%d at %d,%d)"
                  % (pointer, w, h, x, y))
            subprocess.run(["xdotool", "key", "Escape"], check=False)
            check(wait_until(lambda: not (program_windows() - before), 10), "Esc closes it")

        def click(text):
            call(menu.Event, find(text), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))

        click("次の語")
        other = [w for w in words if "Lumivale — " + w != first][0]
        check(wait_until(lambda: tooltip() == "Lumivale — " + other, 20),
              "\"次の語\" changes the word and the tooltip follows (%s)" % tooltip())
        check(wait_until(lambda: label(entries(layout())[0]) == other, 20), "the menu's first entry follows")
        if other == "言葉":
            check_sides()

        # The marks follow a change, as the host reads them again; a new
        # interval is marked at once, before the next word.
        click("60 秒")
        check(wait_until(lambda: marked(60, "タスクバー直上", False), 10),
              "the new interval is marked at once (%s)" % marks())
        click("タスクバー上")
        click("ログイン時に開く")
        check(wait_until(lambda: marked(60, "タスクバー上", True), 20), "the marks follow the change (%s)" % marks())
        check(os.path.exists(os.path.join(work, "config", "autostart", "lumivale.desktop")),
              "open at login is on as marked")
        click("ログイン時に開く")
        check(wait_until(lambda: marked(60, "タスクバー上", False), 20), "and back (%s)" % marks())
        # A refused change leaves the mark as it was: the autostart folder
        # is a file now. The position's change, picked next, shows after it.
        os.rmdir(os.path.join(work, "config", "autostart"))
        open(os.path.join(work, "config", "autostart"), "w").close()
        click("ログイン時に開く")
        check(marks().get("ログイン時に開く") == ("checkmark", 0), "the pick itself marks nothing (%s)" % marks())
        click("タスクバー直上")
        check(wait_until(lambda: marks().get("タスクバー直上") == ("radio", 1), 20)
              and marked(60, "タスクバー直上", False), "a refused open at login stays unmarked (%s)" % marks())

        click("終了")
        try:
            status = proc.wait(20)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, "\"終了\" ends the program with status 0 (%s)" % status)
    finally:
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(work, ignore_errors=True)
        del name


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a broken step is a failure with its reason
        check(False, "%s: %s" % (type(e).__name__, e))
    sys.exit(1 if failures else 0)
