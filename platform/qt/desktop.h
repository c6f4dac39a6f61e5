// The Linux edition's desktop query: the primary screen and the room the
// panels leave on it, from Qt and, with several monitors, from what the X
// window manager and its docks publish.
#pragma once

#include <functional>

#include "platform/platform.h"

class QObject;

namespace lumivale::qt {

class QtDesktopQuery final : public DesktopQuery {
public:
    // UI thread only, once the UI loop's application exists.
    std::optional<ScreenAreas> primary_screen() override;
};

// Calls `handler` on the GUI thread, once for a burst of changes, whenever the
// primary screen, a screen's geometry or its work area, or the panels'
// reserved strips may have changed. Stops when `context` is destroyed.
void watch_screens(QObject* context, std::function<void()> handler);

}  // namespace lumivale::qt
