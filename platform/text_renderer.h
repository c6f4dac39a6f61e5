// The text renderer seam: TrueType fonts measured and drawn into a picture.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/picture.h"

namespace lumivale {

struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const InkBox&) const = default;
};

// The I/O error a TrueType loader reports when a font cannot be found or read.
struct FontNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Font {
public:
    virtual ~Font() = default;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // A file name ("msjh.ttc") or a family name ("Yu Gothic UI"); nullptr
    // when there is no such font. Asked on every tick, so a missing font costs
    // no thrown exception.
    virtual std::unique_ptr<Font> find_truetype(const std::string& name, int pixel_size) = 0;
    // As find_truetype, but throws FontNotFound when there is no such font.
    std::unique_ptr<Font> load_truetype(const std::string& name, int pixel_size) {
        std::unique_ptr<Font> font = find_truetype(name, pixel_size);
        if (!font) throw FontNotFound("font not found: " + name);
        return font;
    }
    virtual std::unique_ptr<Font> default_font() = 0;
    // For pictures smaller than the icon's own: the font with its glyphs
    // fitted to the pixel grid at that size (hinted), for drawing at whole
    // pixels. A renderer that cannot hint gives find_truetype's.
    virtual std::unique_ptr<Font> find_hinted(const std::string& name, int pixel_size) {
        return find_truetype(name, pixel_size);
    }
    // The built-in default font at `pixel_size`, hinted as find_hinted's; a
    // renderer whose default font has one size only gives that.
    virtual std::unique_ptr<Font> default_font_hinted(int pixel_size) {
        (void)pixel_size;
        return default_font();
    }
    // The ink box of `text` drawn with its origin at (0, 0).
    virtual InkBox measure(const Font& font, const std::string& text) = 0;
    // Draws with the same origin convention as measure().
    virtual void draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                      Rgba colour) = 0;
};

}  // namespace lumivale
