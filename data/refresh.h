// The word list from the remote endpoint: fetch, and the fingerprint that
// tells two lists apart.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_reader.h"
#include "platform/http_client.h"

namespace lumivale {

inline constexpr std::chrono::seconds FETCH_TIMEOUT{15};

// One GET of `url`; a list only for status 200 and a body that is strict
// UTF-8 JSON holding an array with at least one object. Elements that are
// not objects are dropped, as with every list the program reads.
std::optional<WordList> fetch_words(HttpClient& http, const std::string& url,
                                    std::chrono::seconds timeout = FETCH_TIMEOUT);

// The lines of a list's fingerprint, in order, as views into the list
// (which must outlive them): compared and hashed without joining them.
struct FingerprintLines {
    // One line: the trimmed word, then an implied tab, then the url. `key`
    // holds the line's first sixteen bytes (missing ones as zero, which
    // keeps a line ahead of its extensions), so that most comparisons in
    // the sort touch no text.
    struct Line {
        std::array<std::uint64_t, 2> key{};
        std::string_view word;
        std::string_view url;
    };
    explicit FingerprintLines(const WordList& words);
    bool operator==(const FingerprintLines& other) const;
    // The same for equal fingerprints.
    std::size_t hash() const;

    std::vector<Line> lines;
    std::deque<std::string> unescaped_texts;
};

// One line per entry: the trimmed "word", a tab, the "url" as it is; lines
// sorted by code point and joined by line feeds, none at the end.
std::string words_fingerprint(const WordList& words);

}  // namespace lumivale
