// The tray picture drawn with GDI+.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/picture.h"
#include "platform/text_renderer.h"
#include "platform/win32/text_renderer.h"
#include "tests/support/picture_checks.h"
#include "tests/win32/test_access.h"
#include "tray/icon.h"

using namespace lumivale;
namespace fs = std::filesystem;

namespace {

// Any pixel not exactly this colour counts as ink in ink_of, so it must equal the fill make_icon
// uses, or the whole icon would be taken for ink. The tests that draw by hand start from a picture
// filled with it.
const Rgba BACKGROUND{32, 32, 36, 255};

// The box of pixels that differ from the background; right and bottom exclusive.
InkBox ink_of(const Picture& p) {
    // The box starts inside out, so the first ink pixel sets all four sides. A picture without ink
    // keeps left = width and right = -1, which is why callers first assert left < right.
    InkBox box{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != BACKGROUND) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // One past the pixel: a single ink pixel at x = 5 gives left 5 and right 6, a
                // width of 1.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

std::wstring env(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 4096);
    // The call returns the length on success, the size needed when the buffer is too small, and 0
    // when the variable is unset or empty. The last three all become an empty string, which the
    // tests restore by removing the variable.
    return n && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace

TEST(Picture, Is64By64OpaqueWithTheLabelsInkCentred) {
    win32::GdiplusTextRenderer renderer;
    for (const char* word : {"語彙", "—", "a", "語"}) {
        SCOPED_TRACE(word);
        const Picture p = make_icon(renderer, word);
        ASSERT_EQ(p.width, 64);
        ASSERT_EQ(p.height, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) ASSERT_EQ(p.at(x, y).a, 255);
        const InkBox ink = ink_of(p);
        ASSERT_LT(ink.left, ink.right) << "no ink drawn";
        // Centred to within a pixel of anti-aliasing on each side.
        EXPECT_LE(std::abs((ink.left + ink.right) - 64), 2) << ink.left << ".." << ink.right;
        // The two edges add up to twice the middle of the box, so 64 is dead centre. Edges 25 and
        // 41 give 66 and pass; 26 and 41 give 67 and fail.
        EXPECT_LE(std::abs((ink.top + ink.bottom) - 64), 2) << ink.top << ".." << ink.bottom;
    }
}

TEST(TextRenderer, MissingFontsAreReportedAsNotFound) {
    win32::GdiplusTextRenderer renderer;
    EXPECT_THROW(renderer.load_truetype("no-such-font-file.ttc", 28), FontNotFound);
    EXPECT_THROW(renderer.load_truetype("No Such Family Anywhere", 28), FontNotFound);
    // A path is not a font file name: only the two font folders are searched.
    EXPECT_THROW(renderer.load_truetype("..\\..\\windows\\fonts\\x.ttf", 28), FontNotFound);
    EXPECT_NO_THROW(renderer.default_font());
}

TEST(TextRenderer, FindsAFontFileInTheUsersFontFolder) {
    // Any TrueType file of the system, copied into the per-user font folder
    // under a name of its own, must be found there.
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    std::optional<fs::path> source;
    std::error_code ec;
    // With the error code, a folder that can't be opened yields an empty range, so the test is
    // skipped instead of ending in an exception.
    for (const auto& entry : fs::directory_iterator(fs::path(windows) / L"Fonts", ec)) {
        auto ext = entry.path().extension().wstring();
        if (ext == L".ttf" || ext == L".TTF") {
            source = entry.path();
            break;
        }
    }
    if (!source) GTEST_SKIP() << "no TrueType file in the system font folder";
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path local = fs::temp_directory_path() /
                           (L"lumivale-fonts-" + std::to_wstring(::GetCurrentProcessId()));
    // This is the per-user font folder's place below LOCALAPPDATA, so pointing that variable at
    // `local` puts this folder in its stead.
    const fs::path folder = local / L"Microsoft" / L"Windows" / L"Fonts";
    fs::create_directories(folder);
    fs::copy_file(*source, folder / L"lumivale-test-font.ttf", fs::copy_options::overwrite_existing);
    const std::wstring old = env(L"LOCALAPPDATA");
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    win32::GdiplusTextRenderer renderer;
    // EXPECT and not ASSERT: an early return would leave LOCALAPPDATA pointing at the temporary
    // folder for the tests that follow in this process.
    EXPECT_NO_THROW(renderer.load_truetype("lumivale-test-font.ttf", 28));
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", old.empty() ? nullptr : old.c_str());
    // The file is still on disk and the renderer is the same; only the variable has changed. The
    // renderer must therefore follow the variable at each load and not answer from the earlier
    // success.
    EXPECT_THROW(renderer.load_truetype("lumivale-test-font.ttf", 28), FontNotFound);
    fs::remove_all(local, ec);
}

// The per-user font folder made while running, a font file placed there,
// then removed: each change is seen by a later load (the system tells of it
// a moment after), and a load with nothing changed looks in no folder.
TEST(TextRenderer, FollowsTheFontFoldersAndLooksOnlyAfterAChange) {
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    const fs::path source = fs::path(windows) / L"Fonts" / L"ipag.ttf";
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) GTEST_SKIP() << "no ipag.ttf in the system font folder";
    const fs::path local = fs::temp_directory_path() /
                           (L"lumivale-watch-" + std::to_wstring(::GetCurrentProcessId()));
    // Only the top folder is made here. The font folder below it doesn't exist yet, so its later
    // creation is itself one of the changes the renderer has to notice.
    fs::create_directories(local);
    const std::wstring old = env(L"LOCALAPPDATA");
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    // Gone before its folders are: it keeps them watched.
    auto kept = std::make_unique<win32::GdiplusTextRenderer>();
    // Valid until kept.reset() below; `loads` and `settles_on` go through it and must not be
    // called after that.
    win32::GdiplusTextRenderer& renderer = *kept;
    const auto loads = [&] {
        try {
            renderer.load_truetype("lumivale-watch.ttf", 28);
            return true;
        } catch (const FontNotFound&) {
            return false;
        }
    };
    // Loads until the answer is `expected`, for at most ten seconds.
    const auto settles_on = [&](bool expected) {
        for (int i = 0; i < 1000; ++i) {
            if (loads() == expected) return true;
            ::Sleep(10);
        }
        return false;
    };
    EXPECT_FALSE(loads());
    const long first = lumivale::win32::TestAccess::lookups(renderer);
    // A failed load must be remembered too: asking again for the missing font may not raise the
    // count.
    EXPECT_FALSE(loads());
    EXPECT_EQ(lumivale::win32::TestAccess::lookups(renderer), first);

    const fs::path folder = local / L"Microsoft" / L"Windows" / L"Fonts";
    fs::create_directories(folder);
    fs::copy_file(source, folder / L"lumivale-watch.ttf");
    EXPECT_TRUE(settles_on(true));
    // Read only once the answer has settled, since the number of lookups made while waiting
    // depends on when the change is reported.
    const long found = lumivale::win32::TestAccess::lookups(renderer);
    EXPECT_TRUE(loads());
    EXPECT_TRUE(loads());
    EXPECT_EQ(lumivale::win32::TestAccess::lookups(renderer), found);

    // This overload throws when the file can't be deleted, so a renderer that kept the font file
    // locked after loading it would fail the test here.
    fs::remove(folder / L"lumivale-watch.ttf");
    EXPECT_TRUE(settles_on(false));
    const long gone = lumivale::win32::TestAccess::lookups(renderer);
    EXPECT_FALSE(loads());
    EXPECT_EQ(lumivale::win32::TestAccess::lookups(renderer), gone);

    kept.reset();
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", old.empty() ? nullptr : old.c_str());
    fs::remove_all(local, ec);
}

TEST(TextRenderer, DrawsWhereItMeasuresIncludingAtAHalfPixel) {
    win32::GdiplusTextRenderer renderer;
    auto font = renderer.default_font();
    const InkBox box = renderer.measure(*font, "Hg");
    ASSERT_LT(box.left, box.right);
    ASSERT_LT(box.top, box.bottom);
    Picture p(64, 64, BACKGROUND);
    // The measured box is relative to the drawing origin, so subtracting its corner puts the ink
    // itself at (10, 12). With box.left = 2 the origin is x = 8 and the ink starts at 10.
    renderer.draw(p, *font, "Hg", 10.0 - box.left, 12.0 - box.top, Rgba{245, 230, 200, 255});
    const InkBox drawn = ink_of(p);
    EXPECT_NEAR(drawn.left, 10, 1);
    EXPECT_NEAR(drawn.top, 12, 1);
    EXPECT_NEAR(drawn.right - drawn.left, box.right - box.left, 1);
    EXPECT_NEAR(drawn.bottom - drawn.top, box.bottom - box.top, 1);

    // Half a pixel further right shifts the ink's weight, not its whole box by one.
    Picture half(64, 64, BACKGROUND);
    renderer.draw(half, *font, "Hg", 10.5 - box.left, 12.0 - box.top, Rgba{245, 230, 200, 255});
    // An origin cut down to whole pixels would give the same picture as before.
    EXPECT_NE(half, p);
    EXPECT_NEAR(ink_of(half).left, 10, 1);
    // Blanks have no ink and measure as the default box, not as the inside-out one ink_of gives
    // for an empty picture.
    EXPECT_EQ(renderer.measure(*font, "   "), InkBox{});
}

// ---- the picture at the sides the shell shows it

namespace {

using lumivale::testing::shrunk;

// Judges edges between the icon's own two colours. A lower edge_share accepts weaker edges: the
// test below uses 0.8 for full edges and 0.5 for strong ones.
double crisp_share(const Picture& p, double edge_share = 0.8) {
    return lumivale::testing::crisp_share(p, BACKGROUND, ICON_INK, edge_share);
}

}  // namespace

TEST(Picture, AtSixteenTwentyTwoAndTwentyFourDrawnThereLargeAndCrisp) {
    win32::GdiplusTextRenderer renderer;
    for (const char* word : {"語彙力", "推敲", "籟錦"}) {
        const IconPictures set = make_icon_pictures(renderer, word);
        ASSERT_EQ(*set.for_side(64), make_icon(renderer, word));
        for (int side : {16, 22, 24}) {
            SCOPED_TRACE(std::string(word) + " at " + std::to_string(side));
            const Picture* p = set.for_side(side);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->width, side);
            ASSERT_EQ(p->height, side);
            // Four bytes to a pixel with alpha last, so this visits each pixel's alpha.
            for (std::size_t i = 3; i < p->rgba.size(); i += 4) ASSERT_EQ(p->rgba[i], 255);
            // The 64-pixel picture scaled down is what the small one must differ from and beat in
            // crispness.
            const Picture small = shrunk(*set.for_side(64), side);
            EXPECT_NE(*p, small);
            const InkBox ink = ink_of(*p);
            ASSERT_LT(ink.left, ink.right) << "no ink drawn";
            // At side 16 the ink must be at least 13 pixels wide and 6 high; at 24, 20 and 9. The
            // height bound is lower because two characters side by side are wider than tall.
            EXPECT_GE(ink.right - ink.left, 0.8 * side);
            EXPECT_GE(ink.bottom - ink.top, 0.35 * side);
            EXPECT_LE(std::abs((ink.left + ink.right) - side), 2) << ink.left << ".." << ink.right;
            EXPECT_LE(std::abs((ink.top + ink.bottom) - side), 2) << ink.top << ".." << ink.bottom;
            // Grid-fitted for the side: most lines of ink have a strong edge,
            // and many a full one, which the shrunk picture hardly has.
            const double crisp = crisp_share(*p), blurred = crisp_share(small);
            std::printf("%s at %d: full edges in %.2f of the lines (shrunk %.2f), strong in %.2f (%.2f)\n", word,
                        side, crisp, blurred, crisp_share(*p, 0.5), crisp_share(small, 0.5));
            EXPECT_GE(crisp_share(*p, 0.5), 0.75);
            EXPECT_GE(crisp, 0.4);
            // Relative to the shrunk picture as well: if that reaches 0.15, the drawn one needs
            // more than 0.45, although 0.4 meets the check above.
            EXPECT_GT(crisp, blurred + 0.3);
        }
    }
}

TEST(TextRenderer, HintedFontDrawnWhereMeasuredAtWholePixels) {
    win32::GdiplusTextRenderer renderer;
    for (bool family : {true, false}) {
        const auto font = family ? renderer.find_hinted("Yu Gothic UI", 11) : renderer.default_font_hinted(11);
        if (!font) continue;  // no such family here
        const InkBox box = renderer.measure(*font, "語g");
        ASSERT_LT(box.left, box.right);
        Picture p(40, 40, BACKGROUND);
        renderer.draw(p, *font, "語g", 5.0, 7.0, Rgba{245, 230, 200, 255});
        const InkBox drawn = ink_of(p);
        // Exact, unlike the unhinted test's one-pixel tolerance: at a whole-pixel origin the ink
        // must fill just the measured box, moved by (5, 7). A box.left of 1 means ink from 6.
        EXPECT_EQ(drawn.left, box.left + 5);
        EXPECT_EQ(drawn.right, box.right + 5);
        EXPECT_EQ(drawn.top, box.top + 7);
        EXPECT_EQ(drawn.bottom, box.bottom + 7);
    }
    // A missing family is a null result here, where load_truetype throws; the loop above relies on
    // that to pass over an absent font.
    EXPECT_EQ(renderer.find_hinted("No Such Family Anywhere", 11), nullptr);
}
