#include "tray/word_label.h"

#include "common/program.h"
#include "common/text.h"

namespace lumivale {

std::string tray_word(std::string_view text) {
    // A word from the network may be of any length; a menu as wide as the
    // screen helps nobody.
    std::size_t end = 0, count = 0;
    for (std::size_t len = 0; end < text.size(); end += len) {
        utf8_decode_at(text, end, len);
        if (++count == LABEL_MAX_CHARACTERS && end + len < text.size()) return label_text(text.substr(0, end)) + "…";
    }
    return label_text(text);
}

// The name is ASCII and " — " three units.
static_assert(PROGRAM_NAME.size() + 3 + 2 * LABEL_MAX_CHARACTERS <= TITLE_MAX_UTF16_UNITS);

std::string tray_title(std::string_view text) { return std::string(PROGRAM_NAME) + " — " + tray_word(text); }

}  // namespace lumivale
