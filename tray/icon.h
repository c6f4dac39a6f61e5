// The tray icon's picture: the first two characters of the word.
#pragma once

#include <string>

#include "platform/platform.h"

namespace lumivale {

// The picture's two colours. An edition that follows a high-contrast theme
// maps them to the system's own.
inline constexpr Rgba ICON_BACKGROUND{32, 32, 36, 255};
inline constexpr Rgba ICON_INK{245, 230, 200, 255};

Picture make_icon(TextRenderer& renderer, const std::string& text);

}  // namespace lumivale
