// Where the word window is a layer surface of the Wayland compositor: in a
// Wayland session whose compositor offers the wlr layer shell, when X11
// cannot place the window by the panels (Qt is not on X11, or the X server,
// such as a wlroots compositor's Xwayland, publishes no work area). Decided
// by what the session offers, once; the layer shell's module is loaded only
// then, so X11 sessions never load libwayland-client.
#pragma once

namespace lumivale::wayland {
class LayerShell;
}

namespace lumivale::qt {

// The compositor's layer shell when the word window goes there; null for the
// X11 path. UI thread only, once the UI loop's application exists.
wayland::LayerShell* layer_shell_path();

}  // namespace lumivale::qt
