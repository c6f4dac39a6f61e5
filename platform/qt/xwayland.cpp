#include "platform/qt/xwayland.h"

#include <QGuiApplication>
#include <QLatin1String>
#include <QScreen>

#include "platform/qt/x11_connection.h"
#include "platform/x11/server_queries.h"

namespace lumivale::qt {

bool on_xwayland() {
    xcb_connection_t* c = x11_connection();
    if (!c) return false;
    // Xwayland names its outputs XWAYLAND0, XWAYLAND1, ...; newer ones also
    // have an extension of that name.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
    return x11::has_extension(c, "XWAYLAND");
}

bool pointer_on_x_window() {
    xcb_connection_t* c = x11_connection();
    return !c || x11::pointer_over_window(c);
}

}  // namespace lumivale::qt
