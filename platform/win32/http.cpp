#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/web_address.h"
#include "platform/win32/http.h"
#include "platform/win32/utf.h"

namespace lumivale::win32 {

namespace {

// WinHTTP is not one of the system's known DLLs: linked in, a winhttp.dll
// beside the program would be loaded before main. It is loaded here at the
// first request, from System32 only.
struct WinHttpApi {
    decltype(&::WinHttpOpen) Open = nullptr;
    decltype(&::WinHttpCloseHandle) CloseHandle = nullptr;
    decltype(&::WinHttpCrackUrl) CrackUrl = nullptr;
    decltype(&::WinHttpSetTimeouts) SetTimeouts = nullptr;
    decltype(&::WinHttpConnect) Connect = nullptr;
    decltype(&::WinHttpOpenRequest) OpenRequest = nullptr;
    decltype(&::WinHttpSetOption) SetOption = nullptr;
    decltype(&::WinHttpSendRequest) SendRequest = nullptr;
    decltype(&::WinHttpReceiveResponse) ReceiveResponse = nullptr;
    decltype(&::WinHttpQueryHeaders) QueryHeaders = nullptr;
    decltype(&::WinHttpQueryDataAvailable) QueryDataAvailable = nullptr;
    decltype(&::WinHttpReadData) ReadData = nullptr;
    bool ready = false;
};

template <typename F>
bool resolve(HMODULE lib, const char* name, F& out) {
    // Through void (*)(), which converts to and from any function pointer type.
    out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(lib, name)));
    return out != nullptr;
}

const WinHttpApi& winhttp() {
    static const WinHttpApi api = [] {
        WinHttpApi a;
        HMODULE lib = ::LoadLibraryExW(L"winhttp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!lib) return a;
        a.ready = resolve(lib, "WinHttpOpen", a.Open) && resolve(lib, "WinHttpCloseHandle", a.CloseHandle) &&
                  resolve(lib, "WinHttpCrackUrl", a.CrackUrl) && resolve(lib, "WinHttpSetTimeouts", a.SetTimeouts) &&
                  resolve(lib, "WinHttpConnect", a.Connect) && resolve(lib, "WinHttpOpenRequest", a.OpenRequest) &&
                  resolve(lib, "WinHttpSetOption", a.SetOption) &&
                  resolve(lib, "WinHttpSendRequest", a.SendRequest) &&
                  resolve(lib, "WinHttpReceiveResponse", a.ReceiveResponse) &&
                  resolve(lib, "WinHttpQueryHeaders", a.QueryHeaders) &&
                  resolve(lib, "WinHttpQueryDataAvailable", a.QueryDataAvailable) &&
                  resolve(lib, "WinHttpReadData", a.ReadData);
        return a;
    }();
    return api;
}

struct InternetHandle {
    HINTERNET h = nullptr;
    explicit InternetHandle(HINTERNET handle) : h(handle) {}
    ~InternetHandle() {
        if (h) winhttp().CloseHandle(h);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    explicit operator bool() const { return h != nullptr; }
};

HINTERNET open_session() {
    const WinHttpApi& w = winhttp();
    // The system's proxy settings where the system offers them, else WinHTTP's own.
    // No agent name: the request carries nothing of the program's own.
    HINTERNET session =
        w.Open(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = w.Open(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    return session;
}

using SteadyClock = std::chrono::steady_clock;

// Ends a request that overstays: a blocking call that has waited past the
// time-out (a margin later than WinHTTP's own limits, which not every
// implementation applies to the wait for the answer's headers), or the
// transfer as a whole past its deadline. It closes the request handle,
// which makes the call that waits on it fail.
class Watchdog {
public:
    Watchdog(HINTERNET request, std::chrono::milliseconds wait, std::chrono::milliseconds deadline)
        : request_(request),
          wait_(wait + std::chrono::seconds(1)),
          deadline_(SteadyClock::now() + deadline),
          thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard l(lock_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Around every call that may block. begin() is false once the request
    // has been ended, or once the deadline has passed.
    bool begin() {
        std::lock_guard l(lock_);
        if (fired_ || SteadyClock::now() >= deadline_) return false;
        in_call_ = true;
        call_started_ = SteadyClock::now();
        cv_.notify_all();
        return true;
    }
    void end() {
        std::lock_guard l(lock_);
        in_call_ = false;
    }
    // Whether the request handle is closed already.
    bool fired() {
        std::lock_guard l(lock_);
        return fired_;
    }

private:
    void watch() {
        std::unique_lock l(lock_);
        while (!done_) {
            const SteadyClock::time_point now = SteadyClock::now();
            if (in_call_ && (now >= deadline_ || now >= call_started_ + wait_)) {
                fired_ = true;
                // Unlocked: the caller's end() must not wait for the close.
                l.unlock();
                winhttp().CloseHandle(request_);
                return;
            }
            if (now >= deadline_) return;  // between calls: begin() refuses from now on
            SteadyClock::time_point wake = deadline_;
            if (in_call_) wake = std::min(wake, call_started_ + wait_);
            // Woken early by a new call or by the end of the transfer: look again.
            cv_.wait_until(l, wake);
        }
    }

    HINTERNET request_;
    const std::chrono::milliseconds wait_;
    const SteadyClock::time_point deadline_;
    std::mutex lock_;
    std::condition_variable cv_;
    bool done_ = false, fired_ = false, in_call_ = false;
    SteadyClock::time_point call_started_{};
    std::thread thread_;
};

std::optional<HttpResponse> transfer(HINTERNET request, Watchdog& watchdog);

}  // namespace

std::optional<HttpResponse> WinHttpClient::get(const std::string& url, std::chrono::seconds timeout) {
    if (!is_web_address(url)) return std::nullopt;
    const WinHttpApi& w = winhttp();
    if (!w.ready) return std::nullopt;
    const std::wstring wide = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!w.CrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // The fragment belongs to the client; it is never sent.
    if (const auto hash = path.find(L'#'); hash != std::wstring::npos) path.erase(hash);
    if (path.empty()) path = L"/";

    InternetHandle session(open_session());
    if (!session) return std::nullopt;
    const long long ms_long = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    const int ms = ms_long > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms_long);
    // Name lookup, connection, sending and every single wait for data.
    if (!w.SetTimeouts(session.h, ms, ms, ms, ms)) return std::nullopt;
    InternetHandle connection(w.Connect(session.h, host.c_str(), parts.nPort, 0));
    if (!connection) return std::nullopt;
    const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    InternetHandle request(w.OpenRequest(connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) return std::nullopt;
    // Redirects are followed, except from HTTPS down to plain HTTP: a list
    // asked for over HTTPS never comes in the clear. WinHTTP knows no other
    // scheme. Certificates are checked as WinHTTP does by default, and the
    // body comes as sent (no compression asked for).
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    if (!w.SetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy))) return std::nullopt;
    // Cookies a redirect sets are neither kept nor sent on.
    DWORD disabled = WINHTTP_DISABLE_COOKIES;
    if (!w.SetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof(disabled)))
        return std::nullopt;
    // The wait for the answer's headers, which the time-outs above may not cover.
    DWORD wait_ms = static_cast<DWORD>(ms);
    w.SetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait_ms, sizeof(wait_ms));

    std::optional<HttpResponse> result;
    {
        Watchdog watchdog(request.h, std::chrono::milliseconds(ms), deadline_);
        result = transfer(request.h, watchdog);
        // A handle the watchdog closed is closed once only.
        if (watchdog.fired()) request.h = nullptr;
    }
    return result;
}

namespace {

std::optional<HttpResponse> transfer(HINTERNET request, Watchdog& watchdog) {
    const WinHttpApi& w = winhttp();
    // Each blocking call, under the watchdog's eye.
    auto call = [&](auto&& fn) {
        if (!watchdog.begin()) return false;
        const bool ok = fn();
        watchdog.end();
        return ok && !watchdog.fired();
    };
    if (!call([&] { return w.SendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0); }))
        return std::nullopt;
    if (!call([&] { return w.ReceiveResponse(request, nullptr); })) return std::nullopt;

    HttpResponse response;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!w.QueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    response.status = static_cast<long>(status);
    while (true) {
        DWORD available = 0;
        if (!call([&] { return w.QueryDataAvailable(request, &available); })) return std::nullopt;
        if (available == 0) break;
        // The running size is what counts: chunked bodies declare no length.
        if (available > HTTP_BODY_LIMIT - response.body.size()) return std::nullopt;
        const std::size_t old = response.body.size();
        response.body.resize(old + available);
        DWORD read = 0;
        if (!call([&] { return w.ReadData(request, response.body.data() + old, available, &read); }))
            return std::nullopt;
        response.body.resize(old + read);
        if (read == 0) break;
    }
    return response;
}

}  // namespace

}  // namespace lumivale::win32
