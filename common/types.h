// Plain values shared by every subsystem.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumivale {

// Every JSON value keeps the order of its object members.
using Json = nlohmann::ordered_json;

// One vocabulary entry: a JSON object whose "word" and "url" are read; other
// members travel with it unchanged.
using WordEntry = Json;
// A JSON array of WordEntry.
using WordList = Json;

enum class DisplayMode { overlay, taskbar };

std::string_view display_mode_name(DisplayMode mode);
// Exactly "overlay" or "taskbar"; anything else gives nothing.
std::optional<DisplayMode> parse_display_mode(std::string_view text);

// A member of an entry as text: absent, null or not text reads as empty.
std::string member_text(const WordEntry& entry, const char* name);

// Removes the white space set (Zs, and the bidi classes WS, B and S: 29 code
// points, the ideographic space among them) from both ends of UTF-8 text.
std::string trim_white_space(std::string_view text);
// The same, as a view into `text`.
std::string_view trim_white_space_view(std::string_view text);

// Decodes the UTF-8 sequence that starts at byte `i` of `text` (i < size)
// and puts its length in `len`. Strict: an overlong form, a surrogate, a
// code point past U+10FFFF, a cut sequence or a stray byte decodes as
// U+FFFD of length 1.
char32_t utf8_decode_at(std::string_view text, std::size_t i, std::size_t& len);
// True when every byte of `text` belongs to a valid sequence.
bool is_utf8(std::string_view text);

// The text for a menu label or a tooltip: every control character (C0,
// DEL, C1) shows as a space, so a tab cannot open a shortcut column and a
// line feed cannot start another line. Everything else is kept as it is.
std::string label_text(std::string_view text);

// Splits UTF-8 text into code points, each as its own UTF-8 bytes; a byte
// that starts no valid sequence counts as one character.
std::vector<std::string> utf8_characters(std::string_view text);

// Containers nested deeper than this make a text invalid; no real list or
// settings file comes near it.
inline constexpr std::size_t JSON_MAX_DEPTH = 64;

// A JSON text that is exactly one value with only JSON white space around
// it, valid UTF-8, with no byte-order mark and nested at most JSON_MAX_DEPTH
// deep; nothing otherwise.
std::optional<Json> parse_strict_json(std::string_view text);

// Keeps the elements of an array that are objects; anything that is not an
// array gives an empty list.
WordList entries_only(const Json& value);

}  // namespace lumivale
