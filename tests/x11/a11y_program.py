#!/usr/bin/python3
# The real program as a screen reader sees it, on a real accessibility bus:
# the application node, the word window "Lumivale" with a label named with
# the word shown, a new name and a name-changed event for that label after
# "次の語" is picked from the tray menu, and the menu's entries with their
# labels while it is open.
# Usage, on a display with a notification area and on a private session bus
# (dbus-run-session): a11y_program.py PROGRAM
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LIB = os.path.join(HERE, "..", "..", "scripts", "lib.sh")
WORDS = ["語彙", "言葉", "単語"]
MENU_LABELS = ["Sorvella", "用例を見る", "次の語", "表示位置", "表示間隔", "語彙を更新",
               "ログイン時に開く", "Lumivale（Web）", "norvik-tools", "終了"]
NAME_CHANGED = "object:property-change:accessible-name"


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def start_bus():
    """The accessibility bus of this session, as a desktop starts it."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 20
    while time.monotonic() < end:
        found = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if found:
            return launcher
        time.sleep(0.1)
    launcher.terminate()
    fail("the accessibility bus did not start")


def main():
    program = sys.argv[1]
    launcher = start_bus()
    # Only now: the library asks for the bus when it is loaded.
    import pyatspi
    from gi.repository import GLib

    work = tempfile.mkdtemp(prefix="lumivale.")
    proc = None
    try:
        appdata = os.path.join(work, "appdata")
        os.makedirs(os.path.join(appdata, "Lumivale"))
        with open(os.path.join(appdata, "Lumivale", "words-cache.json"), "w", encoding="utf-8") as f:
            json.dump([{"word": w, "url": "https://example.org/%d" % i} for i, w in enumerate(WORDS)], f,
                      ensure_ascii=False)
        env = dict(os.environ, APPDATA=appdata, HOME=os.path.join(work, "home"),
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")

        events = []  # (kind, source) of each event seen

        def listener(event):
            events.append((str(event.type), event.source))
        pyatspi.Registry.registerEventListener(listener, NAME_CHANGED, "object:state-changed:focused",
                                               "focus:")

        proc = subprocess.Popen([program], env=env)

        def pump():
            context = GLib.MainContext.default()
            while context.iteration(False):
                pass

        def wait_for(seconds, probe):
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                pump()
                found = probe()
                if found:
                    return found
                if proc.poll() is not None:
                    fail("the program ended with status %d" % proc.returncode)
                time.sleep(0.1)
            return None

        def role_of(node):
            try:
                return node.getRoleName()
            except Exception:
                return ""

        def children(node):
            try:
                return [node.getChildAtIndex(i) for i in range(node.childCount)]
            except Exception:
                return []

        def application():
            for app in children(pyatspi.Registry.getDesktop(0)):
                try:
                    if app is not None and app.get_process_id() == proc.pid:
                        return app
                except Exception:
                    continue
            return None

        app = wait_for(20, application)
        if not app:
            fail("no application node for the program on the accessibility bus")
        print("application %r, role %s" % (app.name, app.getRoleName()))
        if app.name != "Lumivale":
            fail("the application node is named %r" % app.name)

        def word_label():
            for window in children(app):
                if window is None or window.name != "Lumivale":
                    continue
                for child in children(window):
                    if child is not None and child.getRoleName() == "label" and child.name in WORDS:
                        return window, child
            return None

        found = wait_for(20, word_label)
        if not found:
            tree = [(w.name, w.getRoleName(), [(c.name, c.getRoleName()) for c in children(w)])
                    for w in children(app) if w is not None]
            fail("no window 'Lumivale' holding a label named with a word; tree: %r" % tree)
        window, label = found
        first = label.name
        print("window %r (%s) holds label %r" % (window.name, window.getRoleName(), first))

        # The tray menu, opened by a right click on the icon.
        def tray_icon():
            found = subprocess.run(["bash", "-c", '. "$1"; tray_icons', "-", LIB], capture_output=True,
                                   text=True).stdout.split()
            return found if len(found) >= 3 else None
        icons = wait_for(20, tray_icon)
        if not icons:
            fail("no tray icon in the notification area")
        w, h = (int(n) for n in icons[0].split("x"))
        x, y = int(icons[1]), int(icons[2])
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "3"],
                       check=True)

        # A reader learns of an open menu from the entry that takes the
        # focus; the menu's entries are found from there.
        def focused_entry():
            subprocess.run(["xdotool", "key", "Down"], check=False)
            pump()
            for kind, source in events:
                if "focus" in kind and source is not None and "menu item" in role_of(source):
                    return source
            return None
        entry = wait_for(10, focused_entry)
        if not entry:
            fail("no menu entry took the focus in the open menu; events: %r"
                 % [(k, s.name if s else None) for k, s in events])
        menu = entry.parent
        entries = [(c.name, role_of(c)) for c in children(menu) if c is not None]
        print("menu %r (%s), entries: %r" % (menu.name, role_of(menu), entries))
        names = [n for n, _ in entries if n]
        if names[:1] != [first] or [n for n in names if n in MENU_LABELS] != MENU_LABELS:
            fail("the menu's entries are not exposed with their labels: %r" % names)

        # "次の語", picked as a reader picks it: the entry's own action.
        events.clear()
        pick = next(c for c in children(menu) if c is not None and c.name == "次の語")
        action = pick.queryAction()
        action.doAction(0)
        print("picked %r through its action %r" % (pick.name, action.getName(0)))

        def renamed():
            # Read afresh, not from the cache that the events keep.
            label.clear_cache()
            return label.name if label.name != first else None
        second = wait_for(10, renamed)
        if not second:
            fail("the label is still named %r after 次の語" % first)
        if second not in WORDS:
            fail("the label is named %r, not a word of the list" % second)
        def announced():
            return any(k == NAME_CHANGED and s is not None and s.name == second and role_of(s) == "label"
                       for k, s in events)
        if not wait_for(5, announced):
            fail("no name-changed event for the label; events: %r" % [(k, s.name if s else None) for k, s in events])
        pump()
        changes = [s.name for k, s in events if k == NAME_CHANGED and s is not None and role_of(s) == "label"]
        print("label renamed %r -> %r; name-changed events: %r" % (first, second, changes))
        # Once: a reader speaks each event.
        if changes != [second]:
            fail("one name-changed event for the new word expected, got %r" % changes)
        if window.name != "Lumivale":
            fail("the window's name changed to %r" % window.name)
        print("ok: application, window 'Lumivale', the word as the label's name, its change announced, "
              "the menu's entries")
        return 0
    finally:
        if proc and proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
        launcher.terminate()
        launcher.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
