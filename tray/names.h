// How both editions read a font name and write a menu label.
#pragma once

#include <string>
#include <string_view>

namespace lumivale {

// Whether a text renderer's find_truetype takes `name` for a font file,
// looked up in the font folders: it ends in .ttf, .ttc, .otf or .otc, in any
// case. Any other name is a family.
bool names_font_file(std::string_view name);

// A label as both menus take it: they read '&' as the mark of a mnemonic,
// so each is doubled and the word is shown as it is.
std::string menu_item_text(std::string_view label);

}  // namespace lumivale
