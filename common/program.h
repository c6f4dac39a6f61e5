// What the program calls itself and writes with, the same in both editions.
#pragma once

#include <string_view>

namespace lumivale {

inline constexpr std::string_view PROGRAM_NAME = "Lumivale";

// The family of the word window's text and the tray picture's second choice
// (after the file "msjh.ttc"); where it is missing, the system's own font.
inline constexpr std::string_view WORD_FONT_FAMILY = "Yu Gothic UI";

}  // namespace lumivale
