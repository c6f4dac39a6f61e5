// Files and answers nested far deeper than any real list, and answers past
// the size bound: each reader falls back, and a refresh that meets one
// changes nothing. The strict reader's own bound is in json_reader_test.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/local_files.h"
#include "data/refresh.h"
#include "platform/http_client.h"
#include "tests/logic/common/deep_json.h"
#include "tests/logic/data/refresh_support.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

constexpr const char* URL = "https://words.example/list";

const WordList IN_USE = Json::parse(R"([{"word":"古い","url":"https://u/1"}])");

}  // namespace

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
