/*
 * Offers a tray factory through the platform's TrayFactory interface.
 */
#pragma once

#include "platform/platform.h"

namespace lumivale {

class QtTrayFactory final : public TrayFactory {
public:
    // Returns null whatever the arguments, so check the result before use.
    std::unique_ptr<TrayIcon> create(const std::string& name, const Picture& picture, const std::string& title,
                                     const Menu& menu) override;
};

}  // namespace lumivale
