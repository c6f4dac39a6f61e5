#include "tray/icon.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/program.h"
#include "common/text.h"

namespace lumivale {

namespace {
constexpr int SIDE = 64;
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
}  // namespace

Picture make_icon(TextRenderer& renderer, const std::string& text) {
    Picture picture(SIDE, SIDE, ICON_BACKGROUND);
    const std::string label = icon_label(text);
    const std::unique_ptr<Font> font = icon_font(renderer);
    const InkBox box = renderer.measure(*font, label);
    const double width = box.right - box.left;
    const double height = box.bottom - box.top;
    // Centre the ink, not the advance box; a half-pixel origin stays a half.
    const double x = (SIDE - width) / 2.0 - box.left;
    const double y = (SIDE - height) / 2.0 - box.top;
    renderer.draw(picture, *font, label, x, y, ICON_INK);
    return picture;
}

}  // namespace lumivale
