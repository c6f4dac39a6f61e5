// The tray picture: label rules, font order and the centring arithmetic,
// drawn through the fake text renderer.
#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"
#include "tray/icon.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

// The name becomes part of the test's name, so it may hold letters and digits only and must be
// unique within its table.
struct LabelCase {
    const char* name;
    std::string text, label;
};

class IconLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(IconLabel, DrawsAtMostTwoCharacters) {
    FakeTextRenderer text;
    make_icon(text, GetParam().text);
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].text, GetParam().label);
}

// Trimming comes before the cut and not after it: " ab cd" gives "ab", but "a b" keeps the space
// as its second character, "a ". Characters are code points, so the four-byte 𠮷 counts once. A
// blank text becomes 文.
INSTANTIATE_TEST_SUITE_P(
    Tray, IconLabel,
    ::testing::Values(LabelCase{"Empty", "", "文"}, LabelCase{"WhiteSpaceOnly", " \t\u3000\u00a0\n", "文"},
                      LabelCase{"NoWord", "—", "—"}, LabelCase{"FourCharacters", "語彙力学", "語彙"},
                      LabelCase{"OneCharacter", "語", "語"},
                      LabelCase{"TrimmedFirst", "\u3000\u2003 ab cd\u205f", "ab"},
                      LabelCase{"BeyondTheBmpCountsOnce", "𠮷野家", "𠮷野"},
                      LabelCase{"InnerSpaceKept", "a b", "a "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Icon, OpaqueSixtyFourSquareInTheBackgroundColour) {
    FakeTextRenderer text;
    const Picture p = make_icon(text, "語彙");
    ASSERT_EQ(p.width, 64);
    ASSERT_EQ(p.height, 64);
    ASSERT_EQ(p.rgba.size(), 64u * 64u * 4u);
    // The fake draws nothing: what is left is the background, everywhere.
    EXPECT_EQ(p, Picture(64, 64, Rgba{32, 32, 36, 255}));
    EXPECT_EQ(text.drawn[0].colour, (Rgba{245, 230, 200, 255}));
}

struct FontCase {
    const char* name;
    std::set<std::string> available;
    std::vector<std::string> asked;
    std::string used;
    int size;
};

class IconFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(IconFont, FirstFontFoundIsUsed) {
    FakeTextRenderer text;
    text.available = GetParam().available;
    make_icon(text, "語彙");
    // The list of fonts asked for shows that the search stops at the first hit: with msjh.ttc
    // there, Yu Gothic UI is not asked for.
    EXPECT_EQ(text.asked, GetParam().asked);
    EXPECT_EQ(text.drawn.at(0).font, GetParam().used);
    EXPECT_EQ(text.drawn.at(0).font_size, GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Tray, IconFont,
    ::testing::Values(FontCase{"Msjh", {"msjh.ttc", "Yu Gothic UI"}, {"msjh.ttc"}, "msjh.ttc", 28},
                      FontCase{"YuGothic", {"Yu Gothic UI"}, {"msjh.ttc", "Yu Gothic UI"}, "Yu Gothic UI", 28},
                      FontCase{"Default", {}, {"msjh.ttc", "Yu Gothic UI", "<default>"}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Icon, FontIsChosenAgainOnEveryCall) {
    FakeTextRenderer text;
    make_icon(text, "a");
    // The second call finds a font that the first one lacked, so the outcome of the first search
    // must not be kept.
    text.available = {"msjh.ttc"};
    make_icon(text, "a");
    EXPECT_EQ(text.drawn.at(0).font, "");
    EXPECT_EQ(text.drawn.at(1).font, "msjh.ttc");
}

struct OriginCase {
    const char* name;
    InkBox box;
    double x, y;
};

class IconOrigin : public ::testing::TestWithParam<OriginCase> {};

// The origin is (64 - ink size) / 2 minus the box's own left or top edge. In OddHeight the width
// 57 - 1 = 56 gives 4 - 1 = 3, and the height 33 - 6 = 27 gives 18.5 - 6 = 12.5. Halves are exact
// in a double, so plain equality works.
TEST_P(IconOrigin, CentresTheInkBoxWithoutRounding) {
    FakeTextRenderer text;
    text.box = GetParam().box;
    const Picture p = make_icon(text, "語彙");
    EXPECT_EQ(text.drawn.at(0).x, GetParam().x);
    EXPECT_EQ(text.drawn.at(0).y, GetParam().y);
    // Ink larger than the canvas gives a negative origin; the picture does not grow with it.
    EXPECT_EQ(p.width, 64);
}

INSTANTIATE_TEST_SUITE_P(Tray, IconOrigin,
                         ::testing::Values(OriginCase{"OddHeight", {1, 6, 57, 33}, 3.0, 12.5},
                                           OriginCase{"OddWidth", {2, 4, 33, 30}, 14.5, 15.0},
                                           OriginCase{"Empty", {0, 0, 0, 0}, 32.0, 32.0},
                                           OriginCase{"LargerThanTheCanvas", {-10, -5, 100, 90}, -13.0, -10.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
