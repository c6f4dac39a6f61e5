#pragma once

#include "platform/platform.h"

namespace lumivale {

class QtTextRenderer final : public TextRenderer {
public:
    std::unique_ptr<Font> load_truetype(const std::string& name, int pixel_size) override;
    std::unique_ptr<Font> default_font() override;
    InkBox measure(const Font& font, const std::string& text) override;
    void draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
              Rgba colour) override;
};

}  // namespace lumivale
