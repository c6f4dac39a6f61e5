/*
 * Two stateless string helpers: one tells a font file from a family by its ending, the other
 * escapes menu labels.
 */
#include "tray/names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lumivale {

bool names_font_file(std::string_view name) {
    // The last dot counts: "a.b.TTF" is judged by "ttf".
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(name.substr(dot + 1));
    // tolower is undefined for a negative char, hence the unsigned parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    constexpr std::array<std::string_view, 4> font_files{"ttf", "ttc", "otf", "otc"};
    return std::find(font_files.begin(), font_files.end(), ext) != font_files.end();
}

std::string menu_item_text(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (char c : label) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

}  // namespace lumivale
