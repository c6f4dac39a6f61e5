// UTF-8 (the logic's text) to and from UTF-16 (Win32's), at the seams.
#pragma once

#include <windows.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace lumivale::win32 {

// Text that is not valid in its encoding gives nothing with `strict`, else
// its bad sequences become U+FFFD.
inline std::optional<std::wstring> to_utf16(std::string_view text, bool strict) {
    if (text.empty()) return std::wstring();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int in = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), in, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, flags, text.data(), in, out.data(), n) != n) return std::nullopt;
    return out;
}

inline std::optional<std::string> to_utf8(std::wstring_view text, bool strict) {
    if (text.empty()) return std::string();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const DWORD flags = strict ? WC_ERR_INVALID_CHARS : 0;
    const int in = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, flags, text.data(), in, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    if (::WideCharToMultiByte(CP_UTF8, flags, text.data(), in, out.data(), n, nullptr, nullptr) != n)
        return std::nullopt;
    return out;
}

inline std::wstring widen(std::string_view text) { return to_utf16(text, false).value_or(std::wstring()); }

}  // namespace lumivale::win32
