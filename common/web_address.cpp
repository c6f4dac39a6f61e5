#include "common/web_address.h"

namespace lumivale {

bool is_web_address(std::string_view url) {
    auto lower_prefix = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return lower_prefix("http://") || lower_prefix("https://");
}

namespace {

// The length the text has once widened for the shell: a code point past
// U+FFFF takes two units, every other one, and each byte that is not part
// of a well-formed sequence (widened to U+FFFD), one at most.
std::size_t utf16_length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool whole = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; whole && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            whole = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not well formed.
        if (whole) {
            constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            whole = cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!whole) {
            units += 1;
            i += 1;
        } else {
            units += n == 4 ? 2 : 1;
            i += n;
        }
    }
    return units;
}

}  // namespace

bool may_open_in_browser(std::string_view url) {
    if (!is_web_address(url)) return false;
    // Bytes bound units from above: the common short address needs no walk.
    if (url.size() > MAX_OPENED_ADDRESS && utf16_length(url) > MAX_OPENED_ADDRESS) return false;
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return false;
    }
    return true;
}

}  // namespace lumivale
