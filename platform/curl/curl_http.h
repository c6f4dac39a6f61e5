/*
 * Declares an HttpClient adapter, distinct from the same-named class in lumivale::curl.
 */
#pragma once

#include "platform/platform.h"

namespace lumivale {

class CurlHttpClient final : public HttpClient {
public:
    std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) override;
};

}  // namespace lumivale
