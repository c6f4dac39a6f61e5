#include "platform/curl/curl_http.h"

namespace lumivale {

// Placeholder until the HTTP client is built.
std::optional<HttpResponse> CurlHttpClient::get(const std::string&, std::chrono::seconds) { return std::nullopt; }

}  // namespace lumivale
