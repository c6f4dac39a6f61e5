// Reading JSON: the value type, strict parsing of a whole text, and the
// word entries in it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumivale {

// Every JSON value keeps the order of its object members.
using Json = nlohmann::ordered_json;

// One vocabulary entry: a JSON object whose "word" and "url" are read; other
// members travel with it unchanged.
using WordEntry = Json;
// A JSON array of WordEntry.
using WordList = Json;

// A member of an entry as text: absent, null or not text reads as empty.
std::string member_text(const WordEntry& entry, const char* name);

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
