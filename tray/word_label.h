// The word as the tray menu's first line and the tooltip show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivale {

// The longest tooltip every tray shows whole, in UTF-16 units: Windows'
// notification icon holds 127. The tooltip is cut here, once, for all.
inline constexpr std::size_t TITLE_MAX_UTF16_UNITS = 127;

// The most characters (code points) of the word in the menu and the
// tooltip. "Lumivale — " and that many, even all beyond U+FFFF (two UTF-16
// units each), fit TITLE_MAX_UTF16_UNITS.
inline constexpr std::size_t LABEL_MAX_CHARACTERS = 50;

// label_text of `text`; a text of more than LABEL_MAX_CHARACTERS characters
// keeps the characters before the last one and ends with "…" instead.
std::string tray_word(std::string_view text);

// The tooltip: "Lumivale — " and the word as tray_word gives it.
std::string tray_title(std::string_view text);

}  // namespace lumivale
