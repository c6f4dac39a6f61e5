// The tray picture: label rules, font order and the centring arithmetic,
// drawn through the fake text renderer.
#include <gtest/gtest.h>

#include "platform/picture.h"
#include "platform/text_renderer.h"
#include "tests/support/fake_platform.h"
#include "tray/icon.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

// Drives make_icon, make_icon_pictures and icon_font_pixels against a fake renderer that records
// fonts asked for and text drawn but paints no pixels. Label, font and origin rules are therefore
// read from the recorded draw calls, while the returned pictures show just size and background.
// The tables feed one rule each: what text is drawn, which font is taken, where the ink goes. The
// later tests repeat these questions for small sides, where the text is hinted, fitted to the side
// and placed on whole pixels, unlike the 64-pixel picture. Fonts and ink boxes must be set on the
// fake before the call that should use them.
struct LabelCase {
    const char* name;
    std::string text, label;
};

class IconLabel : public ::testing::TestWithParam<LabelCase> {};

// The returned picture is dropped because the label can be read only from the recorded draw. The
// size assertion stops the test before drawn[0] is indexed on an empty list.
TEST_P(IconLabel, DrawsAtMostTwoCharacters) {
    FakeTextRenderer text;
    make_icon(text, GetParam().text);
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].text, GetParam().label);
}

// Trimming comes before the cut: "TrimmedFirst" becomes "ab cd" and then "ab", where cutting first
// would leave two blanks. Nothing is trimmed after the cut, so "a b" gives "a " with its space.
// The cut counts code points: 𠮷 takes four UTF-8 bytes or two UTF-16 units, yet leaves room for 野.
INSTANTIATE_TEST_SUITE_P(
    Tray, IconLabel,
    ::testing::Values(
        LabelCase{"Empty", "", "文"}, LabelCase{"WhiteSpaceOnly", " \t\u3000\u00a0\n", "文"},
        LabelCase{"NoWord", "—", "—"}, LabelCase{"FourCharacters", "語彙力学", "語彙"},
        LabelCase{"OneCharacter", "語", "語"}, LabelCase{"TrimmedFirst", "\u3000\u2003 ab cd\u205f", "ab"},
        LabelCase{"BeyondTheBmpCountsOnce", "𠮷野家", "𠮷野"}, LabelCase{"InnerSpaceKept", "a b", "a "}),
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

// An empty used with size 0 stands for the renderer's default font at its own size.
struct FontCase {
    const char* name;
    std::set<std::string> available;
    std::vector<std::string> asked;
    std::string used;
    int size;
};

class IconFont : public ::testing::TestWithParam<FontCase> {};

// Comparing the whole asked list, not just the winner, also proves that the search stops at the
// first hit.
TEST_P(IconFont, FirstFontFoundIsUsed) {
    FakeTextRenderer text;
    text.available = GetParam().available;
    make_icon(text, "語彙");
    EXPECT_EQ(text.asked, GetParam().asked);
    EXPECT_EQ(text.drawn.at(0).font, GetParam().used);
    EXPECT_EQ(text.drawn.at(0).font_size, GetParam().size);
}

// In "Msjh" both fonts exist, yet the second is never asked for. In "Default" both names fail, and
// the fake logs the last resort as "<default>".
INSTANTIATE_TEST_SUITE_P(
    Tray, IconFont,
    ::testing::Values(FontCase{"Msjh", {"msjh.ttc", "Yu Gothic UI"}, {"msjh.ttc"}, "msjh.ttc", 28},
                      FontCase{"YuGothic", {"Yu Gothic UI"}, {"msjh.ttc", "Yu Gothic UI"}, "Yu Gothic UI", 28},
                      FontCase{"Default", {}, {"msjh.ttc", "Yu Gothic UI", "<default>"}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first call finds no named font and falls back to the default. A choice remembered between
// calls would keep that default in the second draw, after msjh.ttc has become available.
TEST(Icon, FontIsChosenAgainOnEveryCall) {
    FakeTextRenderer text;
    make_icon(text, "a");
    text.available = {"msjh.ttc"};
    make_icon(text, "a");
    EXPECT_EQ(text.drawn.at(0).font, "");
    EXPECT_EQ(text.drawn.at(1).font, "msjh.ttc");
}

// box holds left, top, right and bottom of the ink; x and y are the expected drawing origin.
struct OriginCase {
    const char* name;
    InkBox box;
    double x, y;
};

class IconOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(IconOrigin, CentresTheInkBoxWithoutRounding) {
    FakeTextRenderer text;
    text.box = GetParam().box;
    const Picture p = make_icon(text, "語彙");
    // Exact comparison of doubles works here because halves have an exact binary form.
    EXPECT_EQ(text.drawn.at(0).x, GetParam().x);
    EXPECT_EQ(text.drawn.at(0).y, GetParam().y);
    EXPECT_EQ(p.width, 64);
}

// The origin is (64 - ink size) / 2 less the box's left or top. "OddHeight" is 56 by 27: x = 8 / 2
// - 1 = 3 and y = 37 / 2 - 6 = 12.5. Ink larger than the canvas gives a negative margin instead of
// being clamped: 110 wide gives -46 / 2 + 10 = -13.
INSTANTIATE_TEST_SUITE_P(Tray, IconOrigin,
                         ::testing::Values(OriginCase{"OddHeight", {1, 6, 57, 33}, 3.0, 12.5},
                                           OriginCase{"OddWidth", {2, 4, 33, 30}, 14.5, 15.0},
                                           OriginCase{"Empty", {0, 0, 0, 0}, 32.0, 32.0},
                                           OriginCase{"LargerThanTheCanvas", {-10, -5, 100, 90}, -13.0, -10.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- the picture at the sides trays show it

namespace {

TEST(IconSides, EachCommonSideAndTheTraysOwnDrawnOnceSmallestFirst) {
    FakeTextRenderer text;
    // Ink of 14 by 7 fits even the smallest side, 16.
    text.box = {0, -7, 14, 0};
    // 28: a tray's own; 5 and 1000: no picture; 24 and 64 only once.
    const IconPictures set = make_icon_pictures(text, "語彙", {28, 24, 5, 1000, 64});
    std::vector<int> sides;
    for (const Picture& p : set.pictures) {
        EXPECT_EQ(p.height, p.width);
        EXPECT_EQ(p, Picture(p.width, p.width, ICON_BACKGROUND));
        sides.push_back(p.width);
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 20, 22, 24, 28, 32, 48, 64}));
    // Must hold before the loop, which indexes drawn by positions in sides.
    ASSERT_EQ(text.drawn.size(), sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) EXPECT_EQ(text.drawn[i].side, sides[i]);
}

TEST(IconSides, TheOwnSideIsTheIconAsEverOutlinedAtAHalfPixel) {
    FakeTextRenderer text;
    const IconPictures set = make_icon_pictures(text, "語彙");
    const Picture* own = set.for_side(64);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(*own, make_icon(text, "語彙"));
    EXPECT_EQ(make_icon(text, "語彙", 64), make_icon(text, "語彙"));
    EXPECT_EQ(icon_font_pixels(64), 28);
    // The set also draws the small sides, which follow other rules, so they are skipped. The draws
    // at 64 come from the set and from the three make_icon calls above.
    for (const auto& d : text.drawn) {
        if (d.side != 64) continue;
        EXPECT_FALSE(d.hinted);
        EXPECT_EQ(d.font_size, 0);  // the default font, at its own size
        EXPECT_EQ(d.y, 12.5);
    }
}

struct SideCase {
    int side, font_pixels;
};

class IconSideFont : public ::testing::TestWithParam<SideCase> {};

// Below 28 px the two characters share the side; from there up the 64 px
// picture's proportion (28 of 64) holds.
TEST_P(IconSideFont, HintedAtTheSizeOfTheSideNotShrunk) {
    const auto [side, pixels] = GetParam();
    EXPECT_EQ(icon_font_pixels(side), pixels);
    FakeTextRenderer text;
    text.available = {"msjh.ttc"};
    // One pixel narrower than two full characters: at side 16 the ink is 15 by 9. As it fits, the
    // font is not stepped down and the recorded size is the first one tried.
    text.box = {0, -pixels, 2 * pixels - 1, 1};  // fits
    const Picture p = make_icon(text, "語彙", side);
    EXPECT_EQ(p.width, side);
    EXPECT_EQ(p.height, side);
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].font, "msjh.ttc");
    EXPECT_EQ(text.drawn[0].font_size, pixels);
    EXPECT_TRUE(text.drawn[0].hinted);
    EXPECT_EQ(text.drawn[0].side, side);
    EXPECT_EQ(text.asked, std::vector<std::string>{"msjh.ttc"});
}

// Below 28 the font is half the side: 22 gives 11. From 28 up it is side * 28 / 64, rounded to the
// nearest pixel: 28 gives 12.25, so 12, and 40 gives 17.5, so 18.
INSTANTIATE_TEST_SUITE_P(Tray, IconSideFont,
                         ::testing::Values(SideCase{16, 8}, SideCase{20, 10}, SideCase{22, 11}, SideCase{24, 12},
                                           SideCase{28, 12}, SideCase{32, 14}, SideCase{40, 18}, SideCase{48, 21},
                                           SideCase{96, 42}),
                         [](const auto& info) { return std::to_string(info.param.side); });

TEST(IconSides, SameFontOrderWithTheDefaultAtTheSidesSize) {
    FakeTextRenderer text;
    // 23 by 13, so it fits side 24 at the first size, 12. The default font gets that size here,
    // where the 64-pixel picture leaves it at 0.
    text.box = {0, -12, 23, 1};
    make_icon(text, "語彙", 24);
    EXPECT_EQ(text.asked, (std::vector<std::string>{"msjh.ttc", "Yu Gothic UI", "<default>"}));
    EXPECT_EQ(text.drawn.at(0).font, "");
    EXPECT_EQ(text.drawn.at(0).font_size, 12);
    EXPECT_TRUE(text.drawn.at(0).hinted);
    text.available = {"Yu Gothic UI"};
    make_icon(text, "語彙", 24);
    EXPECT_EQ(text.drawn.at(1).font, "Yu Gothic UI");
}

// boxes gives the ink per font size. Side 16 starts at 8, so 6 is still above the floor of 4.
TEST(IconSides, FontStepsDownUntilTheInkFitsButNotBelowHalf) {
    FakeTextRenderer text;
    text.available = {"msjh.ttc"};
    // At 8 and 7 px the ink is wider than 16; at 6 it fits.
    text.boxes = {{8, {-1, -8, 17, 1}}, {7, {0, -7, 17, 1}}, {6, {0, -6, 13, 1}}};
    make_icon(text, "語彙", 16);
    EXPECT_EQ(text.drawn.at(0).font_size, 6);
    // Never fits: drawn at half the first size, cut at the edges.
    text.box = {0, -40, 40, 0};
    // With the per-size entries gone, box answers for each size tried, so no step makes the ink
    // narrower.
    text.boxes.clear();
    make_icon(text, "語彙", 24);
    EXPECT_EQ(text.drawn.at(1).font_size, 6);
    // (24 - 40) / 2 = -8: oversized ink stays centred and loses the same width on both sides.
    EXPECT_EQ(text.drawn.at(1).x, -8.0);
}

// Hinted sides take whole-pixel origins, where the 64-pixel picture keeps its half pixels.
TEST(IconSides, CentredAtWholePixelsHalvesRoundedDown) {
    FakeTextRenderer text;
    text.box = {1, -9, 16, 2};  // 15 wide, 11 high
    make_icon(text, "語彙", 22);
    // (22 - 15) / 2 = 3.5 -> 3, less the left bearing; (22 - 11) / 2 = 5.5 -> 5, less the top.
    EXPECT_EQ(text.drawn.at(0).x, 2.0);
    EXPECT_EQ(text.drawn.at(0).y, 14.0);
}

TEST(IconSides, PictureForASideIsThatOneOrTheNextLarger) {
    IconPictures set;
    for (int side : {16, 24, 64}) set.pictures.emplace_back(side, side, Rgba{});
    EXPECT_EQ(set.for_side(24)->width, 24);
    EXPECT_EQ(set.for_side(20)->width, 24);
    EXPECT_EQ(set.for_side(8)->width, 16);
    // Past the largest side there is no larger picture to take, so the largest one is returned. An
    // empty set has nothing to return and gives null, which callers must check.
    EXPECT_EQ(set.for_side(100)->width, 64);
    EXPECT_EQ(IconPictures().for_side(16), nullptr);
}

}  // namespace
