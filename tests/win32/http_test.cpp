// The WinHTTP client against a small server of the test's own on loopback.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_client.h"
#include "platform/win32/http.h"

using namespace std::chrono_literals;

namespace {

class LoopbackServer {
public:
    LoopbackServer() {
        WSADATA wsa;
        ::WSAStartup(MAKEWORD(2, 2), &wsa);
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, and getsockname then reads back which one it
        // was, so servers in parallel runs do not collide.
        addr.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        int len = sizeof(addr);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listener_, 16);
        // The thread starts last: by then the socket is listening, port_ is final and the members
        // declared after acceptor_ exist. A client may therefore connect as soon as the
        // constructor returns, and port_ needs no lock.
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    ~LoopbackServer() {
        // The order matters. The flag goes up first so that handlers in a loop give up, then
        // closing the listener makes the blocked accept fail and ends the acceptor. Only after
        // that thread is joined can handlers_ be walked without a lock, since accept_loop is what
        // appends to it.
        stopping_ = true;
        ::closesocket(listener_);
        acceptor_.join();
        for (auto& t : handlers_) t.join();
        ::WSACleanup();
    }
    // `path` brings its own leading slash. An empty one gives just the scheme, address and port,
    // which is how a test below learns the port number.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The request line and headers of every request so far, in order.
    std::vector<std::string> requests() {
        // The caller gets a copy made under the lock, so it can walk the list while handlers add
        // to the original.
        std::lock_guard l(seen_lock_);
        return requests_;
    }
    // Where "/away" redirects to.
    void redirect_away_to(const std::string& target) {
        std::lock_guard l(seen_lock_);
        away_ = target;
    }

private:
    void accept_loop() {
        while (!stopping_) {
            SOCKET s = ::accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET) return;
            handlers_.emplace_back([this, s] { handle(s); });
        }
    }
    static bool send_all(SOCKET s, const std::string& data) {
        std::size_t done = 0;
        while (done < data.size()) {
            const int n = ::send(s, data.data() + done, static_cast<int>(data.size() - done), 0);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    static std::string head(int status, const char* reason, std::size_t length, const std::string& extra = "") {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason +
               "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" + extra + "\r\n";
    }
    // Until the peer closes, `limit` passes or the server stops.
    void wait_for_close(SOCKET s, std::chrono::steady_clock::duration limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        char buffer[256];
        while (!stopping_ && std::chrono::steady_clock::now() < end) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(s, &readable);
            timeval tick{0, 100'000};
            if (::select(0, &readable, nullptr, nullptr, &tick) == 1 && ::recv(s, buffer, sizeof(buffer), 0) <= 0)
                return;
        }
    }
    void handle(SOCKET s) {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = ::recv(s, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard l(seen_lock_);
            requests_.push_back(request.substr(0, request.find("\r\n\r\n")));
        }
        const auto sp1 = request.find(' ');
        const auto sp2 = request.find(' ', sp1 + 1);
        const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
        if (path == "/words") {
            const std::string body = R"([{"word":"語彙","url":"https://example.org/1"}])";
            send_all(s, head(200, "OK", body.size(), "Content-Type: application/json\r\n") + body);
        } else if (path == "/missing") {
            send_all(s, head(404, "Not Found", 4) + "nope");
        } else if (path == "/error") {
            send_all(s, head(500, "Internal Server Error", 0));
        } else if (path == "/redirect") {
            send_all(s, head(302, "Found", 0, "Location: " + url("/words") + "\r\n"));
        } else if (path.rfind("/hops/", 0) == 0) {
            // /hops/N: N more redirects, then the list.
            const int left = std::atoi(path.c_str() + 6);
            if (left == 0)
                send_all(s, head(302, "Found", 0, "Location: " + url("/words") + "\r\n"));
            else
                send_all(s, head(302, "Found", 0, "Location: " + url("/hops/" + std::to_string(left - 1)) + "\r\n"));
        } else if (path == "/away") {
            std::string target;
            {
                std::lock_guard l(seen_lock_);
                target = away_;
            }
            send_all(s, head(302, "Found", 0, "Location: " + target + "\r\n"));
        } else if (path == "/slow") {
            // Each wait is well inside the time-out; the whole is not instant.
            send_all(s, head(200, "OK", 6));
            for (const char* part : {"ab", "cd", "ef"}) {
                send_all(s, part);
                std::this_thread::sleep_for(300ms);
            }
        } else if (path == "/stall") {
            send_all(s, head(200, "OK", 10) + "ab");
            std::this_thread::sleep_for(2500ms);
        } else if (path == "/silent") {
            // Takes the request and says nothing until the client goes.
            wait_for_close(s, std::chrono::hours(1));
        } else if (path == "/trickle") {
            // One byte every 100 ms of a body that would take more than a day.
            if (send_all(s, head(200, "OK", 1 << 20)))
                while (!stopping_ && send_all(s, " ")) std::this_thread::sleep_for(100ms);
        } else if (path == "/cookie") {
            send_all(s,
                     head(302, "Found", 0, "Set-Cookie: session=abc; Path=/\r\nLocation: " + url("/echo") + "\r\n"));
        } else if (path == "/echo") {
            send_all(s, head(200, "OK", 2) + "ok");
        } else if (path == "/oversize") {
            const std::string body(lumivale::HTTP_BODY_LIMIT + 1, ' ');
            send_all(s, head(200, "OK", body.size()) + body);
        } else if (path == "/endless") {
            // Chunked, so no length is declared; it ends only when the client goes.
            const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
            if (send_all(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
                while (!stopping_ && send_all(s, chunk)) {
                }
        } else if (path == "/big") {
            const std::string body(1 << 20, 'z');
            send_all(s, head(200, "OK", body.size()) + body);
        } else {
            send_all(s, head(400, "Bad Request", 0));
        }
        ::shutdown(s, SD_SEND);
        ::closesocket(s);
    }

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
    std::mutex seen_lock_;
    std::vector<std::string> requests_;
    std::string away_;
};

// Takes the request by value because it lowers the copy, so `lower_name` must be in lower case
// already. The CRLF in front and the colon behind make it match a whole header name: "cookie" is
// not found in "Set-Cookie:".
bool has_header(std::string request, const std::string& lower_name) {
    std::transform(request.begin(), request.end(), request.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return request.find("\r\n" + lower_name + ":") != std::string::npos;
}

// Trusts the certificate authority in the PEM file `pem` for the current
// user, as the root of a company network would be.
bool trust_authority(const std::string& pem_file) {
    std::ifstream in(pem_file, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first call has no buffer and only reports the size needed; the second fills the buffer
    // and sets `size` to the bytes written.
    DWORD size = 0;
    if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                &size, nullptr, nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                                &size, nullptr, nullptr))
        return false;
    HCERTSTORE root = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!root) return false;
    // Replacing an existing copy lets the test run again for a user who already has this
    // certificate.
    const bool added = ::CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size,
                                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    ::CertCloseStore(root, 0);
    return added;
}

// Why a GET of `url` fails, asked of WinHTTP itself: the first call that
// fails and its error, or "no failure" when this attempt goes through.
std::string why_not(const std::string& url) {
    const std::wstring wide(url.begin(), url.end());
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    wchar_t host[256] = {}, path[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    if (!::WinHttpCrackUrl(wide.c_str(), 0, 0, &parts))
        return "WinHttpCrackUrl: " + std::to_string(::GetLastError());
    HINTERNET session =
        ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session ? ::WinHttpConnect(session, host, parts.nPort, 0) : nullptr;
    HINTERNET request = connection
                            ? ::WinHttpOpenRequest(connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                                   WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                   parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)
                            : nullptr;
    std::string answer = "no failure";
    if (!request)
        answer = "opening: " + std::to_string(::GetLastError());
    else if (!::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        answer = "WinHttpSendRequest: " + std::to_string(::GetLastError());
    else if (!::WinHttpReceiveResponse(request, nullptr))
        answer = "WinHttpReceiveResponse: " + std::to_string(::GetLastError());
    for (HINTERNET h : {request, connection, session})
        if (h) ::WinHttpCloseHandle(h);
    return answer;
}

}  // namespace

TEST(WinHttp, GivesTheStatusAndTheWholeBody) {
    LoopbackServer server;
    lumivale::win32::WinHttpClient http;
    auto ok = http.get(server.url("/words"), 15s);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"([{"word":"語彙","url":"https://example.org/1"}])");

    struct Case {
        const char* path;
        long status;
        const char* body;
    };
    // An error status is still an answer: the client returns it with its body. An empty result is
    // kept for transfers that fail.
    for (const Case& c : {Case{"/missing", 404, "nope"}, Case{"/error", 500, ""}}) {
        auto r = http.get(server.url(c.path), 15s);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path;
        EXPECT_EQ(r->body, c.body) << c.path;
    }

    // A body of 1,048,576 bytes, which would come out short if reading stopped after the first
    // piece.
    auto big = http.get(server.url("/big"), 15s);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->body.size(), 1u << 20);
}

TEST(WinHttp, FollowsARedirect) {
    LoopbackServer server;
    lumivale::win32::WinHttpClient http;
    auto r = http.get(server.url("/redirect"), 15s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"([{"word":"語彙","url":"https://example.org/1"}])");
}

TEST(WinHttp, FollowsAtMostTenRedirects) {
    LoopbackServer server;
    lumivale::win32::WinHttpClient http;
    // /hops/9 is nine redirects to /hops/0, whose own redirect is the tenth.
    auto ten = http.get(server.url("/hops/9"), 15s);
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->status, 200);
    EXPECT_FALSE(http.get(server.url("/hops/10"), 15s));
}

TEST(WinHttp, WaitsForASlowBodyButNotForAStalledOne) {
    LoopbackServer server;
    lumivale::win32::WinHttpClient http;
    // The whole body takes about 0.6 s to arrive, in gaps of 300 ms. The stalled one pauses for
    // 2.5 s against a time-out of 1 s, and its two bytes must not be handed out as a result.
    auto slow = http.get(server.url("/slow"), 2s);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->body, "abcdef");
    EXPECT_FALSE(http.get(server.url("/stall"), 1s));
}

// At the program's own limit: a server that takes the request and never
// answers is left after about 15 s, whether or not WinHTTP applies its own
// time-out to the wait for the headers.
TEST(WinHttp, ASilentServerIsLeftAfterTheRealTimeOut) {
    LoopbackServer server;
    lumivale::win32::WinHttpClient http;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(http.get(server.url("/silent"), 15s));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the client really waited and did not fail at once; the upper one
    // leaves room for a slow machine.
    EXPECT_GE(waited, 14s);
    EXPECT_LT(waited, 40s);
}

TEST(WinHttp, ATrickleEndsAtTheTransferDeadline) {
    LoopbackServer server;
    // The constructor's argument bounds the whole transfer, while the one given to get bounds a
    // single wait. With a byte every 100 ms the 1 s wait never runs out, so only the 2 s deadline
    // can end this.
    lumivale::win32::WinHttpClient quick(2s);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(quick.get(server.url("/trickle"), 1s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    // A call that is still waiting at the deadline is ended there too: no
    // wait is allowed past it, the wait for the headers included.
    const auto silent_start = std::chrono::steady_clock::now();
    EXPECT_FALSE(quick.get(server.url("/silent"), 15s));
    // Ten seconds is less than the 15 s allowed for a wait, so passing shows that the deadline
    // ended the call.
    EXPECT_LT(std::chrono::steady_clock::now() - silent_start, 10s);
    // Inside the deadline a slow body still arrives whole.
    auto slow = quick.get(server.url("/slow"), 1s);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->body, "abcdef");
}

TEST(WinHttp, FailuresOfTheTransferGiveNothing) {
    lumivale::win32::WinHttpClient http;
    EXPECT_FALSE(http.get("ftp://127.0.0.1/words", 2s));
    EXPECT_FALSE(http.get("not a url", 2s));
    // A port where nothing listens: take one and close it again.
    int port;
    {
        // The server's destructor at the end of this block closes the port, so the number must be
        // taken out before then. The last colon in the address is the one before the port.
        LoopbackServer closed;
        const std::string u = closed.url("");
        port = std::stoi(u.substr(u.rfind(':') + 1));
    }
    EXPECT_FALSE(http.get("http://127.0.0.1:" + std::to_string(port) + "/words", 2s));
}

TEST(WinHttp, SendsNothingOfItsOwn) {
    LoopbackServer server;
    lumivale::win32::WinHttpClient http;
    // The first answer sets a cookie and redirects.
    auto r = http.get(server.url("/cookie"), 15s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "ok");
    // A fragment stays with the client: the request line expected below is plain "GET /echo".
    auto fragment = http.get(server.url("/echo#part"), 15s);
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment->status, 200);

    const std::vector<std::string> requests = server.requests();
    // One get that was redirected makes two requests and the second get makes one. The count must
    // hold before the loop, which uses the same index for `lines`.
    ASSERT_EQ(requests.size(), 3u);
    const char* lines[] = {"GET /cookie HTTP/1.1", "GET /echo HTTP/1.1", "GET /echo HTTP/1.1"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].substr(0, requests[i].find("\r\n")), lines[i]);
        EXPECT_FALSE(has_header(requests[i], "user-agent")) << requests[i];
        EXPECT_FALSE(has_header(requests[i], "cookie")) << requests[i];
    }
}

TEST(WinHttp, ABodyPastTheBoundIsRefused) {
    LoopbackServer server;
    lumivale::win32::WinHttpClient http;
    // The first body declares a length past the limit. The second declares none, so its size shows
    // only as it is read.
    EXPECT_FALSE(http.get(server.url("/oversize"), 15s));
    EXPECT_FALSE(http.get(server.url("/endless"), 15s));
}

// Against an HTTPS server on the host (tests/win32/tls_server.py, started by
// scripts/test-windows), whose test authority is trusted here.
TEST(WinHttp, RedirectsNeverLeaveHttpsForPlainHttp) {
    const char* https = std::getenv("LUMIVALE_HTTPS");
    const char* ca = std::getenv("LUMIVALE_TEST_CA");
    if (!https || !ca) GTEST_SKIP() << "set LUMIVALE_HTTPS (https://localhost:PORT) and LUMIVALE_TEST_CA";
    ASSERT_TRUE(trust_authority(ca)) << ca;
    const std::string secure = https;
    const std::string list = R"([{"word":"語彙","url":"https://example.org/1"}])";
    LoopbackServer plain;
    lumivale::win32::WinHttpClient http;

    // Up from HTTP, and between HTTPS addresses: followed.
    plain.redirect_away_to(secure + "/list");
    for (const std::string& url : {plain.url("/away"), secure + "/redirect?to=" + secure + "/list"}) {
        auto r = http.get(url, 15s);
        // Only on a failure: what WinHTTP says of the same address, and of
        // the HTTPS one alone.
        ASSERT_TRUE(r) << url << ": " << why_not(url) << "; " << secure << "/list: " << why_not(secure + "/list");
        EXPECT_EQ(r->status, 200) << url;
        EXPECT_EQ(r->body, list) << url;
    }
    // Down to HTTP, at once or after an HTTPS hop: no list, and the plain
    // address is never asked.
    const std::string down = secure + "/redirect?to=" + plain.url("/words");
    plain.redirect_away_to(down);
    for (const std::string& url : {down, plain.url("/away")}) {
        auto r = http.get(url, 15s);
        EXPECT_TRUE(!r || r->status != 200) << url << " gave " << (r ? r->status : 0);
    }
    for (const std::string& request : plain.requests())
        EXPECT_EQ(request.find("GET /words"), std::string::npos) << request;
}
