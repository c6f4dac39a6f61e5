#include "common/json_reader.h"

#include <utility>
#include <vector>

namespace lumivale {

std::string member_text(const WordEntry& entry, const char* name) {
    if (!entry.is_object()) return {};
    auto it = entry.find(name);
    if (it == entry.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

namespace {

// Builds the value as the parser reports it, refusing to open a container
// deeper than JSON_MAX_DEPTH: a deeper value is never built, so nothing
// later has to copy, write or destroy one level per stack frame.
class BoundedBuilder {
public:
    explicit BoundedBuilder(Json& root) : root_(root) {}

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
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

private:
    // Only the innermost open container ever grows, so the pointers to the
    // outer ones stay valid.
    Json* put(Json value) {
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
        if (open_.size() >= JSON_MAX_DEPTH) return false;
        open_.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;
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
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    return value;
}

WordList entries_only(const Json& value) { return WordList(value); }

}  // namespace lumivale

namespace lumivale {

namespace {

// Checks a text as parse_strict_json does, without building its value.
class DepthCheck {
public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

private:
    bool open() { return depth_++ < JSON_MAX_DEPTH; }
    bool close() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
};

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view t, std::size_t i) {
    while (i < t.size() && is_json_space(t[i])) ++i;
    return i;
}

// The end of the string whose opening quote is at `i` (past its closing quote).
std::size_t string_end(std::string_view t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return t.size();
}

// The end of the valid value that starts at `i`.
std::size_t value_end(std::string_view t, std::size_t i) {
    if (i >= t.size()) return i;
    if (t[i] == '"') return string_end(t, i);
    if (t[i] == '{' || t[i] == '[') {
        std::size_t depth = 0;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (c == '"') {
                i = string_end(t, i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return i;
    }
    while (i < t.size() && t[i] != ',' && t[i] != ']' && t[i] != '}' && !is_json_space(t[i])) ++i;
    return i;
}

// Appends t[begin, end) less the white space between tokens.
void append_compact(std::string& out, std::string_view t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end;) {
        if (t[i] == '"') {
            const std::size_t e = string_end(t, i);
            const std::string_view quoted = t.substr(i, e - i);
            if (quoted.find('\\') == std::string_view::npos)
                out.append(quoted);
            else  // as the writer writes it: text outside ASCII as it is; never longer
                out += Json(unescaped(quoted.substr(1, quoted.size() - 2))).dump(-1, ' ', false);
            i = e;
        } else {
            if (!is_json_space(t[i])) out += t[i];
            ++i;
        }
    }
}

// Calls `fn(i)` with the start of each element of the valid array at `i`.
template <class F>
void for_each_element(std::string_view t, std::size_t i, F fn) {
    i = skip_space(t, i + 1);
    while (i < t.size() && t[i] != ']') {
        const std::size_t e = value_end(t, i);
        fn(i, e);
        i = skip_space(t, e);
        if (i < t.size() && t[i] == ',') i = skip_space(t, i + 1);
    }
}

}  // namespace

bool is_strict_json(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        return false;
    if (text.find('\0') != std::string_view::npos) return false;
    DepthCheck check;
    return Json::sax_parse(text.begin(), text.end(), &check);
}

WordList::WordList(const Json& value) {
    if (!value.is_array()) return;
    for (const auto& element : value)
        if (element.is_object()) push_back(element);
    shrink_to_fit();
}

std::optional<WordList> WordList::parse(std::string_view text) {
    if (!is_strict_json(text)) return std::nullopt;
    const std::size_t i = skip_space(text, 0);
    if (i >= text.size() || text[i] != '[') return std::nullopt;
    if (text.size() > UINT32_MAX) return std::nullopt;  // offsets are 32-bit; far past any bound
    WordList list;
    list.text_.clear();
    list.text_.reserve(text.size());
    list.text_ += '[';
    for_each_element(text, i, [&](std::size_t b, std::size_t e) {
        if (text[b] != '{') return;
        if (!list.starts_.empty()) list.text_ += ',';
        list.starts_.push_back(static_cast<std::uint32_t>(list.text_.size()));
        append_compact(list.text_, text, b, e);
    });
    list.text_ += ']';
    list.shrink_to_fit();
    return list;
}

std::string_view WordList::entry_text(std::size_t i) const {
    const std::size_t b = starts_[i];
    const std::size_t e = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size() - 1;
    return std::string_view(text_).substr(b, e - b);
}

WordEntry WordList::operator[](std::size_t i) const {
    auto value = parse_strict_json(entry_text(i));
    return value ? std::move(*value) : Json::object();
}

std::string WordList::member(std::size_t i, std::string_view name) const {
    const RawText t = raw_member(entry_text(i), name);
    return t.escaped ? unescaped(t.raw) : std::string(t.raw);
}

bool WordList::operator==(const WordList& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (entry_text(i) != other.entry_text(i) && (*this)[i] != other[i]) return false;
    return true;
}

void WordList::push_back(const WordEntry& entry) {
    if (!entry.is_object()) return;
    text_.pop_back();
    if (!starts_.empty()) text_ += ',';
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_ += entry.dump(-1, ' ', false, Json::error_handler_t::replace);
    text_ += ']';
}

void WordList::shrink_to_fit() {
    text_.shrink_to_fit();
    starts_.shrink_to_fit();
}

void to_json(Json& out, const WordList& list) {
    auto value = parse_strict_json(list.text());
    out = value ? std::move(*value) : Json::array();
}

std::optional<std::string_view> member_value(std::string_view t, std::string_view name) {
    std::optional<std::string_view> found;
    std::size_t i = skip_space(t, 0);
    if (i >= t.size() || t[i] != '{') return found;
    i = skip_space(t, i + 1);
    while (i < t.size() && t[i] == '"') {
        const std::size_t key_end = string_end(t, i);
        const std::string_view key = t.substr(i + 1, key_end - i - 2);
        i = skip_space(t, key_end);
        if (i < t.size() && t[i] == ':') i = skip_space(t, i + 1);
        const std::size_t e = value_end(t, i);
        // A repeated name takes the last value, as a parsed object does.
        if (key.find('\\') == std::string_view::npos ? key == name : unescaped(key) == name)
            found = t.substr(i, e - i);
        i = skip_space(t, e);
        if (i < t.size() && t[i] == ',') i = skip_space(t, i + 1);
    }
    return found;
}

RawText raw_member(std::string_view entry, std::string_view name) {
    const auto value = member_value(entry, name);
    if (!value || value->size() < 2 || value->front() != '"') return {};
    const std::string_view raw = value->substr(1, value->size() - 2);
    return {raw, raw.find('\\') != std::string_view::npos};
}

std::string unescaped(std::string_view raw) {
    std::string quoted;
    quoted.reserve(raw.size() + 2);
    quoted += '"';
    quoted += raw;
    quoted += '"';
    auto value = parse_strict_json(quoted);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace lumivale
