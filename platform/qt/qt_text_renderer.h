// Text for the tray picture, drawn with Qt. Both measure() and draw() place
// the left end of the text's baseline at the origin.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace lumivale {

class QtTextRenderer final : public TextRenderer {
public:
    // A name ending in .ttf, .ttc, .otf or .otc is a font file, looked up by
    // exactly that name in the user's and the system's font folders;
    // anything else is a family that the font database must hold exactly.
    std::unique_ptr<Font> load_truetype(const std::string& name, int pixel_size) override;
    // The application's font at its own size.
    std::unique_ptr<Font> default_font() override;
    InkBox measure(const Font& font, const std::string& text) override;
    void draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
              Rgba colour) override;
};

// The first file named exactly `file_name` below $XDG_DATA_HOME/fonts,
// ~/.local/share/fonts, ~/.fonts and each $XDG_DATA_DIRS entry's fonts.
std::optional<std::filesystem::path> find_font_file(const std::string& file_name);

}  // namespace lumivale
