// The three files: where they are, what the readers accept, and the exact
// bytes the writers leave.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/local_files.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

#ifdef _WIN32
// Checks the paths, readers and writers of the settings, the word cache and the shipped word list
// on real files in a ScratchDirs. Reader tests put a text on disk, load it and compare the result,
// often from tables whose rows each get folders of their own; layout tests compare a whole text
// with lines(), which joins with NL. The folder comes from environment variables looked up again
// when places() is called, so tests that use set_env build their ScratchDirs first.
const std::string NL = "\r\n";
// _putenv_s removes a variable when given an empty value, so an empty v means "not set" here, as
// the unsetenv in the other branch makes it do there.
void set_env(const char* name, const std::string& v) { _putenv_s(name, v.c_str()); }
#else
const std::string NL = "\n";
void set_env(const char* name, const std::string& v) {
    if (v.empty())
        ::unsetenv(name);
    else
        ::setenv(name, v.c_str(), 1);
}
#endif

// Puts NL between lines and none after the last: "{" and "}" give "{", NL, "}". The separator
// depends on out holding something already, so the first line must not be empty.
std::string lines(std::initializer_list<const char*> ls) {
    std::string out;
    for (const char* l : ls) out += (out.empty() ? "" : NL) + std::string(l);
    return out;
}

}  // namespace

TEST(Paths, AppdataFolderOrProgramFolder) {
    ScratchDirs dirs;
    EXPECT_EQ(dirs.places().settings(), dirs.appdata / "Lumivale" / "settings.json");
    EXPECT_EQ(dirs.places().words_cache(), dirs.appdata / "Lumivale" / "words-cache.json");
    // Each variable is cleared before the next is tried, which gives the order of lookup: APPDATA,
    // then XDG_CONFIG_HOME, then .config under HOME, then the program folder.
    set_env("APPDATA", "");
#ifndef _WIN32
    set_env("XDG_CONFIG_HOME", (dirs.root / "xdg").string());
    EXPECT_EQ(dirs.places().settings(), dirs.root / "xdg" / "Lumivale" / "settings.json");
    set_env("XDG_CONFIG_HOME", "");
    set_env("HOME", (dirs.root / "home").string());
    EXPECT_EQ(dirs.places().words_cache(), dirs.root / "home" / ".config" / "Lumivale" / "words-cache.json");
    set_env("HOME", "");
#endif
    EXPECT_EQ(dirs.places().settings(), dirs.program / "settings.json");
}

TEST(Paths, FirstSettingCreatesTheUserFolder) {
    Harness h;
    auto& tray = h.start();
    EXPECT_FALSE(std::filesystem::exists(h.dirs.user()));  // nothing is written at start
    tray.set_interval(60);
    EXPECT_TRUE(std::filesystem::is_regular_file(h.dirs.user() / "settings.json"));
}

TEST(Paths, ShippedListBesideTheExecutableFirst) {
    ScratchDirs dirs;
    EXPECT_FALSE(dirs.places().bundled_words());
    // An empty object is enough: the lookup asks whether the file is there, not whether it holds a
    // usable list.
    dirs.write(dirs.program / "words.json", "{}");
    EXPECT_EQ(dirs.places().bundled_words(), dirs.program / "words.json");
#ifndef _WIN32
    // Installed: <prefix>/bin/lumivale with <prefix>/share/lumivale/words.json.
    dirs.write(dirs.root / "prefix" / "share" / "lumivale" / "words.json", "{}");
    EXPECT_EQ(file_places(dirs.root / "prefix" / "bin").bundled_words(),
              dirs.root / "prefix" / "share" / "lumivale" / "words.json");
#endif
}

// A cache replaces the shipped words only when it is strict JSON, an array, and holds at least one
// object. The gas_url comes from the shipped file either way, so "usable cache wins" still expects
// the shipped one. In a row, nothing for a text means no such file, and an empty first_word means
// an empty list.
TEST(Readers, WhichListTheProgramStartsWith) {
    const std::string shipped = R"({"words":[{"word":"光","url":"https://a/"}],"gasUrl":"https://end/"})";
    struct Case {
        const char* name;
        std::optional<std::string> shipped, cache;
        std::string first_word;
        std::optional<std::string> gas_url;
    } cases[] = {
        {"nothing at all", std::nullopt, std::nullopt, "", std::nullopt},
        {"shipped only", shipped, std::nullopt, "光", "https://end/"},
        {"usable cache wins", shipped, R"([{"word":"影"}])", "影", "https://end/"},
        {"cache without shipped list", std::nullopt, R"([{"word":"影","url":"u"}])", "影", std::nullopt},
        {"empty cache array", shipped, "[]", "光", "https://end/"},
        {"cache is an object", shipped, R"({"words":[{"word":"影"}]})", "光", "https://end/"},
        {"cache cut short", shipped, R"([{"word":"影","ur)", "光", "https://end/"},
        {"cache with BOM", shipped, "\xEF\xBB\xBF[{\"word\":\"影\"}]", "光", "https://end/"},
        {"cache not UTF-8", shipped, "[{\"word\":\"\xff\xfe\"}]", "光", "https://end/"},
        {"cache of non-objects only", shipped, "[1, \"x\", null]", "光", "https://end/"},
        {"shipped not JSON", "{words:", std::nullopt, "", std::nullopt},
        {"shipped not an object", R"([{"word":"光"}])", std::nullopt, "", std::nullopt},
        {"shipped words not an array", R"({"words":{"word":"光"},"gasUrl":"https://e/"})", std::nullopt, "",
         "https://e/"},
        {"gasUrl null", R"({"words":[],"gasUrl":null})", std::nullopt, "", std::nullopt},
        {"gasUrl not text", R"({"words":[],"gasUrl":7})", std::nullopt, "", std::nullopt},
        {"two values", shipped + "{}", std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        ScratchDirs dirs;
        if (c.shipped) dirs.write(dirs.program / "words.json", *c.shipped);
        if (c.cache) dirs.write(dirs.user() / "words-cache.json", *c.cache);
        Config config = load_config(dirs.places());
        ASSERT_TRUE(config.words.is_array()) << c.name;
        if (c.first_word.empty()) {
            EXPECT_TRUE(config.words.empty()) << c.name;
        } else {
            ASSERT_FALSE(config.words.empty()) << c.name;
            EXPECT_EQ(member_text(config.words[0], "word"), c.first_word) << c.name;
        }
        // A missing, null or non-text gasUrl gives nothing, while words of the wrong kind do not
        // cost the file its gasUrl.
        EXPECT_EQ(config.gas_url, c.gas_url) << c.name;
    }
}

TEST(Readers, CacheEntriesKeepEveryMemberAndNonObjectsAreDropped) {
    ScratchDirs dirs;
    dirs.write(dirs.user() / "words-cache.json", R"([{"z":1,"word":"影","a":[]}, 5, {"word":"光"}])");
    // The fallback list is empty, so both entries must have come from the cache; the 5 between
    // them is skipped without spoiling the rest.
    WordList list = load_local_words(dirs.places(), WordList::array());
    ASSERT_EQ(list.size(), 2u);
    // Comparing the dump checks the order of members too: z stays ahead of word, as in the file.
    EXPECT_EQ(list[0].dump(), R"({"z":1,"word":"影","a":[]})");
    EXPECT_EQ(member_text(list[1], "url"), "");
}

TEST(Readers, SettingsFileFallbacks) {
    struct Case {
        std::optional<std::string> text;
        bool defaults;
    } cases[] = {
        {std::nullopt, true},
        {"", true},
        {"{\"intervalSeconds\": 60,}", true},
        {"\xEF\xBB\xBF{\"intervalSeconds\": 60}", true},
        {"{\"intervalSeconds\": 60} x", true},
        {"[60]", true},
        {"{\"intervalSeconds\": 60}", false},
    };
    for (const auto& c : cases) {
        ScratchDirs dirs;
        if (c.text) dirs.write(dirs.user() / "settings.json", *c.text);
        Json settings = load_settings(dirs.places());
        // 60 can only come from the file and 30 only from the default, so one number tells whether
        // the text was accepted. A trailing comma, a byte-order mark or anything after the value
        // makes the text unusable, and a valid array is refused for not being an object.
        EXPECT_EQ(interval_from_settings(settings), c.defaults ? 30 : 60) << c.text.value_or("<none>");
    }
}

TEST(Readers, FilesPastTheSizeBoundAreUnusable) {
    // Valid texts padded with spaces to a given size: only the size decides.
    const auto padded = [](std::string text, std::size_t size) {
        // White space after a JSON value is allowed, so the padding changes the size and leaves
        // the text valid.
        text.resize(size, ' ');
        return text;
    };
    struct Case {
        const char* file;
        std::size_t size;
        bool read;
    } cases[] = {
        {"settings.json", LOCAL_FILE_LIMIT, true},
        {"settings.json", LOCAL_FILE_LIMIT + 1, false},
        {"words-cache.json", LOCAL_FILE_LIMIT, true},
        {"words-cache.json", LOCAL_FILE_LIMIT + 1, false},
    };
    // The bound is inclusive: a file of exactly LOCAL_FILE_LIMIT bytes is read, and one byte more
    // gives the fallback, 30 for the settings and 光 for the words.
    for (const Case& c : cases) {
        ScratchDirs dirs;
        const bool settings = std::string(c.file) == "settings.json";
        dirs.write(dirs.user() / c.file,
                   padded(settings ? R"({"intervalSeconds": 60})" : R"([{"word":"影"}])", c.size));
        if (settings)
            EXPECT_EQ(interval_from_settings(load_settings(dirs.places())), c.read ? 60 : 30) << c.size;
        else
            EXPECT_EQ(load_local_words(dirs.places(), Json::parse(R"([{"word":"光"}])"))[0]["word"], c.read ? "影" : "光") << c.size;
    }
    // 50 MB, sparse: refused from its size alone.
    ScratchDirs dirs;
    dirs.write(dirs.user() / "settings.json", R"({"intervalSeconds": 60})");
    std::filesystem::resize_file(dirs.user() / "settings.json", 50'000'000);
    // An unusable file gives an object with no members, not an error and not null.
    EXPECT_EQ(load_settings(dirs.places()), Json::object());
}

// 12.9 is cut to 12; 0.5 would be cut to 0, which is not positive, so it gives 30. A number too
// large for an int stops at the maximum, 1e300 giving 2147483647. Text and booleans are not
// converted, so "60" gives 30 as well. The mode must match taskbar exactly, case included; the
// other values here mean overlay.
TEST(Settings, IntervalAndModeAsTheConstructorReadsThem) {
    struct Case {
        const char* json;
        int interval;
        DisplayMode mode;
    } cases[] = {
        {R"({})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":null})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":false})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":0})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":""})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":[]})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":{}})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":45})", 45, DisplayMode::overlay},
        {R"({"intervalSeconds":5})", 5, DisplayMode::overlay},
        {R"({"intervalSeconds":600})", 600, DisplayMode::overlay},
        {R"({"intervalSeconds":12.9})", 12, DisplayMode::overlay},
        {R"({"intervalSeconds":30.0})", 30, DisplayMode::overlay},
        // Not positive, or not a number: the timer needs a positive count.
        {R"({"intervalSeconds":-5})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":0.5})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":true})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":"60"})", 30, DisplayMode::overlay},
        {R"({"intervalSeconds":1e300})", 2147483647, DisplayMode::overlay},
        {R"({"displayMode":"taskbar"})", 30, DisplayMode::taskbar},
        {R"({"displayMode":"overlay"})", 30, DisplayMode::overlay},
        {R"({"displayMode":"Taskbar"})", 30, DisplayMode::overlay},
        {R"({"displayMode":1})", 30, DisplayMode::overlay},
    };
    for (const auto& c : cases) {
        Json settings = Json::parse(c.json);
        EXPECT_EQ(interval_from_settings(settings), c.interval) << c.json;
        EXPECT_EQ(display_mode_from_settings(settings), c.mode) << c.json;
    }
    // Valid JSON that is not an object gives the defaults, even the bare text "taskbar", which
    // would be a good mode as a member.
    EXPECT_EQ(interval_from_settings(Json::array({1})), 30);
    EXPECT_EQ(display_mode_from_settings("taskbar"), DisplayMode::overlay);
}

TEST(Settings, ConstructorTakesModeAndIntervalButNeverOpenAtLogin) {
    Harness h;
    h.write_settings(R"({"intervalSeconds": 45, "openAtLogin": true, "displayMode": "taskbar", "extra": 1})");
    auto& tray = h.start();
    EXPECT_EQ(tray.interval_seconds.load(), 45);
    EXPECT_EQ(tray.display_mode.load(), DisplayMode::taskbar);
    EXPECT_FALSE(tray.open_at_login.load());  // the login store holds no entry
    // The next write records the state in memory and drops the extra member.
    tray._persist_settings();
    // The file said openAtLogin true, yet false is saved: the value comes from the login store
    // read at start, and the old text is replaced rather than merged.
    EXPECT_EQ(ScratchDirs::read(h.dirs.user() / "settings.json"),
              lines({"{", R"(  "intervalSeconds": 45,)", R"(  "openAtLogin": false,)", R"(  "displayMode": "taskbar")",
                     "}"}));
}

TEST(Layout, SettingsFileByteForByte) {
    Harness h;
    h.fake.login.values["Lumivale"] = "x";
    auto& tray = h.start();
    // The fields are set directly, not through set_interval, so the save under test is the
    // _persist_settings call below.
    tray.interval_seconds = 60;
    tray.display_mode = DisplayMode::taskbar;
    ASSERT_TRUE(tray.open_at_login.load());
    tray._persist_settings();
    EXPECT_EQ(ScratchDirs::read(h.dirs.user() / "settings.json"),
              lines({"{", R"(  "intervalSeconds": 60,)", R"(  "openAtLogin": true,)", R"(  "displayMode": "taskbar")",
                     "}"}));
}

TEST(Layout, SettingsTextIsPureAscii) {
    Json s = Json::object();
    // DEL is escaped although it is ASCII. 😀 is U+1F600, above U+FFFF, so it takes a surrogate
    // pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give d83d and lower ten 0x200
    // give de00.
    s["k"] = "語\x7f😀\t\"\\\x01";
    EXPECT_EQ(settings_text(s), lines({"{", R"(  "k": "\u8a9e\u007f\ud83d\ude00\t\"\\\u0001")", "}"}));
}

TEST(Layout, CacheKeepsUtf8AndNesting) {
    WordList list = Json::parse(R"([{"word":"語彙","url":"https://a/","tags":[],"meta":{},"n":[1,{"x":null}]}])");
    EXPECT_EQ(cache_text(list), lines({
                                    "[",
                                    "  {",
                                    R"(    "word": "語彙",)",
                                    R"(    "url": "https://a/",)",
                                    R"(    "tags": [],)",
                                    R"(    "meta": {},)",
                                    R"(    "n": [)",
                                    "      1,",
                                    "      {",
                                    R"(        "x": null)",
                                    "      }",
                                    "    ]",
                                    "  }",
                                    "]",
                                }));
    EXPECT_EQ(cache_text(Json::array({Json{{"word", "a\u007f\b\f\n\r\t\x1f"}}})),
              lines({"[", "  {", "    \"word\": \"a\x7f\\b\\f\\n\\r\\t\\u001f\"", "  }", "]"}));
}

TEST(Layout, CacheRoundTripsThroughTheReader) {
    ScratchDirs dirs;
    WordList list = Json::parse(R"([{"word":"語彙","url":"https://a/","extra":1.5},{"word":"光"}])");
    save_words_cache(dirs.places(), list);
    const std::string text = ScratchDirs::read(dirs.user() / "words-cache.json");
    EXPECT_NE(text.find("語彙"), std::string::npos);
    EXPECT_NE(text.back(), '\n');
    // With an empty fallback, equality shows that the file was read, that the extra member
    // survived, and that no url was added to the second entry.
    EXPECT_EQ(load_local_words(dirs.places(), WordList::array()), list);
}

TEST(Writers, FailureLeavesTheOldFileWhole) {
    ScratchDirs dirs;
    save_settings(dirs.places(), Json{{"intervalSeconds", 15}});
    const std::string before = ScratchDirs::read(dirs.user() / "settings.json");
    // A file where the folder should be: the folder cannot be made.
    dirs.write(dirs.root / "blocked", "x");
    // places() is asked again on the next line and now leads below a regular file, so creating the
    // folder fails.
    set_env("APPDATA", (dirs.root / "blocked").string());
    // A failed save must come out as std::runtime_error: settings_writer catches that type to exit
    // with status 2.
    EXPECT_THROW(save_settings(dirs.places(), Json{{"intervalSeconds", 60}}), std::runtime_error);
    EXPECT_EQ(ScratchDirs::read(dirs.user() / "settings.json"), before);
}
