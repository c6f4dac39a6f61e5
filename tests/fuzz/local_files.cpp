// The three files, each holding the input's bytes, read as the program reads
// them at start: the list, the address and the settings it ends up with, and
// the texts it would write back.
#include <filesystem>
#include <fstream>
#include <random>

#include "common/text.h"
#include "data/local_files.h"
#include "tests/fuzz/fuzz_check.h"

using namespace lumivale;
namespace fs = std::filesystem;

namespace {

// A private directory tree with a random suffix, so that parallel runs do not share files. APPDATA
// is pointed into it, and the destructor removes it, ignoring errors.
struct Folders {
    fs::path root, program, user;
    Folders() {
        root = fs::temp_directory_path() / ("lumivale-fuzz-" + std::to_string(std::random_device{}()));
        program = root / "program";
        user = root / "appdata" / "Lumivale";
        fs::create_directories(program);
        fs::create_directories(user);
        ::setenv("APPDATA", (root / "appdata").c_str(), 1);
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Truncation drops the previous input's bytes, and the stream closes on return, so the loaders see
// the whole file.
void write(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool only_objects(const WordList& words) {
    if (!words.is_array()) return false;
    for (const auto& e : words)
        if (!e.is_object()) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the tree is made once and reused by later inputs in the process.
    static Folders folders;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"words-cache.json", "settings.json"}) write(folders.user / name, bytes);
    write(folders.program / "words.json", bytes);

    // As an editor may have saved it: with a byte-order mark, or in UTF-16.
    const std::optional<std::string> text = saved_text_as_utf8(std::string(bytes));
    // All three files hold the same bytes, so this one value predicts every result below. Text
    // that cannot be decoded or parsed leaves it empty.
    const std::optional<Json> value = text ? parse_strict_json(*text) : std::nullopt;
    const Config config = load_config(file_places(folders.program));
    FUZZ_CHECK(only_objects(config.words));
    // The cache is the list itself, while the shipped file keeps its list under "words" in an
    // object. A non-empty cache wins; an input such as [1] can never fill `shipped`, as it is not
    // an object.
    const WordList cached = value ? entries_only(*value) : WordList::array();
    WordList shipped = WordList::array();
    if (value && value->is_object())
        if (auto it = value->find("words"); it != value->end()) shipped = entries_only(*it);
    FUZZ_CHECK(config.words == (cached.empty() ? shipped : cached));
    // An empty string still counts as an address; a number or null does not. contains() must come
    // before the const [] lookup, which cannot add a missing key.
    const bool has_address = value && value->is_object() && value->contains("gasUrl") &&
                             (*value)["gasUrl"].is_string();
    FUZZ_CHECK(config.gas_url.has_value() == has_address);

    const Json settings = load_settings(file_places(folders.program));
    // Any valid JSON comes back unchanged, even an array or a number, so the interval and mode
    // readers below must cope with values that are not objects.
    FUZZ_CHECK(settings == (value ? *value : Json::object()));
    FUZZ_CHECK(interval_from_settings(settings) >= 1);
    const DisplayMode mode = display_mode_from_settings(settings);
    FUZZ_CHECK(mode == DisplayMode::overlay || mode == DisplayMode::taskbar);

    // The writers' texts read back as what was written.
    const std::optional<Json> cache_back = parse_strict_json(cache_text(config.words));
    FUZZ_CHECK(cache_back && WordList(*cache_back) == config.words);
    const std::string settings_bytes = settings_text(settings);
    // Text beyond ASCII has to be written as escapes: a raw é would be the bytes 0xC3 0xA9 and
    // fail here.
    for (char c : settings_bytes) FUZZ_CHECK(static_cast<unsigned char>(c) < 0x7F);
    const std::optional<Json> settings_back = parse_strict_json(settings_bytes);
    FUZZ_CHECK(settings_back && *settings_back == settings);
    return 0;
}
