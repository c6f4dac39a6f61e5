// Text for the tray picture, drawn with Qt. Both measure() and draw() place
// the left end of the text's baseline at the origin.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <QFont>
#include <QRawFont>

#include "platform/picture.h"
#include "platform/posix/font_folders.h"
#include "platform/text_renderer.h"

namespace lumivale::qt {

struct TestAccess;

class QtTextRenderer final : public TextRenderer {
public:
    // A font file (names_font_file) is looked up by exactly that name in the
    // user's and the system's font folders; anything else is a family that
    // the font database must hold exactly, except the Windows family the
    // program names (WORD_FONT_FAMILY), which is given fontconfig's Japanese
    // face for it where the database lacks it and one exists.
    std::unique_ptr<Font> find_truetype(const std::string& name, int pixel_size) override;
    // The application's font at its own size.
    std::unique_ptr<Font> default_font() override;
    // The same file or family drawn by the font engine in glyphs hinted for
    // the size (full hinting), at whole pixels; the application's font at
    // the size asked.
    std::unique_ptr<Font> find_hinted(const std::string& name, int pixel_size) override;
    std::unique_ptr<Font> default_font_hinted(int pixel_size) override;
    InkBox measure(const Font& font, const std::string& text) override;
    void draw(Picture& picture, const Font& font, const std::string& text, double x, double y, Rgba colour) override;

private:
    friend struct TestAccess;
    using RawFonts = std::map<std::pair<std::string, int>, QRawFont>;
    void forget_if_changed();
    // The font file `name` at `pixel_size`, read into `fonts` once; null when
    // no folder holds it or it cannot be read. Called with lock_ held.
    const QRawFont* file_font(RawFonts& fonts, const std::string& name, int pixel_size,
                              QFont::HintingPreference hinting);

    std::mutex lock_;
    posix::FontFileIndex index_;
    // Fonts read from their files, by path and size; the family drawn for
    // each family asked (empty: none). Both go when a font folder changes.
    RawFonts raw_fonts_, hinted_raw_fonts_;
    std::map<std::string, std::string> families_;
};

}  // namespace lumivale::qt
