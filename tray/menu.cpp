#include "app/lumivale_tray.h"

namespace lumivale {

// Placeholders until the tray menu is built: before run there is no icon.
Menu LumivaleTray::_build_menu() { return Menu{}; }

void LumivaleTray::_sync_ui() {
    if (!icon) return;
}

void LumivaleTray::_sync_menu() {
    if (!icon) return;
}

}  // namespace lumivale
