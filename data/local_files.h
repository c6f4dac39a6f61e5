// The shipped list, the per-user cache and the settings file: where they
// live, how they are read with their fallbacks, and how they are written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/display_mode.h"
#include "common/json_reader.h"
#include "platform/http_client.h"

namespace lumivale {

// The largest shipped list, cache or settings file that is read: the bound
// of the endpoint's answer, which the cache is made from.
inline constexpr std::size_t LOCAL_FILE_LIMIT = HTTP_BODY_LIMIT;

struct Config {
    WordList words = WordList::array();
    std::optional<std::string> gas_url;  // absent when the shipped file has no text there
};

// Where the program's files are: found once, at start, from the folder of
// the program's executable, and handed to what reads and writes them.
struct FilePlaces {
    std::filesystem::path program_dir;  // the executable's folder
    std::filesystem::path user_dir;     // the per-user folder

    std::filesystem::path settings() const { return user_dir / "settings.json"; }
    std::filesystem::path words_cache() const { return user_dir / "words-cache.json"; }
    // The shipped list: beside the executable, else in the installed data
    // folder; nothing when neither holds one.
    std::optional<std::filesystem::path> bundled_words() const;
};

// The places of a program whose executable is in `program_dir`. The
// per-user folder is the program's own in the system's folder for per-user
// settings, or the program's folder where the environment names none.
FilePlaces file_places(const std::filesystem::path& program_dir);

Config load_config(const FilePlaces& places);
WordList load_local_words(const FilePlaces& places, const WordList& fallback);
Json load_settings(const FilePlaces& places);

// Throw std::runtime_error when the file cannot be written; the file on disk
// is then the old one, whole.
void save_settings(const FilePlaces& places, const Json& settings);
void save_words_cache(const FilePlaces& places, const WordList& words);

// The exact layouts of the two files.
std::string settings_text(const Json& settings);
const std::string& cache_text(const WordList& words);

// How the constructor reads the saved settings.
int interval_from_settings(const Json& settings);
DisplayMode display_mode_from_settings(const Json& settings);

}  // namespace lumivale
