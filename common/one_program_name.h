// The name that one program per per-user folder goes by, the same rule in
// both editions: each makes the folder's path into one spelling, and this
// makes that spelling into a name part. A name cannot hold every character
// a path can (a mutex name no backslash), so the path goes in as a hash.
// A running program and a newer one must still find each other: the names
// never change.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumivale {

// How long a start waits for a program that has said it is ending.
inline constexpr std::chrono::milliseconds ONE_PROGRAM_ENDING_WAIT{5000};

// A program asked to quit a moment ago may not have said so yet, and one
// whose end is under way may have dropped its second name while the first
// still stands: either lets go of the claim within this long.
inline constexpr std::chrono::milliseconds ONE_PROGRAM_LETTING_GO{500};

// What an ending program's second name adds to its claim's name.
inline constexpr std::string_view ONE_PROGRAM_ENDING_SUFFIX = "-ending";

// FNV-1a (64 bits) of the path's code units (bytes, or UTF-16 units), as
// 16 lower-case hexadecimal digits.
template <class Unit>
std::string one_program_hash(std::basic_string_view<Unit> path) {
    static_assert(sizeof(Unit) <= 2);
    std::uint64_t hash = 14695981039346656037ull;
    for (Unit c : path) {
        hash ^= static_cast<std::uint16_t>(static_cast<std::make_unsigned_t<Unit>>(c));
        hash *= 1099511628211ull;
    }
    std::string hex;
    for (int shift = 60; shift >= 0; shift -= 4) hex += "0123456789abcdef"[(hash >> shift) & 0xf];
    return hex;
}

inline std::string one_program_hash(std::string_view path) { return one_program_hash<char>(path); }
inline std::string one_program_hash(std::u16string_view path) { return one_program_hash<char16_t>(path); }

}  // namespace lumivale
