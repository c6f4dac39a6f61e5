#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/web_address.h"
#include "platform/win32/http.h"
#include "platform/win32/owned.h"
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

bool close_internet(HINTERNET handle) { return winhttp().CloseHandle(handle); }
using InternetHandle = Owned<owned::Traits<HINTERNET, soak::uncounted, close_internet>>;

HINTERNET open_session() {
    const WinHttpApi& w = winhttp();
    // The system's proxy settings where the system offers them, else WinHTTP's own.
    // No agent name: the request carries nothing of the program's own.
    HINTERNET session =
        w.Open(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session =
            w.Open(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    return session;
}

using SteadyClock = std::chrono::steady_clock;

// The limits of one transfer: the time-out of each wait, and the deadline
// of the whole.
struct Limits {
    DWORD wait_ms;
    SteadyClock::time_point deadline;
};

// Where a request goes, as WinHTTP takes it.
struct Target {
    bool https = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query
};

// None for an address WinHTTP cannot split, or of another scheme.
std::optional<Target> target_of(const std::string& url) {
    const WinHttpApi& w = winhttp();
    const std::wstring wide = to_utf16(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!w.CrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
    Target target;
    target.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // The fragment belongs to the client; it is never sent.
    if (const auto hash = target.path.find(L'#'); hash != std::wstring::npos) target.path.erase(hash);
    if (target.path.empty()) target.path = L"/";
    return target;
}

// False when WinHTTP refuses one of the rules.
bool set_redirect_rules(HINTERNET request) {
    const WinHttpApi& w = winhttp();
    // Redirects are followed, except from HTTPS down to plain HTTP: a list
    // asked for over HTTPS never comes in the clear. WinHTTP knows no other
    // scheme. Certificates are checked as WinHTTP does by default, and the
    // body comes as sent (no compression asked for).
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    if (!w.SetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy))) return false;
    // WinHTTP's default is this too, but the other edition's rule is set, not assumed.
    DWORD redirects = static_cast<DWORD>(HTTP_MAX_REDIRECTS);
    if (!w.SetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof(redirects)))
        return false;
    // Cookies a redirect sets are neither kept nor sent on.
    DWORD disabled = WINHTTP_DISABLE_COOKIES;
    return w.SetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof(disabled));
}

std::optional<HttpResponse> transfer(HINTERNET request, const Limits& limits);

}  // namespace

std::optional<HttpResponse> WinHttpClient::get(const std::string& url, std::chrono::seconds timeout) {
    if (!is_web_address(url)) return std::nullopt;
    const SteadyClock::time_point start = SteadyClock::now();
    const WinHttpApi& w = winhttp();
    if (!w.ready) return std::nullopt;
    const std::optional<Target> target = target_of(url);
    if (!target) return std::nullopt;

    InternetHandle session(open_session());
    if (!session) return std::nullopt;
    const long long ms_long = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    const int ms = ms_long > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms_long);
    // Name lookup, connection, sending and every single wait for data.
    if (!w.SetTimeouts(session.get(), ms, ms, ms, ms)) return std::nullopt;
    InternetHandle connection(w.Connect(session.get(), target->host.c_str(), target->port, 0));
    if (!connection) return std::nullopt;
    InternetHandle request(w.OpenRequest(connection.get(), L"GET", target->path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, target->https ? WINHTTP_FLAG_SECURE : 0));
    if (!request || !set_redirect_rules(request.get())) return std::nullopt;
    return transfer(request.get(), Limits{static_cast<DWORD>(ms), start + deadline_});
}

namespace {

std::optional<HttpResponse> transfer(HINTERNET request, const Limits& limits) {
    const WinHttpApi& w = winhttp();
    // Before each call that may block, its limits: the time-out, or what
    // is left of the deadline when that is less, for every wait in it, the
    // wait for the answer's headers included (not every implementation
    // bounds that one by the receive time-out). A trickle thus ends at the
    // deadline, and no call waits past it.
    auto call = [&](auto&& fn) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limits.deadline - SteadyClock::now()).count();
        if (left <= 0) return false;
        const DWORD ms = static_cast<DWORD>(std::min<long long>(limits.wait_ms, left));
        const int timeout = static_cast<int>(ms);
        if (!w.SetTimeouts(request, timeout, timeout, timeout, timeout)) return false;
        DWORD headers = ms;
        w.SetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers, sizeof(headers));
        return static_cast<bool>(fn());
    };
    if (!call([&] {
            return w.SendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
        }))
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
