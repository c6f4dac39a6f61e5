// The tray icon's picture: the first two characters of the word.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/text_renderer.h"

namespace lumivale {

// The picture's two colours. An edition that follows a high-contrast theme
// maps them to the system's own.
inline constexpr Rgba ICON_BACKGROUND{32, 32, 36, 255};
inline constexpr Rgba ICON_INK{245, 230, 200, 255};

// The icon's own side, and the sides trays commonly show it at (GNOME's top
// bar and waybar 16, most panels 22 or 24, a Windows taskbar 16 to 32 with
// its DPI). The picture is drawn anew at each, never shrunk from 64: shrunk,
// the characters are a blur of 6 to 8 pixels.
inline constexpr int ICON_SIDE = 64;
inline constexpr std::array<int, 7> ICON_SIDES{16, 20, 22, 24, 32, 48, 64};
// A tray that asks for a side outside these gets none drawn for it.
inline constexpr int ICON_SIDE_MIN = 8, ICON_SIDE_MAX = 256;

// The label's font size in pixels on a picture `side` pixels square, before
// it is fitted (make_icon).
int icon_font_pixels(int side);

// The icon's own picture, ICON_SIDE square.
Picture make_icon(TextRenderer& renderer, const std::string& text);
// The same label laid out for `side` (ICON_SIDE_MIN to ICON_SIDE_MAX): at
// ICON_SIDE exactly the picture above; at any other side in hinted glyphs,
// as large as the side holds, centred at whole pixels.
Picture make_icon(TextRenderer& renderer, const std::string& text, int side);
// The picture at each of ICON_SIDES and of `more` (a tray's own sides),
// smallest first, each side once.
IconPictures make_icon_pictures(TextRenderer& renderer, const std::string& text, const std::vector<int>& more = {});

}  // namespace lumivale
