// Trimming and the shown word: nothing shown starts or ends with white space,
// and valid UTF-8 in gives valid UTF-8 out.
#include "app/lumivale_tray.h"
#include "common/text.h"
#include "tests/fuzz/fuzz_check.h"

using namespace lumivale;

namespace {

// The 29 white-space code points, as UTF-8.
const char* const WHITE_SPACE[] = {
    "\t",     "\n",     "\v",     "\f",     "\r",     "\x1C",   "\x1D",   "\x1E",   "\x1F",   " ",
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

void check_no_white_space_at_the_ends(std::string_view s) {
    for (std::string_view ws : WHITE_SPACE) {
        FUZZ_CHECK(s.substr(0, ws.size()) != ws);
        FUZZ_CHECK(s.size() < ws.size() || s.substr(s.size() - ws.size()) != ws);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view trimmed = trim_white_space_view(text);
    // A piece of the text itself.
    FUZZ_CHECK(trimmed.empty() ||
               (trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size()));
    if (fuzz::valid_utf8(text)) {
        FUZZ_CHECK(fuzz::valid_utf8(trimmed));
        check_no_white_space_at_the_ends(trimmed);
        // Entries come from the strict reader, so their words are valid UTF-8.
        const std::string shown = LumivaleTray::display_word(Json{{"word", std::string(text)}});
        FUZZ_CHECK(fuzz::valid_utf8(shown));
        check_no_white_space_at_the_ends(shown);
        FUZZ_CHECK(shown == (trimmed.empty() ? std::string("—") : std::string(trimmed)));
    }
    std::size_t joined = 0;
    for (const std::string& c : utf8_characters(text)) {
        FUZZ_CHECK(!c.empty() && c.size() <= 4);
        joined += c.size();
    }
    FUZZ_CHECK(joined == text.size());
    return 0;
}
