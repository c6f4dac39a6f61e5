// The conversions between UTF-8 and UTF-16 at the Win32 calls.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win32/utf.h"

using lumivale::win32::strict;
using lumivale::win32::to_utf16;
using lumivale::win32::to_utf8;

TEST(Utf8Utf16, RoundTripsOutsideTheBasicPlane) {
    // U+1F600 needs two UTF-16 units, D83D DE00.
    const std::string text = "C:\\\xe8\xaa\x9e\xe5\xbd\x99 \xf0\x9f\x98\x80.exe";  // 語彙, U+1F600
    const std::wstring wide = to_utf16(text, strict).value();
    EXPECT_EQ(wide, L"C:\\\u8a9e\u5f59 \U0001F600.exe");
    EXPECT_EQ(to_utf16(text), wide);
    EXPECT_EQ(to_utf8(wide, strict), text);
}

TEST(Utf8Utf16, BadSequencesAreReplacedOrRefusedWhenStrict) {
    // Split because a hex escape takes each hex digit after it: joined, the b would become part of
    // the \xff escape.
    EXPECT_EQ(to_utf16("a\xff"
                       "b"),
              L"a\ufffd"
              "b");
    EXPECT_EQ(to_utf16("a\xff"
                       "b",
                       strict),
              std::nullopt);
    EXPECT_EQ(to_utf8(std::wstring(L"a") + wchar_t(0xd800) + L"b", strict), std::nullopt);  // a lone surrogate
    // Empty input succeeds with an empty string, not nullopt.
    EXPECT_EQ(to_utf16("", strict), std::wstring());
}
