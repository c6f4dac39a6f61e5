// JSON texts nested deep, for the tests of the bound on nesting.
#pragma once

#include <cstddef>
#include <string>

namespace lumivale::testing {

inline std::string arrays(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

inline std::string objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
    return text + "1" + std::string(depth, '}');
}

// One entry that carries a member nested `depth` arrays deep: the entry and
// the list around it add two levels.
inline std::string list_with_deep_member(std::size_t depth) {
    return R"([{"word":"深い","url":"https://u/deep","extra":)" + arrays(depth) + "}]";
}

}  // namespace lumivale::testing
