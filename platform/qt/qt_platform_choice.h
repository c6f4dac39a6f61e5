// Which Qt platform the program runs on. A Wayland client cannot place its
// own windows, so the word window could not stand at the panel: where an X
// display is reachable (XWayland in a Wayland session) the program takes
// Qt's X11 platform, unless the user has chosen one.
#pragma once

namespace lumivale {

// True when the program should ask for Qt's X11 platform, given the values
// of QT_QPA_PLATFORM and DISPLAY (null when unset).
bool wants_x11_platform(const char* qt_qpa_platform, const char* display);

// Held while the QApplication is built: asks Qt for its X11 platform where
// wants_x11_platform() says so, and takes the request back afterwards so that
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

}  // namespace lumivale
