#include "platform/qt/qt_tray.h"

namespace lumivale {

// Placeholder until the tray adapter is built.
std::unique_ptr<TrayIcon> QtTrayFactory::create(const std::string&, const Picture&, const std::string&,
                                                const Menu&) {
    return nullptr;
}

}  // namespace lumivale
