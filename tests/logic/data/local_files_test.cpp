// The three files: where they are, what the readers accept, and the exact
// bytes the writers leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>

#include "common/text.h"
#include "data/local_files.h"
#include "data/refresh.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "platform/process.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

#ifdef _WIN32
// The line end expected in the settings text. lines() joins with it, so one byte-for-byte
// expectation serves both platforms.
const std::string NL = "\r\n";
// _putenv_s with an empty value removes the variable, so set_env(name, "") means "not set" here
// just as in the other branch.
void set_env(const char* name, const std::string& v) { _putenv_s(name, v.c_str()); }
#else
const std::string NL = "\n";
void set_env(const char* name, const std::string& v) {
    // An empty value removes the variable instead of leaving it set to nothing. The path tests
    // rely on this to take away one candidate folder after another.
    if (v.empty())
        ::unsetenv(name);
    else
        ::setenv(name, v.c_str(), 1);
}
#endif

// Joins the lines with NL between them and none after the last, so an expectation built here also
// demands that the file ends without a line end.
std::string lines(std::initializer_list<const char*> ls) {
    std::string out;
    for (const char* l : ls) out += (out.empty() ? "" : NL) + std::string(l);
    return out;
}

}  // namespace

// Takes the environment variables away step by step and asks places() anew after each change. The
// order found is APPDATA, then outside Windows XDG_CONFIG_HOME and HOME/.config, and last the
// program folder.
TEST(Paths, AppdataFolderOrProgramFolder) {
    ScratchDirs dirs;
    EXPECT_EQ(dirs.places().settings(), dirs.appdata / "Lumivale" / "settings.json");
    EXPECT_EQ(dirs.places().words_cache(), dirs.appdata / "Lumivale" / "words-cache.json");
    // APPDATA must be gone before the others are tried, or the answer could still come from it.
    set_env("APPDATA", "");
#ifndef _WIN32
    set_env("XDG_CONFIG_HOME", (dirs.root / "xdg").string());
    EXPECT_EQ(dirs.places().settings(), dirs.root / "xdg" / "Lumivale" / "settings.json");
    set_env("XDG_CONFIG_HOME", "");
    // XDG_CONFIG_HOME was emptied just before, so the path can now come from HOME, with .config
    // put between.
    set_env("HOME", (dirs.root / "home").string());
    EXPECT_EQ(dirs.places().words_cache(), dirs.root / "home" / ".config" / "Lumivale" / "words-cache.json");
    set_env("HOME", "");
#endif
    // With no variable left the file lies directly in the program folder, without a Lumivale
    // folder around it.
    EXPECT_EQ(dirs.places().settings(), dirs.program / "settings.json");
}

TEST(Paths, FirstSettingCreatesTheUserFolder) {
    Harness h;
    auto& tray = h.start();
    EXPECT_FALSE(std::filesystem::exists(h.dirs.user()));  // nothing is written at start
    // The write is done by the time set_interval returns: the next line looks for the file without
    // waiting for anything.
    tray.set_interval(60);
    EXPECT_TRUE(std::filesystem::is_regular_file(h.dirs.user() / "settings.json"));
}

TEST(Paths, ShippedListBesideTheExecutableFirst) {
    ScratchDirs dirs;
    // With no words.json in place the result is an empty optional, not a path to a file that does
    // not exist.
    EXPECT_FALSE(dirs.places().bundled_words());
    // The file's presence decides, not its content: an empty object holds no words and is still
    // found.
    dirs.write(dirs.program / "words.json", "{}");
    EXPECT_EQ(dirs.places().bundled_words(), dirs.program / "words.json");
#ifndef _WIN32
    // Installed: <prefix>/bin/lumivale with <prefix>/share/lumivale/words.json.
    dirs.write(dirs.root / "prefix" / "share" / "lumivale" / "words.json", "{}");
    // No words.json is put into bin, so the search goes on to share/lumivale beside it, reckoned
    // from the program folder that is passed in.
    EXPECT_EQ(file_places(dirs.root / "prefix" / "bin").bundled_words(),
              dirs.root / "prefix" / "share" / "lumivale" / "words.json");
#endif
}

// Words and gasUrl are settled apart. The cache supplies the words when it is a valid array with
// at least one object in it, otherwise the shipped list does; gasUrl comes from the shipped file
// even when the cache wins.
TEST(Readers, WhichListTheProgramStartsWith) {
    // The shipped list says 光 and the cache rows say 影, so the first word alone tells which file
    // was used.
    const std::string shipped = R"({"words":[{"word":"光","url":"https://a/"}],"gasUrl":"https://end/"})";
    struct Case {
        const char* name;
        // The text of each file; nullopt means that the file is not written at all, which is a
        // different case from an unusable text.
        std::optional<std::string> shipped, cache;
        // Empty when the program should start with an empty list.
        std::string first_word;
        // Read on its own: a shipped file whose words are no array still gives its gasUrl, while
        // null or a number counts as none.
        std::optional<std::string> gas_url;
    } cases[] = {
        {"nothing at all", std::nullopt, std::nullopt, "", std::nullopt},
        {"shipped only", shipped, std::nullopt, "光", "https://end/"},
        {"usable cache wins", shipped, R"([{"word":"影"}])", "影", "https://end/"},
        {"cache without shipped list", std::nullopt, R"([{"word":"影","url":"u"}])", "影", std::nullopt},
        {"empty cache array", shipped, "[]", "光", "https://end/"},
        {"cache is an object", shipped, R"({"words":[{"word":"影"}]})", "光", "https://end/"},
        {"cache cut short", shipped, R"([{"word":"影","ur)", "光", "https://end/"},
        {"cache with BOM", shipped, "\xEF\xBB\xBF[{\"word\":\"影\"}]", "影", "https://end/"},
        {"cache with BOM, not UTF-8", shipped, "\xEF\xBB\xBF[{\"word\":\"\xff\"}]", "光", "https://end/"},
        {"cache with two BOMs", shipped, "\xEF\xBB\xBF\xEF\xBB\xBF[{\"word\":\"影\"}]", "光", "https://end/"},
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
        // A new set of folders for each row, so that no file of an earlier row can serve as a
        // later one's cache or shipped list.
        ScratchDirs dirs;
        if (c.shipped) dirs.write(dirs.program / "words.json", *c.shipped);
        if (c.cache) dirs.write(dirs.user() / "words-cache.json", *c.cache);
        Config config = load_config(dirs.places());
        // The list is an array even when no file could be used, so callers can iterate over it
        // without asking first.
        ASSERT_TRUE(config.words.is_array()) << c.name;
        if (c.first_word.empty()) {
            EXPECT_TRUE(config.words.empty()) << c.name;
        } else {
            // Ends the test here on an empty list, because the next line takes element 0.
            ASSERT_FALSE(config.words.empty()) << c.name;
            EXPECT_EQ(member_text(config.words[0], "word"), c.first_word) << c.name;
        }
        EXPECT_EQ(config.gas_url, c.gas_url) << c.name;
    }
}

TEST(Readers, CacheEntriesKeepEveryMemberAndNonObjectsAreDropped) {
    ScratchDirs dirs;
    dirs.write(dirs.user() / "words-cache.json", R"([{"z":1,"word":"影","a":[]}, 5, {"word":"光"}])");
    // The second argument is the list to fall back on. It is empty here, so the two entries found
    // below can only come from the cache.
    WordList list = load_local_words(dirs.places(), WordList::array());
    ASSERT_EQ(list.size(), 2u);
    // The dump shows that members the program has no use for, such as z and a, survive in the
    // order of the file.
    EXPECT_EQ(list[0].dump(), R"({"z":1,"word":"影","a":[]})");
    // The second entry has no url: member_text gives empty text for a missing member and does not
    // fail.
    EXPECT_EQ(member_text(list[1], "url"), "");
}

namespace {

// The text in UTF-16 of the given byte order, after its mark when `mark`.
std::string utf16(std::string_view utf8, bool big_endian, bool mark = true) {
    std::u16string units;
    // The mark goes in as an ordinary unit, so the byte loop below gives it the same order as the
    // text: FF FE for little endian, FE FF for big.
    if (mark) units += u'\xFEFF';
    // len is filled in by utf8_decode_at and then used by the loop's step, so the decoder has to
    // run in each pass before i moves on.
    for (std::size_t i = 0, len = 0; i < utf8.size(); i += len) {
        char32_t c = utf8_decode_at(utf8, i, len);
        // Characters past U+FFFF take two units. For 𩸽, U+29E3D, the rest after the subtraction is
        // 0x19E3D; its upper bits 0x67 give D867 and its lower ten bits 0x23D give DE3D.
        if (c >= 0x10000) {
            c -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (c >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    std::string out;
    for (char16_t u : units) {
        // The unit is split by shifting, not by copying its memory, so the result does not depend
        // on the byte order of the machine. The unit 005B of "[" becomes 5B 00 in little endian
        // and 00 5B in big.
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

}  // namespace

TEST(Readers, FilesAsEditorsSaveThem) {
    // The same texts as each file's own: read back whole in every form an
    // editor saves; broken forms stay unusable.
    const std::string words = R"({"words":[{"word":"木漏れ日 𩸽","url":"https://a/"}],"gasUrl":"https://end/"})";
    const std::string cache = R"([{"word":"潮騒 𩸽","note":"n"}])";
    const std::string settings = R"({"intervalSeconds":60,"displayMode":"taskbar"})";
    // A high surrogate, D83D in little endian, followed by a quotation mark instead of its low
    // half. The tail is made without a mark, since a second one would stand in the middle of the
    // text.
    const std::string lone_high = utf16("[\"", false) + "\x3D\xD8" + utf16("\"]", false, false);
    struct Case {
        const char* name;
        // Turns a text into the bytes of a saved file; the same form is applied to all three
        // files. The row with the lone low surrogate gives its length of 2 outright, because its
        // second byte is zero and would otherwise end the string.
        std::function<std::string(const std::string&)> form;
        bool usable;
    } cases[] = {
        {"UTF-8", [](const std::string& t) { return t; }, true},
        {"UTF-8 with BOM", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, true},
        {"UTF-16 LE with BOM", [](const std::string& t) { return utf16(t, false); }, true},
        {"UTF-16 BE with BOM", [](const std::string& t) { return utf16(t, true); }, true},
        {"UTF-16 LE without BOM", [](const std::string& t) { return utf16(t, false, false); }, false},
        {"UTF-16 cut in a unit", [](const std::string& t) { return utf16(t, false) + "x"; }, false},
        {"UTF-16 with a lone low surrogate",
         [](const std::string& t) { return utf16(t, true) + std::string("\xDC\0", 2); }, false},
        {"UTF-16 with a lone high surrogate", [&](const std::string&) { return lone_high; }, false},
    };
    for (const auto& c : cases) {
        ScratchDirs dirs;
        dirs.write(dirs.program / "words.json", c.form(words));
        dirs.write(dirs.user() / "settings.json", c.form(settings));
        Config config = load_config(dirs.places());
        // There is no cache yet, so the words can only come from the shipped file, and an unusable
        // form leaves the list empty.
        ASSERT_EQ(config.words.empty(), !c.usable) << c.name;
        if (c.usable) {
            EXPECT_EQ(member_text(config.words[0], "word"), "木漏れ日 𩸽") << c.name;
            EXPECT_EQ(config.gas_url, "https://end/") << c.name;
        }
        // Settings in an unusable form fall back to 30 seconds; the file itself says 60, so the
        // two outcomes cannot be confused.
        EXPECT_EQ(interval_from_settings(load_settings(dirs.places())), c.usable ? 60 : 30) << c.name;
        // The cache is written only now: had it been there before, its words would have hidden
        // those of the shipped file in the checks above.
        dirs.write(dirs.user() / "words-cache.json", c.form(cache));
        config = load_config(dirs.places());
        if (c.usable) {
            ASSERT_FALSE(config.words.empty()) << c.name;
            EXPECT_EQ(member_text(config.words[0], "word"), "潮騒 𩸽") << c.name;
            EXPECT_EQ(config.words[0].dump(), R"({"word":"潮騒 𩸽","note":"n"})") << c.name;
        } else {
            // Both lists are in the same broken form here, so there is nothing to fall back on.
            EXPECT_TRUE(config.words.empty()) << c.name;
        }
    }
}

// A settings file counts as a whole or not at all. A trailing comma or a stray x after the object
// loses the 60 that stands readable before it; a single byte order mark does no harm.
TEST(Readers, SettingsFileFallbacks) {
    struct Case {
        std::optional<std::string> text;
        // True where the text must be ignored: the interval is then 30, not the 60 that the usable
        // rows hold.
        bool defaults;
    } cases[] = {
        {std::nullopt, true},
        {"", true},
        {"{\"intervalSeconds\": 60,}", true},
        {"\xEF\xBB\xBF{\"intervalSeconds\": 60}", false},
        {"{\"intervalSeconds\": 60} x", true},
        {"[60]", true},
        {"{\"intervalSeconds\": 60}", false},
    };
    for (const auto& c : cases) {
        ScratchDirs dirs;
        if (c.text) dirs.write(dirs.user() / "settings.json", *c.text);
        Json settings = load_settings(dirs.places());
        EXPECT_EQ(interval_from_settings(settings), c.defaults ? 30 : 60) << c.text.value_or("<none>");
    }
}

TEST(Readers, FilesPastTheSizeBoundAreUnusable) {
    // Valid texts padded with spaces to a given size: only the size decides.
    const auto padded = [](std::string text, std::size_t size) {
        // Trailing spaces are allowed after a JSON value, so the text stays valid at any size. The
        // size must not be smaller than the text, since resize would then cut it.
        text.resize(size, ' ');
        return text;
    };
    // The bound itself is still accepted, one byte more is not, for the settings as for the cache.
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
    for (const Case& c : cases) {
        ScratchDirs dirs;
        const bool settings = std::string(c.file) == "settings.json";
        dirs.write(dirs.user() / c.file,
                   padded(settings ? R"({"intervalSeconds": 60})" : R"([{"word":"影"}])", c.size));
        if (settings)
            EXPECT_EQ(interval_from_settings(load_settings(dirs.places())), c.read ? 60 : 30) << c.size;
        else
            EXPECT_EQ(load_local_words(dirs.places(), Json::parse(R"([{"word":"光"}])"))[0]["word"],
                      c.read ? "影" : "光")
                << c.size;
    }
    // 50 MB, sparse: refused from its size alone.
    ScratchDirs dirs;
    dirs.write(dirs.user() / "settings.json", R"({"intervalSeconds": 60})");
    std::filesystem::resize_file(dirs.user() / "settings.json", 50'000'000);
    // The fallback of load_settings is an empty object; the defaults come in later, when the
    // interval and the mode are read from it.
    EXPECT_EQ(load_settings(dirs.places()), Json::object());
}

// Fractions are cut off before the check for a positive count: 12.9 gives 12, while 0.5 becomes 0
// and so gives 30. A number too large for an int stops at 2147483647. Text and true are not
// converted, and a mode must match exactly, capitals included.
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
    // Settings that are no object give the defaults, even if the value inside would be a usable
    // interval, or the text is itself the name of a mode.
    EXPECT_EQ(interval_from_settings(Json::array({1})), 30);
    EXPECT_EQ(display_mode_from_settings("taskbar"), DisplayMode::overlay);
}

TEST(Settings, ConstructorTakesModeAndIntervalButNeverOpenAtLogin) {
    Harness h;
    // openAtLogin is true here on purpose: the file must not decide it, as the check on
    // open_at_login shows.
    h.write_settings(R"({"intervalSeconds": 45, "openAtLogin": true, "displayMode": "taskbar", "extra": 1})");
    auto& tray = h.start();
    EXPECT_EQ(tray.interval_seconds.load(), 45);
    EXPECT_EQ(tray.display_mode.load(), DisplayMode::taskbar);
    EXPECT_FALSE(tray.open_at_login.load());  // the login store holds no entry
    // The next write records the state in memory and drops the extra member.
    tray._persist_settings();
    EXPECT_EQ(ScratchDirs::read(h.dirs.user() / "settings.json"),
              lines({"{", R"(  "intervalSeconds": 45,)", R"(  "openAtLogin": false,)",
                     R"(  "displayMode": "taskbar")", "}"}));
}

TEST(Layout, SettingsFileByteForByte) {
    Harness h;
    // The entry has to be in the fake login store before start(), which takes the open-at-login
    // state from there.
    h.fake.login.entry = "x";
    auto& tray = h.start();
    // The fields are set directly, not through set_interval, which would write the file itself;
    // the one write looked at is the call below.
    tray.interval_seconds = 60;
    tray.display_mode = DisplayMode::taskbar;
    ASSERT_TRUE(tray.open_at_login.load());
    tray._persist_settings();
    EXPECT_EQ(ScratchDirs::read(h.dirs.user() / "settings.json"),
              lines({"{", R"(  "intervalSeconds": 60,)", R"(  "openAtLogin": true,)",
                     R"(  "displayMode": "taskbar")", "}"}));
}

TEST(Layout, SettingsTextIsPureAscii) {
    Json s = Json::object();
    s["k"] = "語\x7f😀\t\"\\\x01";
    EXPECT_EQ(settings_text(s), lines({"{", R"(  "k": "\u8a9e\u007f\ud83d\ude00\t\"\\\u0001")", "}"}));
}

TEST(Layout, CacheIsCompactAndKeepsUtf8AndNesting) {
    struct Case {
        const char* name;
        // Entries parsed from text keep their numbers as spelled, so 1.50E3 does not turn into
        // 1500.0, and the 7, which is no object, is dropped. DEL stays a raw byte here, whereas
        // the settings text escapes it.
        WordList list;
        std::string text;
    } cases[] = {
        {"nesting", Json::parse(R"([{"word":"語彙","url":"https://a/","tags":[],"meta":{},"n":[1,{"x":null}]}])"),
         R"([{"word":"語彙","url":"https://a/","tags":[],"meta":{},"n":[1,{"x":null}]}])"},
        {"control characters", Json::array({Json{{"word", "a\u007f\b\f\n\r\t\x1f"}}}),
         "[{\"word\":\"a\x7f\\b\\f\\n\\r\\t\\u001f\"}]"},
        // As the endpoint wrote it, less the white space: numbers as written,
        // escapes undone where the text needs none.
        {"from text",
         *WordList::parse("[ {\"word\" : \"\\u8a9e\\/ \\\"\" ,\n\t\"n\": 1.50E3, \"k\\u0065y\": [ true ] }, 7 ]"),
         R"([{"word":"語/ \"","n":1.50E3,"key":[true]}])"},
        {"empty", WordList::array(), "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(cache_text(c.list), c.text) << c.name;
}

TEST(Layout, CacheOfAnAnswerAtTheBoundIsReadBack) {
    // Answers of short entries, as large as the endpoint may send, laid out
    // in three ways; an answer one byte larger is refused before any cache.
    const auto answer = [](const std::string& open, const std::string& entry, const std::string& sep,
                           const std::string& close, std::size_t size) {
        std::string text = open;
        // Adds entries while one more, with its separator and the closing part, stays below the
        // size. With "[", "ab", ",", "]" and a size of 10, two entries fit and the text is
        // "[ab,ab".
        for (std::size_t i = 0; text.size() + entry.size() + sep.size() + close.size() < size; ++i)
            text += (i ? sep : "") + entry;
        text += close;
        // Fills the gap with spaces just before the closing part, so the size is met exactly and
        // the text stays valid. In the small example three spaces make "[ab,ab   ]", 10 bytes.
        text.insert(text.size() - close.size(), size - text.size(), ' ');
        return text;
    };
    const std::string entry = R"({"word": "語彙", "url": "https://yourei.jp/x"})";
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"pretty", answer("[\n  ", "{\n    \"word\": \"語彙\",\n    \"url\": \"https://yourei.jp/x\"\n  }", ",\n  ",
                          "\n]", LOCAL_FILE_LIMIT)},
        {"one line", answer("[", entry, ", ", "]", LOCAL_FILE_LIMIT)},
        {"escaped",
         answer("[", R"({"word":"\u8a9e\u5f59","url":"https:\/\/yourei.jp\/x"})", ",", "]", LOCAL_FILE_LIMIT)},
    };
    for (const auto& c : cases) {
        // The test says something about the bound only if the body really reaches it.
        ASSERT_EQ(c.body.size(), LOCAL_FILE_LIMIT) << c.name;
        FakeHttp http;
        http.answers["https://end/"] = HttpResponse{200, c.body};
        const std::optional<WordList> taken = fetch_words(http, "https://end/");
        ASSERT_TRUE(taken) << c.name;
        ScratchDirs dirs;
        save_words_cache(dirs.places(), *taken);
        // The cache must not outgrow the answer past the limit: the reader refuses larger files,
        // and the saved list would be lost at the next start.
        EXPECT_LE(std::filesystem::file_size(dirs.places().words_cache()), LOCAL_FILE_LIMIT) << c.name;
        const WordList back = load_local_words(dirs.places(), WordList::array());
        ASSERT_EQ(back.size(), taken->size()) << c.name;
        // Compares the stored text, not just the values, so a number or an escape spelled
        // differently after the round trip would show.
        EXPECT_EQ(back.text(), taken->text()) << c.name;
        EXPECT_EQ(back.member(back.size() - 1, "word"), "語彙") << c.name;

        FakeHttp over;
        // A space at the end keeps the JSON valid, so nothing but the size can be the reason for
        // the refusal.
        over.answers["https://end/"] = HttpResponse{200, c.body + " "};
        EXPECT_FALSE(fetch_words(over, "https://end/")) << c.name;
    }
}

TEST(Layout, CacheRoundTripsThroughTheReader) {
    ScratchDirs dirs;
    WordList list = Json::parse(R"([{"word":"語彙","url":"https://a/","extra":1.5},{"word":"光"}])");
    save_words_cache(dirs.places(), list);
    const std::string text = ScratchDirs::read(dirs.user() / "words-cache.json");
    EXPECT_NE(text.find("語彙"), std::string::npos);
    // The cache has no line end after its last bracket.
    EXPECT_NE(text.back(), '\n');
    // The fallback is empty, so an equal list can only have been read from the file.
    EXPECT_EQ(load_local_words(dirs.places(), WordList::array()), list);
}

TEST(Writers, FailureLeavesTheOldFileWhole) {
    ScratchDirs dirs;
    save_settings(dirs.places(), Json{{"intervalSeconds", 15}});
    const std::string before = ScratchDirs::read(dirs.user() / "settings.json");
    // A file where the folder should be: the folder cannot be made.
    dirs.write(dirs.root / "blocked", "x");
    // places() now leads to a folder below the plain file "blocked", which no directory can be
    // created in.
    set_env("APPDATA", (dirs.root / "blocked").string());
    // A failed save is reported by an exception, so callers have to be ready to catch it.
    EXPECT_THROW(save_settings(dirs.places(), Json{{"intervalSeconds", 60}}), std::runtime_error);
    EXPECT_EQ(ScratchDirs::read(dirs.user() / "settings.json"), before);
}

TEST(Writers, TemporariesOfWritersThatEndedGo) {
    ScratchDirs dirs;
    const auto cache = dirs.user() / "words-cache.json";
    const std::string self = std::to_string(this_process_id());
    // Writers 41 and 43 ended; 42 (and every other) may still run.
    const auto may_run = [](std::uint64_t pid) { return pid != 41 && pid != 43; };
    // A name is taken for a leftover if it is the target's own name, ".tmp-", a process id and
    // perhaps a dash with a second number. Anything after that, a missing number or an id padded
    // with many zeros leaves the file alone, as does a writer that may still run.
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"words-cache.json.tmp-41", true},
        {"words-cache.json.tmp-43-7", true},  // with the writer's thread
        {"words-cache.json.tmp-42", false},   // its writer may still be at work
        {"words-cache.json.tmp-" + self, false},
        {"words-cache.json.tmp-41-", false},
        {"words-cache.json.tmp-41x", false},
        {"words-cache.json.tmp-", false},
        {"words-cache.json.tmp-0000000000000000000041", false},
        {"words-cache.json.bak-41", false},
        {"settings.json.tmp-41", false},  // another file's: it goes at that file's write
        {"xwords-cache.json.tmp-41", false},
    };
    for (const auto& c : cases) dirs.write(dirs.user() / c.name, "[]");
    std::filesystem::create_directories(dirs.user() / "words-cache.json.tmp-43");  // not a file of ours
    // The target's path selects the leftovers: those of settings.json in the same folder stay.
    remove_orphaned_temporaries(cache, may_run);
    for (const auto& c : cases) EXPECT_EQ(!std::filesystem::exists(dirs.user() / c.name), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dirs.user() / "words-cache.json.tmp-43"));
}

TEST(Writers, EveryWriteClearsWhatEndedWritersLeft) {
    ScratchDirs dirs;
    // This process runs; a process with the largest id hardly does.
    ASSERT_TRUE(process_may_run(this_process_id()));
    const std::uint64_t unlikely = std::numeric_limits<std::int32_t>::max();
    // The id is unlikely to be in use but not impossible. If it is, the leftovers below would
    // rightly stay, so the test is skipped instead of failing.
    if (process_may_run(unlikely)) GTEST_SKIP() << "a process " << unlikely << " runs";
    const std::string dead = std::to_string(unlikely);
    // Leftovers cut off in the middle, as a killed writer leaves them. Being unreadable does not
    // matter, since the name decides.
    dirs.write(dirs.user() / ("words-cache.json.tmp-" + dead), "[{\"word\":");
    dirs.write(dirs.user() / ("settings.json.tmp-" + dead), "{");
    save_words_cache(dirs.places(), numbered_words(2));
    EXPECT_FALSE(std::filesystem::exists(dirs.user() / ("words-cache.json.tmp-" + dead)));
    // Saving the cache clears the cache's leftovers and no others; those of the settings wait for
    // the next save of the settings.
    EXPECT_TRUE(std::filesystem::exists(dirs.user() / ("settings.json.tmp-" + dead)));
    save_settings(dirs.places(), Json{{"intervalSeconds", 15}});
    EXPECT_FALSE(std::filesystem::exists(dirs.user() / ("settings.json.tmp-" + dead)));
}
