#include "platform/qt/platform_choice.h"

#include <cstdlib>

namespace lumivale::qt {

bool wants_x11_platform(const char* qt_qpa_platform, const char* display) {
    const bool chosen = qt_qpa_platform && *qt_qpa_platform;
    const bool x11 = display && *display;
    return !chosen && x11;
}

X11PlatformChoice::X11PlatformChoice() {
    // Before the first thread: the environment is not shared with anyone yet.
    if (wants_x11_platform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY")))
        set_ = ::setenv("QT_QPA_PLATFORM", X11_PLATFORM_REQUEST, 1) == 0;
}

X11PlatformChoice::~X11PlatformChoice() {
    if (set_) ::unsetenv("QT_QPA_PLATFORM");
}

}  // namespace lumivale::qt
