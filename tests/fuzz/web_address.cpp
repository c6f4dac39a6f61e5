// Which addresses may go to the browser: only web addresses without control
// characters and no longer than the shell takes, counted in UTF-16 units.
#include "common/web_address.h"
#include "tests/fuzz/fuzz_check.h"

using namespace lumivale;

namespace {

// UTF-16 units of valid UTF-8: one a code point, two past U+FFFF.
std::size_t units_of_valid(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

bool has_control(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const bool opens = may_open_in_browser(url);
    const bool plain = is_web_address(url) && !has_control(url);
    if (opens) FUZZ_CHECK(plain);
    // A byte is at most one unit.
    if (plain && url.size() <= MAX_OPENED_ADDRESS) FUZZ_CHECK(opens);
    if (fuzz::valid_utf8(url)) FUZZ_CHECK(opens == (plain && units_of_valid(url) <= MAX_OPENED_ADDRESS));
    return 0;
}
