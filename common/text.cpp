/*
 * Walks UTF-8 text one code point at a time to check, clean, trim or split it. The walks share
 * utf8_decode_at and move on by the length it reports, which is at least 1, so they end on
 * malformed input too. A bad byte is passed over alone and decoding resumes at the next one.
 */
#include "common/text.h"

namespace lumivale {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

char32_t utf8_decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    len = 1;
    if (b0 < 0x80) return b0;
    int n = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte gives the count of following bytes and the smallest value that needs this
    // length: C0 AF decodes to 0x2F, below 0x80, and is refused as overlong.
    if ((b0 & 0xE0) == 0xC0) { n = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { n = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { n = 3; cp = b0 & 0x07; min = 0x10000; }
    else return 0xFFFD;
    if (i + static_cast<std::size_t>(n) >= s.size()) return 0xFFFD;
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    // Set only on success; each failure above leaves it at 1.
    len = static_cast<std::size_t>(n) + 1;
    return cp;
}

bool is_utf8(std::string_view text) {
    // A genuine U+FFFD in the text is three bytes long, so only length 1 marks an error.
    for (std::size_t i = 0, len = 0; i < text.size(); i += len)
        if (utf8_decode_at(text, i, len) == 0xFFFD && len == 1) return false;
    return true;
}

std::string label_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0, len = 0; i < text.size(); i += len) {
        const char32_t c = utf8_decode_at(text, i, len);
        // U+0085 takes two bytes but becomes one space, so the result can be shorter than the
        // text, never longer.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += ' ';
        else
            out.append(text.substr(i, len));
    }
    return out;
}

std::string trim_white_space(std::string_view text) { return std::string(trim_white_space_view(text)); }

std::string_view trim_white_space_view(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t len = 0;
        if (!is_white_space(utf8_decode_at(text, begin, len))) break;
        begin += len;
    }
    // Scan forward so that multi-byte sequences are decoded from their start.
    std::size_t end = begin;
    // For " a b " begin is 1 and end stops at 4, after the "b"; the inner space stays. Text of
    // white space alone leaves end at begin, an empty view.
    std::size_t i = begin;
    while (i < text.size()) {
        std::size_t len = 0;
        const char32_t c = utf8_decode_at(text, i, len);
        i += len;
        if (!is_white_space(c)) end = i;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string> utf8_characters(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = 0;
        utf8_decode_at(text, i, len);
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace lumivale
