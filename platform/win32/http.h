// HTTP on Windows: WinHTTP.
#pragma once

#include "data/http_deadline.h"
#include "platform/http_client.h"

namespace lumivale::win32 {

class WinHttpClient final : public HttpClient {
public:
    // `deadline` bounds each whole transfer.
    explicit WinHttpClient(std::chrono::milliseconds deadline = HTTP_TRANSFER_DEADLINE) : deadline_(deadline) {}
    std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) override;

private:
    std::chrono::milliseconds deadline_;
};

}  // namespace lumivale::win32
