#include "platform/web_address.h"

namespace lumivale {

bool is_web_address(std::string_view url) {
    auto lower_prefix = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return lower_prefix("http://") || lower_prefix("https://");
}

}  // namespace lumivale
