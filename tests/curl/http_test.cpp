// The libcurl client and the refresh against real HTTP and HTTPS servers on
// the loopback address.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "data/local_files.h"
#include "data/refresh.h"
#include "platform/curl/http.h"
#include "platform/http_client.h"
#include "tests/curl/test_server.h"
#include "tests/curl/test_tls.h"
#include "tests/logic/data/refresh_support.h"

using namespace lumivale;
using lumivale::curl::CurlHttpClient;
using namespace lumivale::testing;
using namespace std::chrono_literals;

namespace {

// One entry has a url and a member the others lack, the other has only a word: comparing a fetched
// list with this one shows that members are neither dropped nor added.
const WordList LIST = Json::parse(R"([{"word":"語彙","url":"https://example.org/goi","note":"n"},{"word":"言葉"}])");

// Must stay below LIST, since globals of one file are initialised in the order they are written.
const std::string BODY = LIST.dump();

// What the last request to /echo carried.
struct Seen {
    // Handlers run on the server's threads while the test reads on its own, so both sides take the
    // lock.
    std::mutex lock;
    std::string method, target, body;
    std::multimap<std::string, std::string> headers;
};

// What /words serves, for the runs of the whole program.
struct Served {
    std::mutex lock;
    std::string body;
    // Lets a test prove that the program really asked, even when nothing changed.
    int requests = 0;
};

void reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
}

}  // namespace

// The servers are started once and shared by all tests of the suite. What a test changes in the
// shared state must therefore be set again by the next test that relies on it.
class Http : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The random part keeps runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("lumivale-http-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        TestAuthority authority("Lumivale Test Authority");
        TestAuthority stranger("Unknown Authority");
        // Only this authority is written to the file the client trusts. The stranger's certificate
        // names the right address and fails by its issuer alone.
        authority.write_pem(folder / "ca.pem");

        trusted_id = authority.issue("IP:127.0.0.1");
        untrusted_id = stranger.issue("IP:127.0.0.1");
        // The reverse case: a known issuer, but a name that is not the address the tests connect
        // to.
        wrong_host_id = authority.issue("DNS:other.example");
        trusted = tls_server(trusted_id);
        untrusted = tls_server(untrusted_id);
        wrong_host = tls_server(wrong_host_id);
        plain = std::make_unique<TestServer>(plain_routes(), false);
    }

    static void TearDownTestSuite() {
        gate.open();  // stalled handlers end before their server stops
        plain.reset();
        trusted.reset();
        untrusted.reset();
        wrong_host.reset();
        // Released after the servers, which were built from plain pointers into these identities.
        trusted_id = {};
        untrusted_id = {};
        wrong_host_id = {};
        // With an error code, a folder that cannot be removed does not throw and fail the run.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static std::unique_ptr<TestServer> tls_server(const Identity& id) {
        auto server = std::make_unique<httplib::SSLServer>(id.cert.get(), id.key.get());
        server->Get("/list", [](const httplib::Request&, httplib::Response& res) { reply(res, 200, BODY); });
        // The handlers look up plain and trusted when a request comes, not here. That is why
        // servers can redirect to one another although some do not exist yet when the routes are
        // made.
        server->Get("/to-http", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(plain->url("/list"), 302);
        });
        server->Get("/to-https", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(trusted->url("/list"), 301);
        });
        return std::make_unique<TestServer>(std::move(server), true);
    }

    static std::unique_ptr<httplib::Server> plain_routes() {
        auto s = std::make_unique<httplib::Server>();
        // The helper is used only while the routes are set up and may refer to s; the handler it
        // registers lives as long as the server and keeps its own copies of status and body.
        auto fixed = [&s](const char* path, int status, std::string body) {
            s->Get(path,
                   [status, body](const httplib::Request&, httplib::Response& res) { reply(res, status, body); });
        };
        fixed("/list", 200, BODY);
        fixed("/empty", 200, "[]");
        fixed("/object", 200, Json{{"words", LIST}}.dump());
        fixed("/text", 200, R"("語彙")");
        fixed("/bom", 200, "\xEF\xBB\xBF" + BODY);
        // E8 AA are the first two bytes of a three-byte character; the quote comes where the third
        // should be.
        fixed("/invalid-utf8", 200, "[{\"word\":\"\xE8\xAA\"}]");
        // Whatever the status, the body is a good list, so an answer refused here is refused for
        // its status.
        s->Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            reply(res, std::stoi(req.matches[1]), BODY);
        });
        // 301 -> 302 -> 303 -> 307 -> 308 -> the list; each redirect has a body of its own.
        const std::pair<const char*, const char*> chain[] = {{"301", "/redirect/302"},
                                                             {"302", "/redirect/303"},
                                                             {"303", "/redirect/307"},
                                                             {"307", "/redirect/308"},
                                                             {"308", "/list"}};
        // code and next are copied into the handler, because the chain is a local array that is
        // gone when this function returns.
        for (const auto& [code, next] : chain)
            s->Get(std::string("/redirect/") + code, [code = std::stoi(code), next = std::string(next)](
                                                         const httplib::Request&, httplib::Response& res) {
                // This body is a valid list too: a client that took it instead of following the
                // redirect would give a list other than LIST.
                res.set_content(R"([{"word":"redirect body"}])", "application/json");
                res.set_redirect(next, code);
            });
        // /hops/N: N more redirects, then the list.
        s->Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The number counts the redirects still to come: /hops/2 leads to /hops/1, then
            // /hops/0, which answers with the list.
            const int left = std::stoi(req.matches[1]);
            if (left == 0)
                reply(res, 200, BODY);
            else
                res.set_redirect("/hops/" + std::to_string(left - 1), 302);
        });
        s->Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/list", 302);
        });
        s->Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname", 302);
        });
        s->Get("/to-https", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(trusted->url("/list"), 302);
        });
        // In by HTTP, up to HTTPS, then down again.
        s->Get("/via-https-to-http", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(trusted->url("/to-http"), 302);
        });
        s->Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
                // Rounded up so that three pieces are enough: 80 bytes go out as 27, 27 and 26.
                // The call after them finds the offset at the end and closes the body.
                const std::size_t third = BODY.size() / 3 + 1;
                if (offset < BODY.size()) {
                    const std::size_t n = std::min(third, BODY.size() - offset);
                    sink.write(BODY.data() + offset, n);
                } else {
                    sink.done();
                }
                return true;
            });
        });
        // A body that takes longer than the time-out in all, but never
        // pauses as long as it.
        s->Get("/slow-steady", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(BODY.size(), "application/json",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The first piece goes at once. BODY is 80 bytes, so ten
                                         // pieces of 8 with nine pauses take about 3.6 s.
                                         if (offset > 0) std::this_thread::sleep_for(400ms);
                                         const std::size_t n = std::min<std::size_t>(8, BODY.size() - offset);
                                         return sink.write(BODY.data() + offset, n);
                                     });
        });
        // One byte every 200 ms, a body that would take hours.
        s->Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            // 1,048,576 bytes at five a second are about 58 hours. Data keeps coming, so a limit
            // on each wait does not end it; only a limit on the whole transfer does.
            res.set_content_provider(1 << 20, "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(200ms);
                                         return sink.write(" ", 1);
                                     });
        });
        s->Get("/stall-head", [](const httplib::Request&, httplib::Response& res) {
            // Holds back the whole answer, status line included, until the gate is opened when the
            // suite ends.
            gate.wait();
            reply(res, 200, BODY);
        });
        s->Get("/stall-body", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(BODY.size(), "application/json",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The headers promise the full length, but only 10 bytes
                                         // come before the stall. Once the gate opens, false gives
                                         // the transfer up.
                                         if (offset == 0) return sink.write(BODY.data(), 10);
                                         gate.wait();
                                         return false;
                                     });
        });
        // A list whose one entry carries a member nested 50,000 arrays deep.
        fixed("/deep", 200,
              R"([{"word":"深い","url":"https://u/deep","extra":)" + std::string(50'000, '[') +
                  std::string(50'000, ']') + "}]");
        // A list that would do, padded one byte past the bound.
        fixed("/oversize", 200, BODY + std::string(HTTP_BODY_LIMIT + 1 - BODY.size(), ' '));
        // Chunked, so no length is declared, and never ending.
        s->Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
                // Spaces after the opening bracket are still valid JSON so far, so the size alone
                // is what can stop this answer. The 64 KiB block is made once and sent again and
                // again.
                static const std::string spaces(1 << 16, ' ');
                return offset == 0 ? sink.write("[", 1) : sink.write(spaces.data(), spaces.size());
            });
        });
        s->Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard l(seen.lock);
                seen.method = req.method;
                seen.target = req.target;
                seen.body = req.body;
                // Only the last request counts; headers of an earlier one must not linger.
                seen.headers.clear();
                for (const auto& [name, value] : req.headers) seen.headers.emplace(name, value);
            }
            reply(res, 200, BODY);
        });
        s->Get("/words", [](const httplib::Request&, httplib::Response& res) {
            // The body is read at each request, so a test can change it between two starts of the
            // program.
            std::lock_guard l(served.lock);
            ++served.requests;
            reply(res, 200, served.body);
        });
        return s;
    }

    // Made anew for each test, after the suite's set-up has chosen the folder and written the
    // file.
    CurlHttpClient client{(folder / "ca.pem").string()};

    static inline std::filesystem::path folder;
    static inline Identity trusted_id, untrusted_id, wrong_host_id;
    static inline std::unique_ptr<TestServer> plain, trusted, untrusted, wrong_host;
    static inline Gate gate;
    static inline Seen seen;
    static inline Served served;
};

TEST_F(Http, AnswersThatGiveAList) {
    // /redirect/301 runs through all five redirect codes; /redirect/308 takes just the last step.
    for (const char* path : {"/list", "/redirect/301", "/redirect/308", "/chunked", "/to-https"}) {
        auto words = fetch_words(client, plain->url(path));
        ASSERT_TRUE(words) << path;
        EXPECT_EQ(*words, LIST) << path;
    }
}

TEST_F(Http, AnswersThatGiveNoList) {
    // /status/404 and /status/500 carry the good list, /object holds it one level down, and
    // /nowhere has no route at all.
    for (const char* path : {"/empty", "/object", "/text", "/status/204", "/status/404", "/status/500", "/bom",
                             "/invalid-utf8", "/to-ftp", "/to-file", "/nowhere"})
        EXPECT_FALSE(fetch_words(client, plain->url(path))) << path;
}

// Both sides of the limit: ten redirects still reach the list, one more gives nothing.
TEST_F(Http, FollowsAtMostTenRedirects) {
    EXPECT_TRUE(fetch_words(client, plain->url("/hops/10")));
    EXPECT_FALSE(fetch_words(client, plain->url("/hops/11")));
}

// The refused cases ask the client itself, not fetch_words, so nothing at all may come back,
// whatever the answer would have held.
TEST_F(Http, RedirectsNeverLeaveHttpsForPlainHttp) {
    // Up from HTTP and between HTTPS addresses: followed.
    for (const std::string& url : {plain->url("/to-https"), trusted->url("/to-https")}) {
        auto words = fetch_words(client, url);
        ASSERT_TRUE(words) << url;
        EXPECT_EQ(*words, LIST) << url;
    }
    // Down to HTTP, at once or after an HTTPS hop: nothing.
    for (const std::string& url : {trusted->url("/to-http"), plain->url("/via-https-to-http")})
        EXPECT_FALSE(client.get(url, FETCH_TIMEOUT)) << url;
}

TEST_F(Http, SendsAPlainGetOfTheAddressAsWritten) {
    // The escaped space must arrive as written, neither decoded nor escaped again, and the part
    // after # must not be sent.
    auto response = client.get(plain->url("/echo?id=A%20b&x=1#part"), FETCH_TIMEOUT);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    std::lock_guard l(seen.lock);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/echo?id=A%20b&x=1");
    EXPECT_EQ(seen.body, "");
    for (const char* absent :
         {"User-Agent", "Accept-Encoding", "Cookie", "Authorization", "Range", "If-Modified-Since"})
        EXPECT_EQ(seen.headers.count(absent), 0u) << absent;
}

TEST_F(Http, AStalledServerTimesOut) {
    // One path stalls before the headers and the other in the middle of the body; the limit has to
    // cover both waits.
    for (const char* path : {"/stall-head", "/stall-body"}) EXPECT_FALSE(client.get(plain->url(path), 1s)) << path;
}

TEST_F(Http, TheTimeOutBoundsEachWaitNotTheWholeTransfer) {
    // The transfer takes about 3.6 s, longer than the 2 s given, but each pause is only 0.4 s.
    auto words = fetch_words(client, plain->url("/slow-steady"), 2s);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, LIST);
}

TEST_F(Http, ASilentServerIsLeftAfterTheRealTimeOut) {
    const auto start = std::chrono::steady_clock::now();
    // No time-out is passed, so this measures the default one.
    EXPECT_FALSE(fetch_words(client, plain->url("/stall-head")));
    const auto waited = std::chrono::steady_clock::now() - start;
    // It waited for the limit, not less, and then gave up.
    EXPECT_GE(waited, FETCH_TIMEOUT - 1s);
    // The margin above is wide so that a busy machine does not fail the test.
    EXPECT_LT(waited, FETCH_TIMEOUT + 15s);
}

TEST_F(Http, ATrickleEndsAtTheTransferDeadline) {
    // The second argument limits the whole transfer. A byte every 200 ms never reaches the 1 s
    // limit on a wait, so the 2 s deadline must end it.
    CurlHttpClient quick{(folder / "ca.pem").string(), 2s};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(quick.get(plain->url("/trickle"), 1s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    // Within the deadline, a slow body still arrives whole.
    CurlHttpClient patient{(folder / "ca.pem").string(), 30s};
    auto words = fetch_words(patient, plain->url("/slow-steady"), 2s);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, LIST);
}

TEST_F(Http, RefusedConnectionGivesNothing) {
    EXPECT_FALSE(client.get("http://127.0.0.1:" + std::to_string(closed_port()) + "/list", FETCH_TIMEOUT));
}

TEST_F(Http, HttpsChecksTheAuthorityAndTheHostName) {
    auto words = fetch_words(client, trusted->url("/list"));
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, LIST);
    EXPECT_FALSE(client.get(untrusted->url("/list"), FETCH_TIMEOUT));
    EXPECT_FALSE(client.get(wrong_host->url("/list"), FETCH_TIMEOUT));
    // The system's authorities do not know the test authority.
    CurlHttpClient system_store;
    // Refusing the server that passed above shows that the file given to client is what made it
    // trusted.
    EXPECT_FALSE(system_store.get(trusted->url("/list"), FETCH_TIMEOUT));
}

namespace {

// The three forms a url can take: filled, empty and absent. The test of equal lists swaps the last
// two.
const WordList IN_USE = Json::parse(R"([{"word":"古い","url":"https://u/1"},{"word":"旧","url":""},{"word":"昔"}])");

}  // namespace

TEST_F(Http, AChangedListIsAppliedCachedAndReadAtTheNextStart) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(IN_USE, plain->url("/words")));
    {
        // The lock is let go before the program starts, as the handler of /words needs it to
        // answer.
        std::lock_guard l(served.lock);
        served.body = BODY;
        served.requests = 0;
    }
    {
        // The block ends this program before the next one starts on the same folders.
        Program first(dirs, &client);
        first.settle();
        EXPECT_EQ(first.words(), LIST);
        EXPECT_EQ(first.fake.ui.pending(), 1u);  // the pick
        const std::string cache = ScratchDirs::read(dirs.user() / "words-cache.json");
        EXPECT_EQ(cache, cache_text(LIST));
        EXPECT_NE(cache.find("語彙"), std::string::npos);
        // Characters outside ASCII are stored as themselves, not as escapes.
        EXPECT_EQ(cache.find("\\u"), std::string::npos);
    }
    {
        std::lock_guard l(served.lock);
        // The shipped file still holds IN_USE and the server gives no list, so LIST can only come
        // from the cache.
        served.body = "not json";  // the next start's refresh changes nothing
    }
    Program next(dirs, &client);
    next.settle();
    EXPECT_EQ(next.words(), LIST);
    std::lock_guard l(served.lock);
    // One request for each start.
    EXPECT_EQ(served.requests, 2);
}

TEST_F(Http, DeepOrOverSizeAnswersLeaveTheCacheAlone) {
    for (const char* path : {"/oversize", "/endless"})
        EXPECT_FALSE(client.get(plain->url(path), FETCH_TIMEOUT)) << path;
    // /deep joins only here: its trouble is the nesting, not the length that the client bounds.
    for (const char* path : {"/deep", "/oversize", "/endless"}) {
        ScratchDirs dirs;
        // The shipped list is empty, so finding IN_USE in use proves that the cache was read.
        dirs.write(dirs.program / "words.json", shipped(WordList::array(), plain->url(path)));
        dirs.write(dirs.user() / "words-cache.json", cache_text(IN_USE));
        Program program(dirs, &client);
        program.settle();
        EXPECT_EQ(program.words(), IN_USE) << path;
        // Nothing waits for the UI, unlike after a changed list, where one pick does.
        EXPECT_EQ(program.fake.ui.pending(), 0u) << path;
        EXPECT_EQ(ScratchDirs::read(dirs.user() / "words-cache.json"), cache_text(IN_USE)) << path;
    }
}

TEST_F(Http, AnEqualListChangesNothing) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(IN_USE, plain->url("/words")));
    {
        // Other order, other members, white space around a word, a url
        // absent where the list in use has it empty and the reverse.
        std::lock_guard l(served.lock);
        served.body = R"([{"word":"昔","url":""},{"word":"\u3000古い ","url":"https://u/1","x":[1]},{"word":"旧"}])";
        served.requests = 0;
    }
    Program program(dirs, &client);
    program.settle();
    // The list in use keeps its own order and members; the fetched form does not replace it.
    EXPECT_EQ(program.words(), IN_USE);
    EXPECT_EQ(program.fake.ui.pending(), 0u);
    // An equal list is not written either: no cache file appears.
    EXPECT_FALSE(std::filesystem::exists(dirs.user() / "words-cache.json"));
    std::lock_guard l(served.lock);
    // Without this, a program that never asked would pass as well.
    EXPECT_EQ(served.requests, 1);
}
