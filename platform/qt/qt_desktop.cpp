#include "platform/qt/qt_desktop.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace lumivale {

namespace {

ScreenRect to_rect(const QRect& r) {
    // QRect's right() and bottom() are inclusive.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

std::optional<ScreenAreas> QtDesktopQuery::primary_screen() {
    if (!QGuiApplication::instance()) return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    // Qt reads the work area from the window manager's hints each time they
    // change, so a moved panel shows here at the next call.
    return ScreenAreas{to_rect(screen->geometry()), to_rect(screen->availableGeometry())};
}

}  // namespace lumivale
