/*
 * Walks UTF-8 text one code point at a time and turns UTF-16 file bytes into UTF-8. The checking,
 * label, trimming and splitting loops all advance by the length that utf8_decode_at reports, which
 * is at least 1, so malformed input cannot stall them. No state is kept between calls.
 */
#include "common/text.h"

namespace lumivale {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

char32_t utf8_decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Set before any check, so that each refusal below reports one byte and the caller resumes at
    // the very next one.
    len = 1;
    if (b0 < 0x80) return b0;
    int n = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 1;
        cp = b0 & 0x1F;
        // The smallest code point that needs this many bytes: C0 80 would give 0, below 0x80, and
        // is refused as overlong.
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else
        return 0xFFFD;
    // The last continuation byte is at i + n, so E4 BD alone (i 0, n 2, size 2) is refused before
    // the loop can read past the end.
    if (i + static_cast<std::size_t>(n) >= s.size()) return 0xFFFD;
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        // Each continuation byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    len = static_cast<std::size_t>(n) + 1;
    return cp;
}

bool is_utf8(std::string_view text) {
    // A U+FFFD properly written in the text decodes with length 3, so only length 1 marks a bad
    // byte.
    for (std::size_t i = 0, len = 0; i < text.size(); i += len)
        if (utf8_decode_at(text, i, len) == 0xFFFD && len == 1) return false;
    return true;
}

std::string label_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0, len = 0; i < text.size(); i += len) {
        const char32_t c = utf8_decode_at(text, i, len);
        // A C1 control takes two bytes and becomes one space, so the result never outgrows the
        // reserve; a malformed byte is copied unchanged.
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
    std::size_t i = begin;
    while (i < text.size()) {
        std::size_t len = 0;
        const char32_t c = utf8_decode_at(text, i, len);
        i += len;
        // Moves only past characters that are not white space: " a b " ends at 4, giving "a b",
        // and text of white space alone gives an empty view.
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

namespace {

// Checks nothing itself: the caller must pass no surrogate and nothing past U+10FFFF.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> utf16_to_utf8(std::string_view units, bool big_endian) {
    if (units.size() % 2 != 0) return std::nullopt;
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(units[i]), b = static_cast<unsigned char>(units[i + 1]);
        return big_endian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
    };
    std::string out;
    // One unit of two bytes becomes at most three in UTF-8, and a pair of four bytes stays four,
    // so half as much again is enough.
    out.reserve(units.size() + units.size() / 2);
    for (std::size_t i = 0; i < units.size(); i += 2) {
        char32_t c = unit(i);
        // The pair branch below steps over its low half, so a low surrogate met here has no high
        // one before it.
        if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= units.size()) return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Ten bits come from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        append_utf8(out, c);
    }
    return out;
}

}  // namespace

std::optional<std::string> saved_text_as_utf8(std::string bytes) {
    auto starts = [&](std::string_view mark) { return std::string_view(bytes).substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) return bytes.erase(0, 3);
    // A file of the mark alone gives empty text, not nothing.
    if (starts("\xFF\xFE")) return utf16_to_utf8(std::string_view(bytes).substr(2), false);
    if (starts("\xFE\xFF")) return utf16_to_utf8(std::string_view(bytes).substr(2), true);
    return bytes;
}

}  // namespace lumivale
