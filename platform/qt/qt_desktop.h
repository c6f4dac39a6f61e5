// The Linux edition's desktop query: the primary screen and the work area the
// window manager publishes, as Qt reports them.
#pragma once

#include "platform/platform.h"

namespace lumivale {

class QtDesktopQuery final : public DesktopQuery {
public:
    // UI thread only, once the UI loop's application exists.
    std::optional<ScreenAreas> primary_screen() override;
};

}  // namespace lumivale
