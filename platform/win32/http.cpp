#include <windows.h>
#include <winhttp.h>

#include <memory>

#include "platform/web_address.h"
#include "platform/win32/http.h"
#include "platform/win32/utf.h"

namespace lumivale::win32 {

namespace {

struct InternetHandle {
    HINTERNET h = nullptr;
    explicit InternetHandle(HINTERNET handle) : h(handle) {}
    ~InternetHandle() {
        if (h) ::WinHttpCloseHandle(h);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    explicit operator bool() const { return h != nullptr; }
};

HINTERNET open_session() {
    // The system's proxy settings where the system offers them, else WinHTTP's own.
    // No agent name: the request carries nothing of the program's own.
    HINTERNET session = ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
    return session;
}

}  // namespace

std::optional<HttpResponse> WinHttpClient::get(const std::string& url, std::chrono::seconds timeout) {
    if (!is_web_address(url)) return std::nullopt;
    const std::wstring wide = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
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
    if (!::WinHttpSetTimeouts(session.h, ms, ms, ms, ms)) return std::nullopt;
    InternetHandle connection(::WinHttpConnect(session.h, host.c_str(), parts.nPort, 0));
    if (!connection) return std::nullopt;
    const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    InternetHandle request(::WinHttpOpenRequest(connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) return std::nullopt;
    // Redirects are followed, between HTTP and HTTPS in either direction;
    // WinHTTP knows no other scheme. Certificates are checked as WinHTTP
    // does by default, and the body comes as sent (no compression asked for).
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    // Cookies a redirect sets are neither kept nor sent on.
    DWORD disabled = WINHTTP_DISABLE_COOKIES;
    if (!::WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof(disabled)))
        return std::nullopt;
    if (!::WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return std::nullopt;
    if (!::WinHttpReceiveResponse(request.h, nullptr)) return std::nullopt;

    HttpResponse response;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    response.status = static_cast<long>(status);
    while (true) {
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(request.h, &available)) return std::nullopt;
        if (available == 0) break;
        // The running size is what counts: chunked bodies declare no length.
        if (available > HTTP_BODY_LIMIT - response.body.size()) return std::nullopt;
        const std::size_t old = response.body.size();
        response.body.resize(old + available);
        DWORD read = 0;
        if (!::WinHttpReadData(request.h, response.body.data() + old, available, &read)) return std::nullopt;
        response.body.resize(old + read);
        if (read == 0) break;
    }
    return response;
}

}  // namespace lumivale::win32
