// Two lists decoded from the input (split at its first zero byte): the
// fingerprint, which is how the program tells lists apart, does not depend
// on the order of the entries, holds one line per entry, and two lists that
// differ only in order share it.
#include <algorithm>

#include "data/refresh.h"
#include "tests/fuzz/fuzz_check.h"

using namespace lumivale;

namespace {

WordList decode(std::string_view text) { return WordList::parse(text).value_or(WordList::array()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = text.find('\0');
    const WordList a = decode(text.substr(0, zero));
    const WordList b = zero == std::string_view::npos ? a : decode(text.substr(zero + 1));

    const std::string fa = words_fingerprint(a), fb = words_fingerprint(b);

    WordList reversed = WordList::array();
    for (std::size_t i = a.size(); i-- > 0;) reversed.push_back(a[i]);
    FUZZ_CHECK(words_fingerprint(reversed) == fa);
    // The two lists together, in either order.
    WordList ab = a, ba = b;
    for (const auto& e : b) ab.push_back(e);
    for (const auto& e : a) ba.push_back(e);
    FUZZ_CHECK(words_fingerprint(ab) == words_fingerprint(ba));
    // One line per entry.
    FUZZ_CHECK(a.empty() ? fa.empty()
                         : static_cast<std::size_t>(std::count(fa.begin(), fa.end(), '\t')) >= a.size());
    FUZZ_CHECK(b.empty() ? fb.empty()
                         : static_cast<std::size_t>(std::count(fb.begin(), fb.end(), '\t')) >= b.size());
    return 0;
}
