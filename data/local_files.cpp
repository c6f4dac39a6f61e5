#include "data/local_files.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>

#include "common/program.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace lumivale {

namespace fs = std::filesystem;

namespace {

std::mutex& cache_write_lock() {
    static std::mutex m;
    return m;
}

bool regular_file(const fs::path& p) { return is_regular_file_at(p); }

// A file past the bound is unusable, as an answer of the endpoint past it
// is: no list or settings file of the program comes near it.
std::optional<std::string> read_whole(const fs::path& p) { return read_file_contents(p, LOCAL_FILE_LIMIT); }

// The file's text as UTF-8; nothing when it is missing, too large or in no
// encoding an editor saves.
std::optional<std::string> read_text_file(const fs::path& p) {
    if (!regular_file(p)) return std::nullopt;
    auto bytes = read_whole(p);
    if (!bytes) return std::nullopt;
    // Editors save with a byte-order mark, or as UTF-16 (Notepad's "Unicode").
    return saved_text_as_utf8(std::move(*bytes));
}

std::optional<Json> read_json_file(const fs::path& p) {
    auto text = read_text_file(p);
    if (!text) return std::nullopt;
    return parse_strict_json(*text);
}

std::string with_platform_line_endings(std::string text) {
    const std::string_view end = text_line_end();
    if (end == "\n") return text;
    // Strings in JSON text hold no raw line feed, so every one is a line end.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

void write_file(const fs::path& target, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create " + target.parent_path().string());
    replace_file_contents(target, bytes);
}

}  // namespace

FilePlaces file_places(const fs::path& program_dir) {
    FilePlaces places{program_dir, program_dir};
    if (auto root = user_settings_root()) places.user_dir = *root / PROGRAM_NAME;
    return places;
}

std::optional<fs::path> FilePlaces::bundled_words() const {
    if (regular_file(program_dir / "words.json")) return program_dir / "words.json";
    if (auto shared = installed_data_dir(program_dir); shared && regular_file(*shared / "words.json"))
        return *shared / "words.json";
    return std::nullopt;
}

Config load_config(const FilePlaces& places) {
    Config config;
    // The shipped file is read as text: a list of its size as a tree of
    // values would cost many times its text. A shipped file that cannot be
    // read, is not JSON or is no object counts as missing.
    WordList shipped_words = WordList::array();
    if (auto path = places.bundled_words()) {
        const std::optional<std::string> text = read_text_file(*path);
        if (text && is_strict_json(*text) && text->find_first_not_of(" \t\r\n") == text->find('{')) {
            if (auto words = member_value(*text, "words"))
                if (auto list = WordList::parse(*words)) shipped_words = std::move(*list);
            if (auto url = member_value(*text, "gasUrl"))
                if (auto value = parse_strict_json(*url); value && value->is_string())
                    config.gas_url = value->get<std::string>();
        }
    }
    config.words = load_local_words(places, shipped_words);
    return config;
}

WordList load_local_words(const FilePlaces& places, const WordList& fallback) {
    auto text = read_text_file(places.words_cache());
    if (!text) return fallback;
    std::optional<WordList> cached = WordList::parse(*text);
    if (!cached || cached->empty()) return fallback;
    return std::move(*cached);
}

Json load_settings(const FilePlaces& places) {
    auto value = read_json_file(places.settings());
    if (!value) return Json::object();
    return std::move(*value);
}

std::string settings_text(const Json& settings) {
    // ensure_ascii escapes everything outside ASCII and U+007F with lowercase
    // hex, surrogate pairs beyond U+FFFF.
    return with_platform_line_endings(settings.dump(2, ' ', true));
}

const std::string& cache_text(const WordList& words) {
    // Compact: the text is never longer than the answer it came from, so it
    // is read back within the same bound; and it is written as it is held.
    return words.text();
}

void save_settings(const FilePlaces& places, const Json& settings) {
    write_file(places.settings(), settings_text(settings));
}

void save_words_cache(const FilePlaces& places, const WordList& words) {
    std::lock_guard lock(cache_write_lock());
    write_file(places.words_cache(), cache_text(words));
}

int interval_from_settings(const Json& settings) {
    constexpr int fallback = 30;
    if (!settings.is_object()) return fallback;
    auto it = settings.find("intervalSeconds");
    if (it == settings.end() || !it->is_number()) return fallback;
    const double value = std::trunc(it->get<double>());
    // The timer needs a positive number of seconds.
    if (!(value >= 1)) return fallback;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

DisplayMode display_mode_from_settings(const Json& settings) {
    if (!settings.is_object()) return DisplayMode::overlay;
    auto it = settings.find("displayMode");
    if (it == settings.end() || !it->is_string()) return DisplayMode::overlay;
    return parse_display_mode(it->get<std::string>()).value_or(DisplayMode::overlay);
}

}  // namespace lumivale
