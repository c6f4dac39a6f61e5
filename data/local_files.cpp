#include "data/local_files.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>

#include "common/program.h"
#include "platform/platform.h"

namespace lumivale {

namespace fs = std::filesystem;

namespace {

std::mutex& app_dir_override_lock() {
    static std::mutex m;
    return m;
}
fs::path& app_dir_override() {
    static fs::path p;
    return p;
}

std::mutex& cache_write_lock() {
    static std::mutex m;
    return m;
}

bool regular_file(const fs::path& p) { return is_regular_file_at(p); }

// A file past the bound is unusable, as an answer of the endpoint past it
// is: no list or settings file of the program comes near it.
std::optional<std::string> read_whole(const fs::path& p) { return read_file_contents(p, LOCAL_FILE_LIMIT); }

std::optional<Json> read_json_file(const fs::path& p) {
    if (!regular_file(p)) return std::nullopt;
    auto text = read_whole(p);
    if (!text) return std::nullopt;
    return parse_strict_json(*text);
}

// The folder of the per-user files.
fs::path user_data_dir() {
    if (auto root = user_settings_root()) return *root / PROGRAM_NAME;
    return app_dir();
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

void set_app_dir_for_testing(const fs::path& dir) {
    std::lock_guard lock(app_dir_override_lock());
    app_dir_override() = dir;
}

fs::path app_dir() {
    {
        std::lock_guard lock(app_dir_override_lock());
        if (!app_dir_override().empty()) return app_dir_override();
    }
    return executable_path().parent_path();
}

std::optional<fs::path> bundled_words_path() {
    const fs::path dir = app_dir();
    if (regular_file(dir / "words.json")) return dir / "words.json";
    if (auto shared = installed_data_dir(dir); shared && regular_file(*shared / "words.json"))
        return *shared / "words.json";
    return std::nullopt;
}

fs::path words_cache_path() { return user_data_dir() / "words-cache.json"; }

fs::path settings_path() { return user_data_dir() / "settings.json"; }

Config load_config() {
    Config config;
    Json shipped = Json::object();
    if (auto path = bundled_words_path()) {
        // A shipped file that cannot be read, is not JSON or is no object
        // counts as missing.
        if (auto value = read_json_file(*path); value && value->is_object()) shipped = std::move(*value);
    }
    WordList shipped_words = WordList::array();
    if (auto it = shipped.find("words"); it != shipped.end()) shipped_words = entries_only(*it);
    config.words = load_local_words(shipped_words);
    if (auto it = shipped.find("gasUrl"); it != shipped.end() && it->is_string())
        config.gas_url = it->get<std::string>();
    return config;
}

WordList load_local_words(const WordList& fallback) {
    auto value = read_json_file(words_cache_path());
    if (!value) return fallback;
    WordList cached = entries_only(*value);
    if (cached.empty()) return fallback;
    return cached;
}

Json load_settings() {
    auto value = read_json_file(settings_path());
    if (!value) return Json::object();
    return std::move(*value);
}

std::string settings_text(const Json& settings) {
    // ensure_ascii escapes everything outside ASCII and U+007F with lowercase
    // hex, surrogate pairs beyond U+FFFF.
    return with_platform_line_endings(settings.dump(2, ' ', true));
}

std::string cache_text(const WordList& words) {
    return with_platform_line_endings(words.dump(2, ' ', false));
}

void save_settings(const Json& settings) { write_file(settings_path(), settings_text(settings)); }

void save_words_cache(const WordList& words) {
    std::lock_guard lock(cache_write_lock());
    write_file(words_cache_path(), cache_text(words));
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
