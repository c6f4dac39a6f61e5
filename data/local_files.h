// The shipped list, the per-user cache and the settings file: where they
// live, how they are read with their fallbacks, and how they are written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/display_mode.h"
#include "common/json_reader.h"
#include "platform/platform.h"

namespace lumivale {

// The largest shipped list, cache or settings file that is read: the bound
// of the endpoint's answer, which the cache is made from.
inline constexpr std::size_t LOCAL_FILE_LIMIT = HTTP_BODY_LIMIT;

struct Config {
    WordList words = WordList::array();
    std::optional<std::string> gas_url;  // absent when the shipped file has no text there
};

std::filesystem::path app_dir();
// Tests point the program directory elsewhere; empty restores the real one.
void set_app_dir_for_testing(const std::filesystem::path& dir);

std::optional<std::filesystem::path> bundled_words_path();
std::filesystem::path words_cache_path();
std::filesystem::path settings_path();

Config load_config();
WordList load_local_words(const WordList& fallback);
Json load_settings();

// Throw std::runtime_error when the file cannot be written; the file on disk
// is then the old one, whole.
void save_settings(const Json& settings);
void save_words_cache(const WordList& words);

// The exact layouts of the two files.
std::string settings_text(const Json& settings);
std::string cache_text(const WordList& words);

// How the constructor reads the saved settings.
int interval_from_settings(const Json& settings);
DisplayMode display_mode_from_settings(const Json& settings);

}  // namespace lumivale
