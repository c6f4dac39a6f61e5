// HTTP on Windows: WinHTTP.
#pragma once

#include "platform/platform.h"

namespace lumivale::win32 {

class WinHttpClient final : public HttpClient {
public:
    std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) override;
};

}  // namespace lumivale::win32
