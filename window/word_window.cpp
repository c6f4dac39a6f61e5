#include "app/lumivale_tray.h"

namespace lumivale {

// Placeholders until the word window is built.
void LumivaleTray::_show_text_window() {}
void LumivaleTray::_apply_display_style() {
    if (!text_label) return;
}
std::pair<int, int> LumivaleTray::_position_text_window(int, int) { return {0, 0}; }
void LumivaleTray::_hide_text_window() {
    if (!text_window) return;
}
void LumivaleTray::_update_text_window() {
    if (!text_label || !text_window) return;
}
void LumivaleTray::set_display_mode(DisplayMode mode) {
    display_mode = mode;
    _persist_settings();
    post_to_ui([this] { _apply_display_style(); });
    post_to_ui([this] { _update_text_window(); });
    post_to_ui([this] { _sync_menu(); });
}

}  // namespace lumivale
