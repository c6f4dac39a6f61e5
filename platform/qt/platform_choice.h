// Which Qt platform the program runs on. A Wayland client cannot place its
// own windows, so the word window could not stand at the panel: where an X
// display is named (XWayland in a Wayland session) the program takes Qt's
// X11 platform, unless the user has chosen one. A DISPLAY left over from
// elsewhere may name no server at all: then Qt goes on to Wayland.
#pragma once

namespace lumivale::qt {

// True when the program should ask for Qt's X11 platform, given the values
// of QT_QPA_PLATFORM and DISPLAY (null when unset).
bool wants_x11_platform(const char* qt_qpa_platform, const char* display);

// What the program asks of Qt when it wants X11: X11 first, Wayland after.
inline constexpr const char* X11_PLATFORM_REQUEST = "xcb;wayland";

// Held while the QApplication is built: asks Qt for its X11 platform where
// wants_x11_platform() says so, Wayland if X11 fails, and takes the request back afterwards so that
// programs started later (the browser) make their own choice.
class X11PlatformChoice {
public:
    X11PlatformChoice();
    ~X11PlatformChoice();
    X11PlatformChoice(const X11PlatformChoice&) = delete;
    X11PlatformChoice& operator=(const X11PlatformChoice&) = delete;

private:
    bool set_ = false;
};

}  // namespace lumivale::qt
