// The tray picture drawn with GDI+.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/win32/text_renderer.h"
#include "tests/win32/test_access.h"
#include "tray/icon.h"

using namespace lumivale;
namespace fs = std::filesystem;

namespace {

const Rgba BACKGROUND{32, 32, 36, 255};

// The box of pixels that differ from the background; right and bottom exclusive.
InkBox ink_of(const Picture& p) {
    InkBox box{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != BACKGROUND) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

std::wstring env(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 4096);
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
    for (const auto& entry : fs::directory_iterator(fs::path(windows) / L"Fonts", ec)) {
        auto ext = entry.path().extension().wstring();
        if (ext == L".ttf" || ext == L".TTF") {
            source = entry.path();
            break;
        }
    }
    if (!source) GTEST_SKIP() << "no TrueType file in the system font folder";
    const fs::path local = fs::temp_directory_path() / (L"lumivale-fonts-" + std::to_wstring(::GetCurrentProcessId()));
    const fs::path folder = local / L"Microsoft" / L"Windows" / L"Fonts";
    fs::create_directories(folder);
    fs::copy_file(*source, folder / L"lumivale-test-font.ttf", fs::copy_options::overwrite_existing);
    const std::wstring old = env(L"LOCALAPPDATA");
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    win32::GdiplusTextRenderer renderer;
    EXPECT_NO_THROW(renderer.load_truetype("lumivale-test-font.ttf", 28));
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", old.empty() ? nullptr : old.c_str());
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
    const fs::path local =
        fs::temp_directory_path() / (L"lumivale-watch-" + std::to_wstring(::GetCurrentProcessId()));
    fs::create_directories(local);
    const std::wstring old = env(L"LOCALAPPDATA");
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    // Gone before its folders are: it keeps them watched.
    auto kept = std::make_unique<win32::GdiplusTextRenderer>();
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
    EXPECT_FALSE(loads());
    EXPECT_EQ(lumivale::win32::TestAccess::lookups(renderer), first);

    const fs::path folder = local / L"Microsoft" / L"Windows" / L"Fonts";
    fs::create_directories(folder);
    fs::copy_file(source, folder / L"lumivale-watch.ttf");
    EXPECT_TRUE(settles_on(true));
    const long found = lumivale::win32::TestAccess::lookups(renderer);
    EXPECT_TRUE(loads());
    EXPECT_TRUE(loads());
    EXPECT_EQ(lumivale::win32::TestAccess::lookups(renderer), found);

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
    renderer.draw(p, *font, "Hg", 10.0 - box.left, 12.0 - box.top, Rgba{245, 230, 200, 255});
    const InkBox drawn = ink_of(p);
    EXPECT_NEAR(drawn.left, 10, 1);
    EXPECT_NEAR(drawn.top, 12, 1);
    EXPECT_NEAR(drawn.right - drawn.left, box.right - box.left, 1);
    EXPECT_NEAR(drawn.bottom - drawn.top, box.bottom - box.top, 1);

    // Half a pixel further right shifts the ink's weight, not its whole box by one.
    Picture half(64, 64, BACKGROUND);
    renderer.draw(half, *font, "Hg", 10.5 - box.left, 12.0 - box.top, Rgba{245, 230, 200, 255});
    EXPECT_NE(half, p);
    EXPECT_NEAR(ink_of(half).left, 10, 1);
    EXPECT_EQ(renderer.measure(*font, "   "), InkBox{});
}
