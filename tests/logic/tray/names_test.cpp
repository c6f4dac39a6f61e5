/*
 * Checks three separate tray text helpers: one decides from the ending whether a font name is a
 * file, the others build menu labels and the tooltip.
 */
#include <gtest/gtest.h>

#include "tray/names.h"
#include "tray/word_label.h"

namespace lumivale {
namespace {

TEST(Names, AFontFileIsNamedByItsExtensionInAnyCase) {
    // The extension must stand last and follow a dot, so "ttf" and "font.ttf.bak" both fail.
    const std::pair<const char*, bool> cases[] = {
        {"msjh.ttc", true},        {"ipag.ttf", true},      {"NotoSansCJK.OTC", true},
        {"a.Otf", true},           {"Yu Gothic UI", false}, {"ttf", false},
        {"font.ttf.bak", false},   {"x.woff", false},       {"", false},
        {"family.name.ttf", true},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(names_font_file(name), file) << name;
}

TEST(Names, MenuLabelsDoubleEveryAmpersandAndKeepTheRest) {
    // A lone ampersand would mark a menu's access key.
    EXPECT_EQ(menu_item_text("R&D"), "R&&D");
    EXPECT_EQ(menu_item_text("&&語&"), "&&&&語&&");
    EXPECT_EQ(menu_item_text("用例を見る"), "用例を見る");
}

TEST(Names, TheTooltipIsTheProgramsNameAndTheWord) { EXPECT_EQ(tray_title("潮騒"), "Lumivale — 潮騒"); }

}  // namespace
}  // namespace lumivale
