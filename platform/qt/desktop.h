// The Linux edition's desktop query: the primary screen and the room the
// panels leave on it, from Qt and, with several monitors, from what the X
// window manager and its docks publish.
#pragma once

#include <functional>

#include "platform/desktop_query.h"

class QObject;

namespace lumivale::qt {

class QtDesktopQuery final : public DesktopQuery {
public:
    // UI thread only, once the UI loop's application exists.
    std::optional<ScreenAreas> primary_screen() override;
};

// How much larger than Qt's own sizes the word's label is drawn: the
// desktop's font DPI over the one at start, where Qt has not followed a
// change of it (Qt reads Xft.dpi once). 1 until the DPI changes.
double label_scale();

// Calls `handler` on the GUI thread, once for a burst of changes, whenever the
// primary screen, a screen's geometry or its work area, the panels'
// reserved strips or the font DPI may have changed. Stops when `context` is destroyed.
void watch_screens(QObject* context, std::function<void()> handler);

}  // namespace lumivale::qt
