// The strict reader against the JSON library's own strict check: the same
// verdict except for a byte-order mark and nesting past the bound, and the
// same value where both read one.
#include "common/json_reader.h"
#include "tests/fuzz/fuzz_check.h"

using namespace lumivale;

namespace {

// Deepest nesting of brackets and braces outside strings; meaningful for
// valid JSON, which is the only text it is asked about.
std::size_t nesting(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Json> value = parse_strict_json(text);
    const bool bom = text.substr(0, 3) == "\xEF\xBB\xBF";
    // The library stops at a zero byte as at the end of the input; the text
    // must hold none.
    const bool accepted = Json::accept(text.begin(), text.end()) && text.find('\0') == std::string_view::npos;
    FUZZ_CHECK(value.has_value() == (accepted && !bom && nesting(text) <= JSON_MAX_DEPTH));
    if (value) {
        FUZZ_CHECK(value->dump() == Json::parse(text.begin(), text.end()).dump());
        // What the program writes, it reads back the same.
        const std::optional<Json> again = parse_strict_json(value->dump(2));
        FUZZ_CHECK(again && *again == *value);
    }
    return 0;
}
