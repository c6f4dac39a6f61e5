#!/usr/bin/python3
# One run of the real program on a list of N entries, for scripts/bench-lists:
# the time from its start to the word window, its resident memory once
# started, and the same after R refreshes from "語彙を更新", each taking
# another list (two lists in turn). The endpoint is a server of this script
# on the loopback address; the menu is driven over a private session bus
# with a watcher and host (tests/x11/sni_host.py's).
# Usage, on a display without a notification area and on a private session
# bus: lists.py PROGRAM N REFRESHES
# Prints: START_MS RSS_KB PEAK_KB RSS_AFTER_KB PEAK_AFTER_KB
import http.server
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import dbus
import dbus.mainloop.glib
import dbus.service

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("sni_host", os.path.join(here, "..", "x11", "sni_host.py"))
sni = importlib.util.module_from_spec(spec)
spec.loader.exec_module(sni)


def word_list(n, tag):
    # Short entries: a million of them stay below the bound of an answer.
    return [{"word": "%s語%d" % (tag, i), "url": "u"} for i in range(n)]


def status(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def main():
    program, n, refreshes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    shipped = word_list(n, "")
    bodies = [json.dumps(entries, ensure_ascii=False, separators=(",", ":")).encode()
              for entries in (shipped, word_list(n, "v"))]
    served = {"count": 0}

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            # The start's own refresh finds the shipped list; every later one another.
            body = bodies[served["count"] % 2]
            served["count"] += 1
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = sni.Watcher(bus)
    name = dbus.service.BusName(sni.WATCHER, bus, do_not_queue=True)  # kept: the name goes with it
    watcher.RegisterStatusNotifierHost(bus.get_unique_name())

    work = tempfile.mkdtemp()
    proc = None
    try:
        for d in ("program", "config", "tmp"):
            os.makedirs(os.path.join(work, d))
        shutil.copy(program, os.path.join(work, "program", "lumivale"))
        with open(os.path.join(work, "program", "words.json"), "w", encoding="utf-8") as f:
            json.dump({"words": shipped, "gasUrl": "http://127.0.0.1:%d/list" % server.server_port}, f,
                      ensure_ascii=False, separators=(",", ":"))
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   TMPDIR=os.path.join(work, "tmp"))
        env.pop("APPDATA", None)
        begun = time.monotonic()
        proc = subprocess.Popen([os.path.join(work, "program", "lumivale")], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def word_window():
            for w in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                                    capture_output=True, text=True).stdout.split():
                kind = subprocess.run(["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True)
                if "_NET_WM_WINDOW_TYPE_UTILITY" in kind.stdout:
                    return True
            return False

        # The bus is served meanwhile: the program asks the watcher at its start.
        if not sni.wait_until(lambda: word_window() or proc.poll() is not None, 120) or proc.poll() is not None:
            raise RuntimeError("no word window")
        start_ms = int((time.monotonic() - begun) * 1000)
        # Settled: the start's refresh answered and compared, then a pause.
        if not sni.wait_until(lambda: watcher.items and served["count"] >= 1, 120):
            raise RuntimeError("the program never registered (%s) or fetched (%d)" % (watcher.items, served["count"]))
        time.sleep(max(0.0, 6 - (time.monotonic() - begun)) + 2)
        rss, peak = status(proc.pid, "VmRSS"), status(proc.pid, "VmHWM")

        service, path = watcher.items[0]
        props = dbus.Interface(bus.get_object(service, path, introspect=False), dbus.PROPERTIES_IFACE)
        menu_path = str(sni.call(props.Get, sni.ITEM, "Menu"))
        menu = dbus.Interface(bus.get_object(service, menu_path, introspect=False), sni.MENU)

        def find(text):
            _, root = sni.call(menu.GetLayout, 0, -1, dbus.Array([], signature="s"))
            for entry in root[2]:
                if str(entry[1].get("label", "")).replace("_", "") == text:
                    return int(entry[0])
            raise RuntimeError("no menu entry " + text)

        cache = os.path.join(work, "config", "Lumivale", "words-cache.json")

        def cache_id():
            try:
                st = os.stat(cache)
                return (st.st_ino, st.st_mtime_ns)
            except FileNotFoundError:
                return None

        for _ in range(refreshes):
            before_count, before_cache = served["count"], cache_id()
            # A pick while the last refresh still ends starts nothing: asked again then.
            while True:
                sni.call(menu.Event, find("語彙を更新"), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
                if sni.wait_until(lambda: served["count"] > before_count, 2):
                    break
            if not sni.wait_until(lambda: cache_id() != before_cache, 300):
                raise RuntimeError("a refresh wrote no cache")
        time.sleep(2)
        print(start_ms, rss, peak, status(proc.pid, "VmRSS"), status(proc.pid, "VmHWM"), flush=True)
    finally:
        if proc:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
