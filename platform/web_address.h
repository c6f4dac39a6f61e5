// Which addresses the program hands to a browser or asks for over HTTP.
#pragma once

#include <string_view>

namespace lumivale {

// "http" or "https" scheme, letter case not counted, followed by "://".
bool is_web_address(std::string_view url);

}  // namespace lumivale
