/*
 * Checks how an HTTP answer becomes a list and when no request is sent at all. The FetchWords
 * tests call fetch_words() with a FakeHttp that holds answers by address, and expect an empty
 * optional unless the status is 200 and the body is a JSON array with at least one object. The
 * CheckForUpdates tests build a whole Program from a words.json on disk and record what reaches
 * the client, which covers the way from the gasUrl member to the request.
 */
#include <gtest/gtest.h>

#include "data/refresh.h"
#include "platform/http_client.h"
#include "tests/logic/data/refresh_support.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

constexpr const char* URL = "https://words.example/list";

std::optional<WordList> fetch_answer(long status, std::string body) {
    FakeHttp http;
    http.answers[URL] = HttpResponse{status, std::move(body)};
    return fetch_words(http, URL);
}

}  // namespace

TEST(FetchWords, TakesANonEmptyArrayAnsweredWith200) {
    // White space around the array is allowed, and the extra member is kept.
    auto words = fetch_answer(200, R"( [{"word":"語彙","url":"https://u/1","extra":[1]}] )");
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, Json::parse(R"([{"word":"語彙","url":"https://u/1","extra":[1]}])"));
}

TEST(FetchWords, DropsElementsThatAreNotObjects) {
    auto words = fetch_answer(200, R"([1, {"word":"a"}, "b", null, [], {"url":"c"}])");
    ASSERT_TRUE(words);
    // Objects keep their order and need not have both members: of six elements, the second and the
    // last remain.
    EXPECT_EQ(*words, Json::parse(R"([{"word":"a"}, {"url":"c"}])"));
}

TEST(FetchWords, AnyStatusBut200GivesNoList) {
    // The body is a valid list each time, so the status alone decides.
    for (long status : {201L, 203L, 204L, 206L, 301L, 304L, 404L, 500L})
        EXPECT_FALSE(fetch_answer(status, R"([{"word":"a"}])")) << status;
}

// Near misses that a lenient reader would let through. The bytes E8 AA are a three-byte character
// cut after two, C0 AF spells a one-byte character in two, and ED A0 80 encodes the surrogate
// U+D800. The zero bytes are added to a std::string, because a C string would end at the first
// one.
TEST(FetchWords, BodiesThatAreNoListGiveNone) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::pair<const char*, std::string> bodies[] = {
        {"empty body", ""},
        {"empty array", "[]"},
        {"object holding the list", R"({"words":[{"word":"a"}]})"},
        {"text", R"("[{\"word\":\"a\"}]")"},
        {"number", "1"},
        {"null", "null"},
        {"only elements that are not objects", R"([1, "a", null])"},
        {"byte-order mark", bom + R"([{"word":"a"}])"},
        {"invalid UTF-8", "[{\"word\":\"\xE8\xAA\"}]"},
        {"overlong UTF-8", "[{\"word\":\"\xC0\xAF\"}]"},
        {"encoded surrogate", "[{\"word\":\"\xED\xA0\x80\"}]"},
        {"two values", R"([{"word":"a"}] [{"word":"b"}])"},
        {"trailing comma", R"([{"word":"a"},])"},
        {"cut short", R"([{"word":"a"})"},
        {"zero byte after the value", std::string(R"([{"word":"a"}])") + '\0' + "x"},
        {"zero byte alone after the value", std::string(R"([{"word":"a"}])") + '\0'},
    };
    for (const auto& [name, body] : bodies) EXPECT_FALSE(fetch_answer(200, body)) << name;
}

TEST(FetchWords, OnlyWebAddressesAreRequested) {
    FakeHttp http;
    const char* refused[] = {"ftp://words.example/list", "file:///etc/passwd", "words.example/list",  "",
                             "/tmp/words.json",          "javascript:1",       "https:/words.example"};
    for (const char* url : refused) {
        // A valid answer lies ready for the refused address, so it is the address check that gives
        // no list. That check must come before get(), or requested would not stay empty.
        http.answers[url] = HttpResponse{200, R"([{"word":"a"}])"};
        EXPECT_FALSE(fetch_words(http, url)) << url;
    }
    EXPECT_TRUE(http.requested.empty());

    // The scheme is matched without regard to letter case.
    http.answers["HTTP://words.example/list"] = HttpResponse{200, R"([{"word":"a"}])"};
    EXPECT_TRUE(fetch_words(http, "HTTP://words.example/list"));
}

TEST(FetchWords, FailedTransferGivesNoList) {
    FakeHttp http;  // answers nothing
    EXPECT_FALSE(fetch_words(http, URL));
    // A single entry shows that the failed request was not repeated.
    EXPECT_EQ(http.requested, std::vector<std::string>{URL});
}

namespace {

// Records what it was asked and answers with one list.
class RecordingHttp final : public HttpClient {
public:
    std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) override {
        // get() can run on a refresh thread, so the vectors are filled under the lock; the tests
        // read them once the refresh has ended.
        std::lock_guard l(lock);
        urls.push_back(url);
        timeouts.push_back(timeout);
        return HttpResponse{200, R"([{"word":"a","url":"b"}])"};
    }
    std::mutex lock;
    std::vector<std::string> urls;
    std::vector<std::chrono::seconds> timeouts;
};

}  // namespace

TEST(CheckForUpdates, RequestsTheShippedAddressAsWrittenWithTheProgramsTimeout) {
    ScratchDirs dirs;
    // Holds an escape, a query and a fragment, so encoding the address again or dropping #frag
    // would show.
    const std::string url = "https://words.example/exec?id=A%20b&x=1#frag";
    dirs.write(dirs.program / "words.json", shipped(numbered_words(2), url));
    RecordingHttp http;
    Program program(dirs, &http);
    program.settle();
    EXPECT_EQ(http.urls, std::vector<std::string>{url});
    EXPECT_EQ(http.timeouts, std::vector<std::chrono::seconds>{std::chrono::seconds(15)});
}

TEST(CheckForUpdates, NoUsableAddressSendsNothing) {
    const char* configs[] = {
        R"({"words":[{"word":"a"}]})",
        R"({"words":[{"word":"a"}],"gasUrl":null})",
        R"({"words":[{"word":"a"}],"gasUrl":""})",
        R"({"words":[{"word":"a"}],"gasUrl":42})",
        R"({"words":[{"word":"a"}],"gasUrl":["https://x/"]})",
        R"({"words":[{"word":"a"}],"gasUrl":"ftp://words.example/list"})",
    };
    for (const char* config : configs) {
        ScratchDirs dirs;
        dirs.write(dirs.program / "words.json", config);
        RecordingHttp http;
        Program program(dirs, &http);
        program.settle();
        program.tray->refresh_words();  // the menu's refresh ends the same way
        EXPECT_TRUE(http.urls.empty()) << config;
        // An unusable address must not spoil the rest of the file: its words are still used.
        EXPECT_EQ(program.words(), Json::parse(R"([{"word":"a"}])")) << config;
    }
}
