// The word list from the remote endpoint: fetch, and the fingerprint that
// tells two lists apart.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "common/json_reader.h"
#include "platform/platform.h"

namespace lumivale {

inline constexpr std::chrono::seconds FETCH_TIMEOUT{15};

// One GET of `url`; a list only for status 200 and a body that is strict
// UTF-8 JSON holding an array with at least one object. Elements that are
// not objects are dropped, as with every list the program reads.
std::optional<WordList> fetch_words(HttpClient& http, const std::string& url,
                                    std::chrono::seconds timeout = FETCH_TIMEOUT);

// One line per entry: the trimmed "word", a tab, the "url" as it is; lines
// sorted by code point and joined by line feeds, none at the end.
std::string words_fingerprint(const WordList& words);

}  // namespace lumivale
