/*
 * Converts display modes to text and back; both functions must keep the same spellings.
 */
#include "common/display_mode.h"

namespace lumivale {

// Any mode other than taskbar comes out as "overlay".
std::string_view display_mode_name(DisplayMode mode) { return mode == DisplayMode::taskbar ? "taskbar" : "overlay"; }

std::optional<DisplayMode> parse_display_mode(std::string_view text) {
    if (text == "overlay") return DisplayMode::overlay;
    if (text == "taskbar") return DisplayMode::taskbar;
    return std::nullopt;
}

}  // namespace lumivale
