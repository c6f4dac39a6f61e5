// Colours as the settings give them, for GDI.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

namespace lumivale::win32 {

// "#rrggbb" as a COLORREF; black for anything else.
inline COLORREF parse_colour(std::string_view hex) {
    if (hex.size() != 7 || hex[0] != '#') return RGB(0, 0, 0);
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    auto byte = [&](std::size_t i) { return static_cast<BYTE>(nibble(hex[i]) * 16 + nibble(hex[i + 1])); };
    return RGB(byte(1), byte(3), byte(5));
}

}  // namespace lumivale::win32
