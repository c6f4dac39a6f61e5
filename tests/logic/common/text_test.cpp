// The UTF-8 text helpers: the text a label shows, and the one strict
// decoder.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

using namespace lumivale;

TEST(WordText, LabelShowsControlCharactersAsSpaces) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<b>x</b>&<img src=file:///etc/passwd>\tz", "<b>x</b>&<img src=file:///etc/passwd> z"},
        {"a\nb\rc\x01"
         "d\x7f"
         "e",
         "a b c d e"},
        {"語\u0085彙\u009f!", "語 彙 !"},  // C1 controls
        // Not controls: other white space, format characters, invalid bytes.
        {"語\u3000\u00a0\u200b\u2028彙\xff\xc0\x80", "語\u3000\u00a0\u200b\u2028彙\xff\xc0\x80"},
        {std::string("a\0b", 3), "a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(label_text(c.in), c.out) << c.in;
}

TEST(WordText, OneStrictUtf8Decoder) {
    struct Case {
        std::string in;
        char32_t code;
        std::size_t len;
    } cases[] = {
        {"A", U'A', 1},
        {"\u00e9", 0xE9, 2},
        {"語", 0x8A9E, 3},
        {"\U0001F600", 0x1F600, 4},
        {"\xc0\xaf", 0xFFFD, 1},          // overlong
        {"\xed\xa0\x80", 0xFFFD, 1},      // surrogate
        {"\xf4\x90\x80\x80", 0xFFFD, 1},  // past U+10FFFF
        {"\xe8\xaa", 0xFFFD, 1},          // cut short
        {"\x80", 0xFFFD, 1},
        {"\xef\xbf\xbd", 0xFFFD, 3},  // U+FFFD itself is valid
    };
    for (const auto& c : cases) {
        std::size_t len = 0;
        EXPECT_EQ(utf8_decode_at(c.in, 0, len), c.code) << c.in;
        EXPECT_EQ(len, c.len) << c.in;
        EXPECT_EQ(is_utf8(c.in), !(c.code == 0xFFFD && c.len == 1)) << c.in;
    }
}
