# GNOME Shell on Wayland on this session bus, nested in a virtual X display
# (Xvfb, 1920x1080) whose input goes to the shell as a user's would; the
# program's X display is the shell's Xwayland. Sourced after lib.sh, with
# `work` (a scratch folder) and `die` (ends the test) set; leaves DISPLAY and XAUTHORITY
# exported, `host` (the virtual display), `shell_pid`, `area_top` (the top
# bar's height), and the functions `user` (xdotool on the virtual display)
# and `screenshot FILE` (the shell's own); `pid`, for the program, is ended
# at exit.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
shell_pid=
pid=
at_exit 'stop_process "$shell_pid"'
at_exit 'stop_process "$pid"'
unset DISPLAY WAYLAND_DISPLAY
# The shell's own notices ("Screen Lock disabled", …) come as banners at the
# top centre, over where the word window stands, and stay while no one
# moves the pointer: this user has them off.
gsettings set org.gnome.desktop.notifications show-banners false
# The shell's window fills the virtual display, so both have the same
# coordinates.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/host-display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
at_exit 'stop_process "$xvfb_pid"'
host_up() { [ -s "$work/host-display" ]; }
wait_for 20 host_up || die "Xvfb did not start: $(cat "$work/xvfb.log")"
host=:$(cat "$work/host-display")
DISPLAY=$host MUTTER_DEBUG_DUMMY_MODE_SPECS=1920x1080 \
  gnome-shell --nested --wayland --wayland-display="lumivale-$$" >"$work/shell.log" 2>&1 &
shell_pid=$!
# Input through the virtual display reaches the shell as a user's would,
# unlike XTEST on its Xwayland, which goes to X windows whatever the shell's
# focus.
user() { DISPLAY=$host xdotool "$@"; }

# The X display is the one whose lock the shell holds (it starts Xwayland
# when the first client comes); its authority file is in the runtime folder.
x_display() {
  local lock
  for lock in /tmp/.X*-lock; do
    [ "$lock" != "/tmp/.X${host#:}-lock" ] || continue
    [ -e "$lock" ] || continue
    [ "$(tr -d ' \n' <"$lock")" = "$shell_pid" ] || continue
    lock=${lock#/tmp/.X}
    echo ":${lock%-lock}"
    return 0
  done
  return 1
}
shell_up() {
  kill -0 "$shell_pid" 2>/dev/null || die "gnome-shell ended: $(tail -n 20 "$work/shell.log")"
  x_display >/dev/null && compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" >/dev/null
}
wait_for 60 shell_up || die "gnome-shell opened no X display: $(tail -n 20 "$work/shell.log")"
DISPLAY=$(x_display)
XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -1)
export DISPLAY XAUTHORITY
x_ready() { xwininfo -root >/dev/null 2>&1; }
wait_for 30 x_ready || die "Xwayland on $DISPLAY does not answer"
echo "gnome-shell $(gnome-shell --version | awk '{print $3}') on $DISPLAY"

# It starts in the overview.
leave_overview() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null 2>&1
}
overview_active() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null | grep -q true
}
# The overview comes at the end of the shell's start-up, which may finish
# after it answers on the bus: its coming is waited for, then it is left.
# Whenever it is back (a late start-up on a busy machine), it is left again
# before the next look at the desktop (desktop_shown).
desktop_shown() { ! overview_active || { leave_overview; false; }; }
wait_for 30 overview_active || true
wait_for 30 leave_overview || die "could not leave the overview"
wait_for 10 desktop_shown || die "the shell stays in its overview"

# The shell hands out screenshots to the owner of org.gnome.Screenshot.
screenshot() {
  /usr/bin/python3 - "$1" <<'EOF'
import sys
import dbus
bus = dbus.SessionBus()
bus.request_name("org.gnome.Screenshot")
shell = bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
ok, _ = shell.Screenshot(False, False, sys.argv[1], dbus_interface="org.gnome.Shell.Screenshot")
sys.exit(0 if ok else 1)
EOF
}

# The strip the shell reserves at the top, once its bar is up: the work
# area's top edge.
area_top() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= [0-9]*, *\([0-9]*\),.*/\1/p'; }
bar_up() { [ "$(area_top)" -gt 0 ] 2>/dev/null; }
wait_for 30 bar_up || die "the shell reserves no strip at the top"
area_top=$(area_top)
echo "work area starts at y $area_top"

