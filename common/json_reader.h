// Reading JSON: the value type, strict parsing of a whole text, and the
// word entries in it.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A member of an entry as text: absent, null or not text reads as empty.
std::string member_text(const WordEntry& entry, const char* name);

// A list of entries (JSON objects), held as the compact JSON text of the
// array and where each entry begins in it: a list of a million entries
// costs little more than its text, where a tree of values costs many times
// that. Each entry keeps its members as they were written (numbers and
// escapes included), less the white space between tokens.
class WordList {
public:
    WordList() = default;
    // From a value: the elements that are objects; anything that is not an
    // array gives an empty list.
    WordList(const Json& value);  // NOLINT: lists are written as JSON values
    static WordList array() { return {}; }
    // From JSON text that is one array (the rules of parse_strict_json),
    // keeping the elements that are objects; nothing for other text.
    static std::optional<WordList> parse(std::string_view text);

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    static constexpr bool is_array() { return true; }
    // The entry as a value, made anew: its cost is the entry's, not the list's.
    WordEntry operator[](std::size_t i) const;
    // The entry's compact JSON text.
    std::string_view entry_text(std::size_t i) const;
    // The entry's member `name` as text, as member_text reads it.
    std::string member(std::size_t i, std::string_view name) const;
    // The compact JSON text of the whole array.
    const std::string& text() const { return text_; }
    std::string dump() const { return text_; }
    void push_back(const WordEntry& entry);
    // Gives back spare capacity once the list is complete.
    void shrink_to_fit();
    // The same entries as values (a number or an escape may be written
    // differently). Entry by entry: for tests, not for the program's work.
    bool operator==(const WordList& other) const;

    class const_iterator {
    public:
        using value_type = WordEntry;
        using difference_type = std::ptrdiff_t;
        const_iterator(const WordList* list, std::size_t i) : list_(list), i_(i) {}
        WordEntry operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const WordList* list_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::string text_ = "[]";
    std::vector<std::uint32_t> starts_;  // where each entry begins in text_
};

// A string member of an entry's compact text, as written between its
// quotes: the last member of that name (as a parsed value would hold it);
// empty when there is none or its value is no text.
struct RawText {
    std::string_view raw;
    bool escaped = false;  // holds escapes: unescaped(raw) is the text
};
RawText raw_member(std::string_view entry, std::string_view name);
// The text of the member `name` of the object in valid JSON text `object`
// (the last of that name), as written; nothing when it has none.
std::optional<std::string_view> member_value(std::string_view object, std::string_view name);
// The text of a JSON string's inside, escapes undone.
std::string unescaped(std::string_view raw);

// As JSON values (the tests and harnesses build lists that way).
void to_json(Json& out, const WordList& list);
inline bool operator==(const WordList& a, const Json& b) { return a == WordList(b); }

// Containers nested deeper than this make a text invalid; no real list or
// settings file comes near it.
inline constexpr std::size_t JSON_MAX_DEPTH = 64;

// A JSON text that is exactly one value with only JSON white space around
// it, valid UTF-8, with no byte-order mark and nested at most JSON_MAX_DEPTH
// deep; nothing otherwise.
std::optional<Json> parse_strict_json(std::string_view text);

// Whether parse_strict_json would take the text; nothing is built.
bool is_strict_json(std::string_view text);

// Keeps the elements of an array that are objects; anything that is not an
// array gives an empty list.
WordList entries_only(const Json& value);

}  // namespace lumivale
