// Text for the tray picture with GDI+.
#pragma once

#include "platform/platform.h"

namespace lumivale::win32 {

class GdiplusTextRenderer final : public TextRenderer {
public:
    GdiplusTextRenderer();
    // "x.ttf", "x.ttc" and "x.otf" are font files looked up in the system's
    // and the user's font folders; any other name is an installed family.
    std::unique_ptr<Font> load_truetype(const std::string& name, int pixel_size) override;
    // The system's message font at its own size.
    std::unique_ptr<Font> default_font() override;
    InkBox measure(const Font& font, const std::string& text) override;
    void draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
              Rgba colour) override;
};

}  // namespace lumivale::win32
