// The font DPI read from what an X desktop publishes: an XSETTINGS value and
// the root's resource text. Both come from other programs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "window/display_dpi.h"

using namespace lumivale;

namespace {

// One XSETTINGS entry: type 0 is an integer, 1 a string, 2 a colour. The value is copied in raw,
// so whoever fills it must already have set its byte order and padding.
struct Setting {
    std::uint8_t type;
    std::string name;
    std::vector<std::uint8_t> value;  // as it stands after the serial
};

// Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (big ? 24 - 8 * i : 8 * i)));
}

// Builds a whole property: byte order and three padding bytes, serial, count, then the entries. A
// count of 0 means the list's real size; any other number is written as given, so that a test can
// claim more entries than follow.
std::vector<std::uint8_t> settings(const std::vector<Setting>& list, bool big = false, std::uint32_t count = 0) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(big ? 1 : 0), 0, 0, 0};
    put32(out, 7, big);
    put32(out, count ? count : static_cast<std::uint32_t>(list.size()), big);
    for (const Setting& s : list) {
        out.push_back(s.type);
        out.push_back(0);
        const auto n = static_cast<std::uint16_t>(s.name.size());
        if (big) {
            out.push_back(static_cast<std::uint8_t>(n >> 8));
            out.push_back(static_cast<std::uint8_t>(n));
        } else {
            out.push_back(static_cast<std::uint8_t>(n));
            out.push_back(static_cast<std::uint8_t>(n >> 8));
        }
        // Names are padded to four bytes. Padding by the total size works because the header takes
        // 12 bytes and the values used here are multiples of four: "Xft/DPI" ends at byte 23 and
        // its serial starts at 24.
        out.insert(out.end(), s.name.begin(), s.name.end());
        while (out.size() % 4) out.push_back(0);
        put32(out, 3, big);
        out.insert(out.end(), s.value.begin(), s.value.end());
    }
    return out;
}

// A negative number keeps its two's complement bits, so -1 becomes four 0xff bytes.
std::vector<std::uint8_t> integer(std::int32_t v, bool big = false) {
    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::uint32_t>(v), big);
    return out;
}

// The length counts the text without its padding: "192" gives a length of 3 and eight bytes in
// all. It is written little-endian, so this fits only settings built with big left false.
std::vector<std::uint8_t> text(const std::string& s) {
    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::uint32_t>(s.size()), false);
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4) out.push_back(0);
    return out;
}

TEST(DisplayDpi, ReadsXftDpiFromXSettingsPastOtherSettings) {
    const std::vector<std::uint8_t> colour(8, 0x11);
    // The string, the colour and the other integer differ in value size, so the reader must step
    // over each correctly to reach the last entry. Xft/DPI is in 1024ths of a dot per inch: 196608
    // / 1024 = 192.
    const auto all = settings({{1, "Net/ThemeName", text("Adwaita")},
                               {2, "Gtk/Colour", colour},
                               {0, "Gdk/UnscaledDPI", integer(98304)},
                               {0, "Xft/DPI", integer(196608)}});
    EXPECT_EQ(xsettings_dpi(all), 192.0);
    EXPECT_EQ(xsettings_dpi(settings({{0, "Xft/DPI", integer(147456, true)}}, true)), 144.0);
    // Absent, unset (-1), out of range, a string of that name.
    EXPECT_EQ(xsettings_dpi(settings({{0, "Gdk/UnscaledDPI", integer(98304)}})), std::nullopt);
    EXPECT_EQ(xsettings_dpi(settings({{0, "Xft/DPI", integer(-1)}})), std::nullopt);
    EXPECT_EQ(xsettings_dpi(settings({{0, "Xft/DPI", integer(0x7fffffff)}})), std::nullopt);
    EXPECT_EQ(xsettings_dpi(settings({{1, "Xft/DPI", text("192")}})), std::nullopt);
}

TEST(DisplayDpi, MalformedXSettingsGiveNothingAndReadNoFurther) {
    const auto good = settings({{0, "Xft/DPI", integer(196608)}});
    // Cut anywhere before the value's end.
    for (std::size_t n = 0; n + 1 < good.size(); ++n) {
        // A fresh vector for each length, so the bytes past the cut are not left in the same
        // buffer.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(xsettings_dpi(cut), std::nullopt) << n << " bytes";
    }
    // A count far beyond what follows, a name longer than the data, an
    // unknown type before it, a string length that runs past the end, an
    // unknown byte order.
    EXPECT_EQ(xsettings_dpi(settings({{0, "Xft/DPI", integer(196608)}}, false, 0xffffffff)), 192.0);
    auto long_name = good;
    // Bytes 12 and 13 hold the type and its padding, 14 and 15 the name's length, which now claims
    // 65535 bytes.
    long_name[14] = 0xff;
    long_name[15] = 0xff;
    EXPECT_EQ(xsettings_dpi(long_name), std::nullopt);
    // The size of a value of unknown type cannot be known, so there is no telling where the next
    // entry starts.
    EXPECT_EQ(xsettings_dpi(settings({{9, "Odd", integer(1)}, {0, "Xft/DPI", integer(196608)}})), std::nullopt);
    auto runaway = text("x");
    // The length becomes 0xffffffff. Rounded up to four in 32 bits it would wrap to 0, and the
    // entry behind it would seem reachable.
    runaway[0] = runaway[1] = runaway[2] = runaway[3] = 0xff;
    EXPECT_EQ(xsettings_dpi(settings({{1, "S", runaway}, {0, "Xft/DPI", integer(196608)}})), std::nullopt);
    auto order = good;
    order[0] = 7;
    EXPECT_EQ(xsettings_dpi(order), std::nullopt);
}

// Spaces around the name and a carriage return at the line's end are accepted, and so is the loose
// binding "*". The name must match whole, the number must fill the rest of the line, and a line
// starting with "!" is a comment.
TEST(DisplayDpi, ReadsXftDpiFromTheResourceText) {
    struct Case {
        const char* text;
        std::optional<double> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192.0},
        {"Xcursor.size:\t24\nXft.dpi: 144\r\nXft.antialias:\t1\n", 144.0},
        {"  Xft*dpi :  120", 120.0},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0},   // the last one wins
        {"Xft.dpi:\t96\nXft.dpi:\tlarge\n", 96.0},  // a bad one changes nothing
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t1e308\n", std::nullopt},
        {"Xft.dpix:\t192\n", std::nullopt},
        {"! Xft.dpi:\t192\n", std::nullopt},
        {"Xft.dpi:\t192 dots\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(resource_dpi(c.text), c.dpi) << c.text;
}

TEST(DisplayDpi, XSettingsWinOverTheResource) {
    // The first argument is the XSETTINGS value, the second the resource's.
    EXPECT_EQ(desktop_dpi(144.0, 192.0), 144.0);
    EXPECT_EQ(desktop_dpi(std::nullopt, 192.0), 192.0);
    EXPECT_EQ(desktop_dpi(std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
