// UTF-8 text: decoding, trimming, splitting, and text fit for a label.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivale {

// Removes the white space set (Zs, and the bidi classes WS, B and S: 29 code
// points, the ideographic space among them) from both ends of UTF-8 text.
std::string trim_white_space(std::string_view text);
// The same, as a view into `text`.
std::string_view trim_white_space_view(std::string_view text);

// Decodes the UTF-8 sequence that starts at byte `i` of `text` (i < size)
// and puts its length in `len`. Strict: an overlong form, a surrogate, a
// code point past U+10FFFF, a cut sequence or a stray byte decodes as
// U+FFFD of length 1.
char32_t utf8_decode_at(std::string_view text, std::size_t i, std::size_t& len);
// True when every byte of `text` belongs to a valid sequence.
bool is_utf8(std::string_view text);

// A file's text as UTF-8, as editors save it: UTF-8 with or without a
// byte-order mark (the mark dropped), or UTF-16 of either byte order after
// its mark. Nothing for UTF-16 with a cut unit or an unpaired surrogate;
// text without a UTF-16 mark is returned as it is, for the reader to judge.
std::optional<std::string> saved_text_as_utf8(std::string bytes);

// The text for a menu label or a tooltip: every control character (C0,
// DEL, C1) shows as a space, so a tab cannot open a shortcut column and a
// line feed cannot start another line. Everything else is kept as it is.
std::string label_text(std::string_view text);

// Splits UTF-8 text into code points, each as its own UTF-8 bytes; a byte
// that starts no valid sequence counts as one character.
std::vector<std::string> utf8_characters(std::string_view text);

}  // namespace lumivale
