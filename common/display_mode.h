// How the word is shown: over the desktop or at the taskbar.
#pragma once

#include <optional>
#include <string_view>

namespace lumivale {

enum class DisplayMode { overlay, taskbar };

std::string_view display_mode_name(DisplayMode mode);
// Exactly "overlay" or "taskbar"; anything else gives nothing.
std::optional<DisplayMode> parse_display_mode(std::string_view text);

}  // namespace lumivale
