// Texts nested far deeper than any real list, and answers past the size
// bound: they read as invalid, and a refresh that meets one changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/local_files.h"
#include "data/refresh.h"
#include "platform/http_client.h"
#include "tests/logic/refresh_support.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

constexpr const char* URL = "https://words.example/list";

std::string arrays(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
    return text + "1" + std::string(depth, '}');
}

// One entry that carries a member nested `depth` arrays deep: the entry and
// the list around it add two levels.
std::string list_with_deep_member(std::size_t depth) {
    return R"([{"word":"深い","url":"https://u/deep","extra":)" + arrays(depth) + "}]";
}

const WordList IN_USE = Json::parse(R"([{"word":"古い","url":"https://u/1"}])");

}  // namespace

TEST(StrictReader, NestingUpToTheBoundIsReadDeeperIsInvalid) {
    const std::pair<std::string, bool> cases[] = {
        {arrays(JSON_MAX_DEPTH), true},
        {arrays(JSON_MAX_DEPTH + 1), false},
        {objects(JSON_MAX_DEPTH), true},
        {objects(JSON_MAX_DEPTH + 1), false},
        {list_with_deep_member(JSON_MAX_DEPTH - 2), true},
        {list_with_deep_member(JSON_MAX_DEPTH - 1), false},
        {arrays(100'000), false},
        {arrays(100'000, "1"), false},
        {std::string(100'000, '['), false},  // never closed
        {std::string(200'000, '{'), false},
    };
    for (const auto& [text, valid] : cases) {
        const auto value = parse_strict_json(text);
        EXPECT_EQ(value.has_value(), valid) << text.substr(0, 80) << " (" << text.size() << " bytes)";
        if (value && valid) {
            EXPECT_EQ(*value, Json::parse(text));
        }
    }
    // Many containers side by side are no nesting.
    std::string wide = "[";
    for (int i = 0; i < 10'000; ++i) wide += (i ? "," : "") + arrays(JSON_MAX_DEPTH - 1);
    EXPECT_TRUE(parse_strict_json(wide + "]"));
}

TEST(StrictReader, BuildsWhatTheTextSays) {
    // Member order, a repeated name (its first place, its last value), every
    // kind of number, escapes and empty containers.
    const char* texts[] = {
        R"({"z":1,"a":[true,false,null],"m":{}})",
        R"({"k":1,"j":2,"k":3})",
        R"([0,-0,-1,18446744073709551615,-9223372036854775808,1.5e300,1E-5,123456789012345678901234567890])",
        R"(["\u00e9\ud83d\ude00\n\"\\","語彙",""])",
        R"([[],{},[[]],[{}],{"a":[]}])",
        R"("text")",
        "42",
        "null",
    };
    for (const char* text : texts) {
        const auto value = parse_strict_json(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(value->dump(), Json::parse(text).dump()) << text;
    }
}

TEST(StrictReader, DeepFilesGiveEachReadersFallback) {
    const std::string deep = arrays(100'000);
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(IN_USE, ""));
    dirs.write(dirs.user() / "words-cache.json", deep);
    dirs.write(dirs.user() / "settings.json", deep);
    EXPECT_EQ(load_config(dirs.places()).words, IN_USE);
    EXPECT_EQ(load_settings(dirs.places()), Json::object());

    dirs.write(dirs.program / "words.json", R"({"words":)" + deep + R"(,"gasUrl":"https://u/"})");
    std::filesystem::remove(dirs.user() / "words-cache.json");
    const Config config = load_config(dirs.places());
    EXPECT_EQ(config.words, WordList::array());
    EXPECT_FALSE(config.gas_url);
}

TEST(Refresh, ADeepListChangesNothing) {
    // The start-up refresh runs on a thread of its own with the default stack.
    for (std::size_t depth : {std::size_t{50'000}, std::size_t{100'000}}) {
        ScratchDirs dirs;
        dirs.write(dirs.program / "words.json", shipped(IN_USE, URL));
        FakeHttp http;
        http.answers[URL] = HttpResponse{200, list_with_deep_member(depth)};
        EXPECT_FALSE(fetch_words(http, URL)) << depth;
        Program program(dirs, &http);
        program.settle();
        EXPECT_EQ(program.words(), IN_USE) << depth;
        EXPECT_EQ(program.fake.ui.pending(), 0u) << depth;
        EXPECT_FALSE(std::filesystem::exists(dirs.user())) << depth;
        EXPECT_EQ(http.requested.size(), 2u) << depth;
    }
}

TEST(Refresh, ABodyPastTheSizeBoundGivesNoList) {
    const std::string list = R"([{"word":"語彙","url":"https://u/2"}])";
    FakeHttp http;
    std::string body = list + std::string(HTTP_BODY_LIMIT - list.size(), ' ');
    http.answers[URL] = HttpResponse{200, body};
    EXPECT_TRUE(fetch_words(http, URL));
    http.answers[URL] = HttpResponse{200, body + " "};
    EXPECT_FALSE(fetch_words(http, URL));
}
