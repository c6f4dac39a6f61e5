// HTTP GET over libcurl, blocking, for the refresh threads.
#pragma once

#include <optional>
#include <string>

#include "data/http_deadline.h"
#include "platform/http_client.h"

namespace lumivale::curl {

class CurlHttpClient final : public HttpClient {
public:
    // Certificates are checked against the system's authorities, or only
    // against the ones in `ca_bundle` (a PEM file) when it is given.
    // `deadline` bounds each whole transfer.
    explicit CurlHttpClient(std::optional<std::string> ca_bundle = std::nullopt,
                            std::chrono::milliseconds deadline = HTTP_TRANSFER_DEADLINE);
    std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) override;

private:
    std::optional<std::string> ca_bundle_;
    std::chrono::milliseconds deadline_;
};

}  // namespace lumivale::curl
