/*
 * Reads a font DPI out of two raw desktop properties, one binary and one text, and picks between
 * them. Both parsers send their number through the same range check and answer nullopt instead of
 * reporting an error. The binary one walks its records with a single offset, checking the bytes
 * left before it reads on; the text one eats its input line by line and skips what it cannot use.
 */
#include "window/display_dpi.h"

#include <charconv>
#include <string>

namespace lumivale {

namespace {

// From a twentieth of 96 to twenty times it: anything else is no display's.
std::optional<double> sane(double dpi) {
    // Negated as a whole so that NaN, which fails both comparisons, is refused too; from_chars can
    // yield one from the text "nan".
    if (!(dpi >= 5.0 && dpi <= 2000.0)) return std::nullopt;
    return dpi;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<double> xsettings_dpi(std::span<const std::uint8_t> s) {
    // byte order, 3 unused, serial, count; then each setting: type, unused,
    // name length, name padded to 4, last-change serial, value.
    if (s.size() < 12) return std::nullopt;
    const bool big = s[0] != 0;
    if (s[0] > 1) return std::nullopt;
    const auto card16 = [&](std::size_t at) -> std::uint32_t {
        return big ? (std::uint32_t{s[at]} << 8) | s[at + 1] : (std::uint32_t{s[at + 1]} << 8) | s[at];
    };
    const auto card32 = [&](std::size_t at) -> std::uint32_t {
        return big ? (std::uint32_t{s[at]} << 24) | (std::uint32_t{s[at + 1]} << 16) |
                         (std::uint32_t{s[at + 2]} << 8) | s[at + 3]
                   : (std::uint32_t{s[at + 3]} << 24) | (std::uint32_t{s[at + 2]} << 16) |
                         (std::uint32_t{s[at + 1]} << 8) | s[at];
    };
    // Rounds up to a multiple of 4: the 7 bytes of "Xft/DPI" take 8.
    const auto padded = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    const std::uint32_t count = card32(8);
    std::size_t at = 12;
    std::optional<double> found;
    for (std::uint32_t i = 0; i < count; ++i) {
        // `at` never passes s.size(), because each advance below is checked first; otherwise this
        // unsigned subtraction would wrap. A count larger than the data holds ends here with what
        // was found so far.
        if (s.size() - at < 4) return found;
        const std::uint8_t type = s[at];
        const std::size_t name_length = card16(at + 2);
        at += 4;
        // The extra 4 bytes are the last-change serial, skipped along with the name.
        if (s.size() - at < padded(name_length) + 4) return found;
        const std::string_view name(reinterpret_cast<const char*>(s.data() + at), name_length);
        at += padded(name_length) + 4;
        std::size_t value_length = 0;
        switch (type) {
            case 0:  // integer
                value_length = 4;
                break;
            case 1:  // string: its length, then its bytes padded to 4
                if (s.size() - at < 4) return found;
                // A string of 5 bytes takes 4 + 8 = 12. The length prefix must be known to be
                // present before card32 reads it.
                value_length = 4 + padded(card32(at));
                break;
            case 2:  // colour: four 16-bit channels
                value_length = 8;
                break;
            default:
                return found;  // the rest cannot be read
        }
        if (s.size() - at < value_length) return found;
        if (type == 0 && name == "Xft/DPI") {
            // Signed, so a negative value is refused by the range check instead of turning into a
            // huge one. 98304 gives 96. A repeated setting replaces the earlier one, even with
            // nullopt when it is out of range.
            const auto v = static_cast<std::int32_t>(card32(at));
            found = sane(v / 1024.0);
        }
        at += value_length;
    }
    return found;
}

std::optional<double> resource_dpi(std::string_view text) {
    std::optional<double> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is taken whole, and the emptied text then ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        // Xft.dpi or Xft*dpi, as the resource database matches it.
        constexpr std::string_view names[] = {"Xft.dpi", "Xft*dpi"};
        bool named = false;
        for (std::string_view n : names)
            if (line.substr(0, n.size()) == n) {
                line.remove_prefix(n.size());
                named = true;
                break;
            }
        if (!named) continue;
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        // The colon also turns away longer names that merely begin with one of the two, such as
        // "Xft.dpiX".
        if (line.empty() || line.front() != ':') continue;
        line.remove_prefix(1);
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        double value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error != std::errc{}) continue;
        // Only blanks and a carriage return may follow the number: "96 \r" passes, "96dpi" is
        // skipped.
        std::string_view tail(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
        while (!tail.empty() && (is_blank(tail.back()) || tail.back() == '\r')) tail.remove_suffix(1);
        if (!tail.empty()) continue;
        // Unlike in xsettings_dpi, an out-of-range line leaves an earlier good value standing.
        if (const auto dpi = sane(value)) found = dpi;
    }
    return found;
}

std::optional<double> desktop_dpi(std::optional<double> xsettings, std::optional<double> resources) {
    return xsettings ? xsettings : resources;
}

}  // namespace lumivale
