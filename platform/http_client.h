// The HTTP seam: one bounded GET.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace lumivale {

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Far above any real word list; a body that passes it is refused.
inline constexpr std::size_t HTTP_BODY_LIMIT = std::size_t{32} << 20;
// The most redirects a GET follows; the same in both editions.
inline constexpr long HTTP_MAX_REDIRECTS = 10;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // One GET, redirects to HTTP or HTTPS followed; `timeout` bounds the
    // connection and every single wait for data. nullopt on any failure of
    // the transfer, and for a body longer than HTTP_BODY_LIMIT: the transfer
    // stops as soon as the bound is passed.
    virtual std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) = 0;
};

}  // namespace lumivale
