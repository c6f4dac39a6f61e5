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

WordList entries_only(const Json& value) {
    WordList out = WordList::array();
    if (!value.is_array()) return out;
    for (const auto& element : value)
        if (element.is_object()) out.push_back(element);
    return out;
}

}  // namespace lumivale
