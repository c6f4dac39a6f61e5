#include "tray/icon.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/program.h"
#include "common/text.h"

namespace lumivale {

namespace {
constexpr int FONT_PIXELS = 28;

std::string icon_label(const std::string& text) {
    std::string trimmed = trim_white_space(text);
    if (trimmed.empty()) trimmed = "文";
    const std::vector<std::string> chars = utf8_characters(trimmed);
    std::string label;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, chars.size()); ++i) label += chars[i];
    return label;
}

// Chosen anew on every call, so a font installed while running is used at
// the next refresh. Only "not found" moves on to the next candidate.
std::unique_ptr<Font> icon_font(TextRenderer& renderer) {
    if (auto font = renderer.find_truetype("msjh.ttc", FONT_PIXELS)) return font;
    if (auto font = renderer.find_truetype(std::string(WORD_FONT_FAMILY), FONT_PIXELS)) return font;
    return renderer.default_font();
}

// The same order at another size, in glyphs hinted for it.
std::unique_ptr<Font> hinted_icon_font(TextRenderer& renderer, int pixels) {
    if (auto font = renderer.find_hinted("msjh.ttc", pixels)) return font;
    if (auto font = renderer.find_hinted(std::string(WORD_FONT_FAMILY), pixels)) return font;
    return renderer.default_font_hinted(pixels);
}

Picture icon_at_own_side(TextRenderer& renderer, const std::string& label) {
    Picture picture(ICON_SIDE, ICON_SIDE, ICON_BACKGROUND);
    const std::unique_ptr<Font> font = icon_font(renderer);
    const InkBox box = renderer.measure(*font, label);
    const double width = box.right - box.left;
    const double height = box.bottom - box.top;
    // Centre the ink, not the advance box; a half-pixel origin stays a half.
    const double x = (ICON_SIDE - width) / 2.0 - box.left;
    const double y = (ICON_SIDE - height) / 2.0 - box.top;
    renderer.draw(picture, *font, label, x, y, ICON_INK);
    return picture;
}

// The font starts at icon_font_pixels and steps down, to half that at most,
// while the ink would be cut at the edges. The origin is a whole pixel
// (halves rounded down), so that stems hinted onto the grid stay on it.
Picture icon_at_side(TextRenderer& renderer, const std::string& label, int side) {
    Picture picture(side, side, ICON_BACKGROUND);
    const int start = icon_font_pixels(side);
    const int least = std::max(1, start / 2);
    std::unique_ptr<Font> font;
    InkBox box;
    for (int pixels = start; pixels >= least; --pixels) {
        font = hinted_icon_font(renderer, pixels);
        box = renderer.measure(*font, label);
        if (box.right - box.left <= side && box.bottom - box.top <= side) break;
    }
    const double x = std::floor((side - (box.right - box.left)) / 2.0) - box.left;
    const double y = std::floor((side - (box.bottom - box.top)) / 2.0) - box.top;
    renderer.draw(picture, *font, label, x, y, ICON_INK);
    return picture;
}
}  // namespace

int icon_font_pixels(int side) {
    if (side == ICON_SIDE) return FONT_PIXELS;
    // From 28 px up the label keeps the 64 px picture's proportion; below,
    // where the margin would be a pixel or less, the two characters share
    // the whole side (their own side bearings keep them apart).
    if (side >= 28) return static_cast<int>(std::lround(side * double(FONT_PIXELS) / ICON_SIDE));
    return std::max(1, side / 2);
}

Picture make_icon(TextRenderer& renderer, const std::string& text) {
    return icon_at_own_side(renderer, icon_label(text));
}

Picture make_icon(TextRenderer& renderer, const std::string& text, int side) {
    side = std::clamp(side, ICON_SIDE_MIN, ICON_SIDE_MAX);
    const std::string label = icon_label(text);
    return side == ICON_SIDE ? icon_at_own_side(renderer, label) : icon_at_side(renderer, label, side);
}

IconPictures make_icon_pictures(TextRenderer& renderer, const std::string& text, const std::vector<int>& more) {
    std::vector<int> sides(ICON_SIDES.begin(), ICON_SIDES.end());
    for (int side : more)
        if (side >= ICON_SIDE_MIN && side <= ICON_SIDE_MAX) sides.push_back(side);
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    IconPictures out;
    const std::string label = icon_label(text);
    for (int side : sides)
        out.pictures.push_back(side == ICON_SIDE ? icon_at_own_side(renderer, label)
                                                 : icon_at_side(renderer, label, side));
    return out;
}

}  // namespace lumivale
