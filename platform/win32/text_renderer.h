// Text for the tray picture with GDI+.
#pragma once

#include <memory>

#include "platform/picture.h"
#include "platform/text_renderer.h"

namespace lumivale::win32 {

struct TestAccess;

class GdiplusTextRenderer final : public TextRenderer {
public:
    GdiplusTextRenderer();
    ~GdiplusTextRenderer() override;
    // A font file (names_font_file) is looked up in the system's and the
    // user's font folders; any other name is an installed family.
    // Each is looked up and loaded once, and again only after the font
    // folders changed (the system's change notification).
    std::unique_ptr<Font> find_truetype(const std::string& name, int pixel_size) override;
    // The system's message font at its own size.
    std::unique_ptr<Font> default_font() override;
    // The same fonts drawn with grid fitting (hinted) at whole pixels; the
    // message font's family at the size asked.
    std::unique_ptr<Font> find_hinted(const std::string& name, int pixel_size) override;
    std::unique_ptr<Font> default_font_hinted(int pixel_size) override;
    InkBox measure(const Font& font, const std::string& text) override;
    void draw(Picture& picture, const Font& font, const std::string& text, double x, double y, Rgba colour) override;

private:
    friend struct TestAccess;
    struct State;
    std::unique_ptr<State> state_;
    long lookups_ = 0;  // how many times a font file was looked for in the font folders
};

}  // namespace lumivale::win32
