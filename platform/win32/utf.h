// UTF-8 (the logic's text) to and from UTF-16 (Win32's), at the seams: one
// conversion each way. Text that is not valid in its encoding has its bad
// sequences made U+FFFD; asked with `strict`, it gives nothing instead.
#pragma once

#include <windows.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace lumivale::win32 {

inline constexpr struct Strict {
} strict{};

namespace utf {

inline std::optional<std::wstring> utf16(std::string_view text, DWORD flags) {
    if (text.empty()) return std::wstring();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int in = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), in, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, flags, text.data(), in, out.data(), n) != n) return std::nullopt;
    return out;
}

inline std::optional<std::string> utf8(std::wstring_view text, DWORD flags) {
    if (text.empty()) return std::string();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int in = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, flags, text.data(), in, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    if (::WideCharToMultiByte(CP_UTF8, flags, text.data(), in, out.data(), n, nullptr, nullptr) != n)
        return std::nullopt;
    return out;
}

}  // namespace utf

inline std::wstring to_utf16(std::string_view text) { return utf::utf16(text, 0).value_or(std::wstring()); }
inline std::optional<std::wstring> to_utf16(std::string_view text, Strict) {
    return utf::utf16(text, MB_ERR_INVALID_CHARS);
}
inline std::optional<std::string> to_utf8(std::wstring_view text, Strict) {
    return utf::utf8(text, WC_ERR_INVALID_CHARS);
}

}  // namespace lumivale::win32
