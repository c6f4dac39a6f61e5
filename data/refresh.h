// The word list from the remote endpoint: fetch, compare, apply.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/types.h"
#include "platform/platform.h"

namespace lumivale {

inline constexpr std::chrono::seconds FETCH_TIMEOUT{15};

std::optional<WordList> fetch_words(HttpClient& http, const std::string& url,
                                    std::chrono::seconds timeout = FETCH_TIMEOUT);
std::string words_fingerprint(const WordList& words);
bool words_equal(const WordList& a, const WordList& b);

}  // namespace lumivale
