// UTF-8 (the logic's text) to and from UTF-16 (Win32's), at the seams.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace lumivale::win32 {

inline std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

inline std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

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
