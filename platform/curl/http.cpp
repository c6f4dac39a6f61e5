#include "platform/curl/http.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <strings.h>

#include <memory>
#include <mutex>

namespace lumivale::curl {

namespace {

using SteadyClock = std::chrono::steady_clock;

// libcurl and its TLS stack are loaded at the first request, not at start:
// linked in, they would add some 5 MB to an idle program that may never
// fetch anything.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    bool ready = false;
};

template <typename F>
bool resolve(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(::dlsym(lib, name));
    return out != nullptr;
}

const CurlApi& curl_api() {
    static CurlApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        if (!resolve(lib, "curl_global_init", api.global_init) || !resolve(lib, "curl_easy_init", api.easy_init) ||
            !resolve(lib, "curl_easy_setopt", api.easy_setopt) ||
            !resolve(lib, "curl_easy_perform", api.easy_perform) ||
            !resolve(lib, "curl_easy_getinfo", api.easy_getinfo) ||
            !resolve(lib, "curl_easy_cleanup", api.easy_cleanup))
            return;
        api.ready = api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return api;
}

struct Transfer {
    CURL* handle = nullptr;
    bool secure = false;  // a request of this transfer went over HTTPS
    std::string body;
    SteadyClock::time_point last_activity = SteadyClock::now();
    std::chrono::seconds idle_limit{0};
    void touch() { last_activity = SteadyClock::now(); }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // A short count makes libcurl end the transfer with an error. Chunked
    // bodies declare no length, so the running size is what counts.
    if (size * count > HTTP_BODY_LIMIT - t->body.size()) return 0;
    t->body.append(data, size * count);
    t->touch();
    return size * count;
}

size_t on_header(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->touch();
    return size * count;
}

// Called once a connection stands, before each request (redirects
// included): the wait for the answer starts here. Once a request has gone
// over HTTPS, none goes in the clear: a redirect to http: ends the transfer.
int on_connected(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    t->touch();
    const char* scheme = nullptr;
    if (curl_api().easy_getinfo(t->handle, CURLINFO_SCHEME, &scheme) != CURLE_OK || !scheme)
        return CURL_PREREQFUNC_ABORT;
    const bool https = ::strcasecmp(scheme, "https") == 0;
    if (t->secure && !https) return CURL_PREREQFUNC_ABORT;
    t->secure = t->secure || https;
    return CURL_PREREQFUNC_OK;
}

// Called about once a second while nothing arrives: the time-out bounds
// each wait for data, not the transfer as a whole.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return SteadyClock::now() - t->last_activity > t->idle_limit ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_api().easy_cleanup(h); }
};

}  // namespace

CurlHttpClient::CurlHttpClient(std::optional<std::string> ca_bundle, std::chrono::milliseconds deadline)
    : ca_bundle_(std::move(ca_bundle)), deadline_(deadline) {}

std::optional<HttpResponse> CurlHttpClient::get(const std::string& url, std::chrono::seconds timeout) {
    const CurlApi& curl = curl_api();
    if (!curl.ready) return std::nullopt;
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init());
    if (!easy) return std::nullopt;
    CURL* h = easy.get();
    Transfer transfer;
    transfer.handle = h;
    transfer.idle_limit = timeout;

    bool ok = curl.easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (curl.easy_setopt(h, option, value) != CURLE_OK) ok = false;
    };
    set(CURLOPT_HTTPGET, 1L);
    // Worker threads: no signals for name lookup time-outs.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_MAXREDIRS, HTTP_MAX_REDIRECTS);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (ca_bundle_) set(CURLOPT_CAINFO, ca_bundle_->c_str());
    set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout.count()));
    // The whole transfer, however steadily a trickle of data comes.
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(deadline_.count()));
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_PREREQFUNCTION, &on_connected);
    set(CURLOPT_PREREQDATA, static_cast<void*>(&transfer));
    set(CURLOPT_XFERINFOFUNCTION, &on_progress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    set(CURLOPT_NOPROGRESS, 0L);
    // A declared length past the bound is refused before any of the body comes.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HTTP_BODY_LIMIT));
    if (!ok) return std::nullopt;

    if (curl.easy_perform(h) != CURLE_OK) return std::nullopt;
    long status = 0;
    if (curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return std::nullopt;
    return HttpResponse{status, std::move(transfer.body)};
}

}  // namespace lumivale::curl
