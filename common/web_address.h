// Which addresses the program hands to a browser or asks for over HTTP.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumivale {

// "http" or "https" scheme, letter case not counted, followed by "://".
bool is_web_address(std::string_view url);

// The longest address the Windows shell's URL functions take
// (INTERNET_MAX_URL_LENGTH less one), in UTF-16 units; held on both systems.
inline constexpr std::size_t MAX_OPENED_ADDRESS = 2083;

// A web address that may go to the browser: at most MAX_OPENED_ADDRESS
// UTF-16 units and no control character (U+0000 to U+001F, U+007F). The
// list's entries are outside input, and the shell overruns its stack on
// longer ones.
bool may_open_in_browser(std::string_view url);

}  // namespace lumivale
