/*
 * Holds the operations on the shared values: display mode names, UTF-8 text and JSON. The text
 * functions step through their input by the length utf8_decode_at reports, so one decoder decides
 * what is valid. JSON goes through parse_strict_json, which checks the raw text and then lets the
 * parser drive a BoundedBuilder that assembles the value; entries_only and member_text then pick
 * objects and texts out of such a value without throwing on a wrong type.
 */
#include "common/types.h"

#include <algorithm>
#include <cstdint>

namespace lumivale {

std::string_view display_mode_name(DisplayMode mode) {
    return mode == DisplayMode::taskbar ? "taskbar" : "overlay";
}

std::optional<DisplayMode> parse_display_mode(std::string_view text) {
    if (text == "overlay") return DisplayMode::overlay;
    if (text == "taskbar") return DisplayMode::taskbar;
    return std::nullopt;
}

// The type is checked before get, which would throw on a number or null: {"word": 5} gives empty
// text for "word".
std::string member_text(const WordEntry& entry, const char* name) {
    if (!entry.is_object()) return {};
    auto it = entry.find(name);
    if (it == entry.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

namespace {

// Takes a decoded code point, not a byte. U+FFFD is not in the set, so an invalid byte stops the
// trimming and is kept.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

// Each following byte adds six bits: E3 81 82 starts with 0x3, grows to 0xC1 and ends as 0x3042,
// length 3.
char32_t utf8_decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    len = 1;
    if (b0 < 0x80) return b0;
    int n = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { n = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { n = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { n = 3; cp = b0 & 0x07; min = 0x10000; }
    else return 0xFFFD;
    // The last byte needed is at i + n, so it must lie inside the text before the loop reads it.
    if (i + static_cast<std::size_t>(n) >= s.size()) return 0xFFFD;
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Three bytes can pass the pattern checks and still be refused here: ED A0 80 gives 0xD800, a
    // surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    len = static_cast<std::size_t>(n) + 1;
    return cp;
}

bool is_utf8(std::string_view text) {
    // Both conditions are needed: the valid sequence EF BF BD also decodes to U+FFFD, but with
    // length 3.
    for (std::size_t i = 0, len = 0; i < text.size(); i += len)
        if (utf8_decode_at(text, i, len) == 0xFFFD && len == 1) return false;
    return true;
}

std::string label_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0, len = 0; i < text.size(); i += len) {
        const char32_t c = utf8_decode_at(text, i, len);
        // The test is on code points; testing bytes would damage longer characters, whose
        // following bytes lie in 0x80 to 0xBF.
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
        // end moves only past characters to keep, so white space counts once something else
        // follows it.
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
        // Joined in order, the pieces give back the input, invalid bytes included.
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

namespace {

// Builds the value as the parser reports it, refusing to open a container
// deeper than JSON_MAX_DEPTH: a deeper value is never built, so nothing
// later has to copy, write or destroy one level per stack frame.
class BoundedBuilder {
public:
    // The value is written straight into the caller's object, which must outlive the builder.
    explicit BoundedBuilder(Json& root) : root_(root) {}

    // put never returns null, so a plain value always lets the parse go on; a false from any of
    // these callbacks would stop it.
    bool null() { return put(nullptr) != nullptr; }
    bool boolean(bool v) { return put(v) != nullptr; }
    bool number_integer(Json::number_integer_t v) { return put(v) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v) != nullptr; }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(v) != nullptr; }
    bool string(Json::string_t& v) { return put(std::move(v)) != nullptr; }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(Json::string_t& k) {
        // A repeated name keeps its first place and takes the last value.
        member_ = &(*open_.back())[k];
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // Returning false makes sax_parse report failure instead of throwing.
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

private:
    // Only the innermost open container ever grows, so the pointers to the
    // outer ones stay valid.
    Json* put(Json value) {
        // With no container open, this is the outermost value.
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *member_ = std::move(value);
        return member_;
    }
    bool open(Json container) {
        // With 64 containers open, the 65th is refused and the whole parse fails; 64 nested arrays
        // still pass.
        if (open_.size() >= JSON_MAX_DEPTH) return false;
        // The container is stored in its parent first, and the address of the stored one is kept,
        // so later values land in the tree itself.
        open_.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;
    // Used only while the innermost container is an object. A nested object overwrites it, but
    // after that closes a new key comes before the next value.
    Json* member_ = nullptr;
};

}  // namespace

std::optional<Json> parse_strict_json(std::string_view text) {
    // The parser would skip a byte-order mark; the files must not have one.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        return std::nullopt;
    // The parser takes a zero byte for the end of the input, so "[1]\0x"
    // would pass; inside a string one is invalid anyway.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    Json value;
    BoundedBuilder builder(value);
    // Input left after the first value also fails, so "[1] 2" gives nothing, and the partly built
    // value is dropped.
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    return value;
}

// Order and duplicates are kept: an array of an object, 5 and null comes out with the object
// alone.
WordList entries_only(const Json& value) {
    WordList out = WordList::array();
    if (!value.is_array()) return out;
    for (const auto& element : value)
        if (element.is_object()) out.push_back(element);
    return out;
}

}  // namespace lumivale
