// A high-contrast theme: the word window and the tray picture take the
// system's window and window-text colours while it is on, and switch when it
// changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/picture.h"
#include "platform/win32/high_contrast.h"
#include "platform/win32/tray.h"
#include "platform/win32/ui_loop.h"
#include "platform/win32/word_window.h"
#include "platform/word_window.h"
#include "tests/win32/pixels.h"
#include "tests/win32/test_access.h"
#include "tray/icon.h"

using namespace lumivale;
using namespace lumivale::win32;

namespace {

// Wine keeps no high-contrast setting (SPI_SETHIGHCONTRAST is not
// implemented there, SPI_GETHIGHCONTRAST always answers "off"). This
// process's import of SystemParametersInfoW is pointed at a stand-in that
// keeps the setting and broadcasts its change as Windows does, and passes
// every other action on to the system.
DWORD high_contrast_flags = 0;
// Holds the address of the system's own function, filled in by the first redirect_import from
// SetUp. Until then it is null, so stand_in can't forward anything before the redirection has been
// made.
decltype(&::SystemParametersInfoW) system_call = nullptr;

BOOL WINAPI stand_in(UINT action, UINT param, PVOID data, UINT flags) {
    if (action == SPI_GETHIGHCONTRAST || action == SPI_SETHIGHCONTRAST) {
        auto* hc = static_cast<HIGHCONTRASTW*>(data);
        if (!hc || hc->cbSize != sizeof(HIGHCONTRASTW)) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (action == SPI_GETHIGHCONTRAST) {
            hc->dwFlags = high_contrast_flags;
            hc->lpszDefaultScheme = nullptr;
            return TRUE;
        }
        // Stored before the broadcast, because a window that handles the notice asks for the
        // setting again and must already get the new answer.
        high_contrast_flags = hc->dwFlags;
        // The broadcast is a send, not a post: this thread's windows have handled the notice by
        // the time the call returns, so a test can look at them without running a message loop.
        if (flags & SPIF_SENDCHANGE)
            ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, SMTO_ABORTIFHUNG, 2000,
                                  nullptr);
        return TRUE;
    }
    return system_call(action, param, data, flags);
}

// Points this module's import of `dll`!`name` at `replacement`.
template <class F>
bool redirect_import(const char* dll, const char* name, F replacement, F& original) {
    // The null name gives the module of the test executable, so only calls made from code linked
    // into it are redirected. Other DLLs in the process keep their own import tables.
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The table has no count; a descriptor whose Name is zero ends it. Its addresses are offsets
    // from the module's base, hence the additions.
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
        if (_stricmp(reinterpret_cast<char*>(base + imp->Name), dll) != 0) continue;
        // Two parallel tables: this one still has the imported names, while the loader has
        // overwritten the other with function addresses. They are walked in step, so the matching
        // name gives the slot to change.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name, and its value must not be followed as an offset to
            // one.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(by_name->Name), name) != 0) continue;
            DWORD old;
            ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            // Kept only the first time. SetUp runs for each test, and on the second run the slot
            // already holds the replacement; saving that would make stand_in call itself without
            // end.
            if (!original) original = reinterpret_cast<F>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
            return true;
        }
    }
    return false;
}

// Returns void because ASSERT_TRUE needs it. A failure here ends this helper, not the test that
// called it.
void set_high_contrast(bool on) {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof(hc);
    hc.dwFlags = on ? HCF_HIGHCONTRASTON : 0;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof(hc), &hc, SPIF_SENDCHANGE));
}

COLORREF brush_colour(HBRUSH brush) {
    LOGBRUSH lb{};
    ::GetObjectW(brush, sizeof(lb), &lb);
    return lb.lbColor;
}

// The window's client area as it paints it, one COLORREF a pixel.
std::vector<COLORREF> painted(HWND hwnd) {
    std::vector<COLORREF> out;
    // The source packs a pixel as 0xRRGGBB, a COLORREF as 0xBBGGRR, so the channels are taken
    // apart and put together again: 0x282830 becomes 0x302828. RGB keeps the low byte of each
    // argument, which drops anything above red.
    for (const std::uint32_t p : test::client_painted(hwnd)) out.push_back(RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
    return out;
}

// Looks for an exact match, so smoothed text counts only if at least one of its pixels has the
// full text colour.
bool holds(const std::vector<COLORREF>& pixels, COLORREF c) {
    for (COLORREF p : pixels)
        if (p == c) return true;
    return false;
}

// The icon's pixels, one Rgba each, rows top to bottom.
Picture icon_pixels(HICON icon) {
    // GetIconInfo hands out new copies of both bitmaps, which the caller must delete; the icon
    // itself remains the caller's.
    ICONINFO info{};
    EXPECT_TRUE(::GetIconInfo(icon, &info));
    std::vector<std::uint8_t> bits;
    EXPECT_EQ(test::icon_bits(info.hbmColor, bits), 64);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    Picture out(64, 64, Rgba{});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Four bytes a pixel in blue, green, red, alpha order, hence the swapped indices
            // below. Pixel (6, 7) starts at byte (7 * 64 + 6) * 4 = 1816.
            const std::uint8_t* p = bits.data() + (y * 64 + x) * 4;
            out.set(x, y, Rgba{p[2], p[1], p[0], p[3]});
        }
    return out;
}

Rgba rgba(COLORREF c) { return Rgba{GetRValue(c), GetGValue(c), GetBValue(c), 255}; }

// Gives each test the redirected call and a known pair of system colours, with high contrast off
// at the start. The redirection stays in place between tests; the colours and the flag are put
// back.
class HighContrast : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(redirect_import("user32.dll", "SystemParametersInfoW", &stand_in, system_call));
        // A theme's own pair, unlike any default: black and yellow.
        saved_[0] = ::GetSysColor(COLOR_WINDOW);
        saved_[1] = ::GetSysColor(COLOR_WINDOWTEXT);
        const COLORREF theme[2] = {RGB(0, 0, 0), RGB(255, 255, 0)};
        // System colours belong to the whole session, not to this process, so TearDown has to
        // restore them.
        ASSERT_TRUE(::SetSysColors(2, elements_, theme));
    }
    void TearDown() override {
        // Set directly, without a notice, so it also clears the setting when a failed assertion
        // left a test early.
        high_contrast_flags = 0;
        ::SetSysColors(2, elements_, saved_);
    }
    // The order here is shared by saved_ and the theme array: window first, then window text.
    const INT elements_[2] = {COLOR_WINDOW, COLOR_WINDOWTEXT};
    COLORREF saved_[2] = {};
};

}  // namespace

TEST_F(HighContrast, TheWordWindowSwitchesToTheSystemsColoursAndBack) {
    Win32UiLoop loop;
    ASSERT_TRUE(loop.create_root());
    auto window = loop.create_window();
    ASSERT_TRUE(window);
    const HWND hwnd = word_window_handle(*window);
    window->set_background("#282830");
    window->create_label(LabelSetup{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    window->place(0, 0, window->fitted_size());
    const COLORREF dark = RGB(0x28, 0x28, 0x30), cream = RGB(0xf5, 0xe6, 0xc8);

    EXPECT_EQ(brush_colour(word_window_look(*window).background), dark);
    EXPECT_EQ(word_window_look(*window).text, cream);
    std::vector<COLORREF> pixels = painted(hwnd);
    // The first pixel is the top left corner, where background is expected and no text.
    EXPECT_EQ(pixels.front(), dark);
    EXPECT_TRUE(holds(pixels, cream));

    // Turned on while the window is up: the setting's notice switches it.
    set_high_contrast(true);
    EXPECT_EQ(brush_colour(word_window_look(*window).background), RGB(0, 0, 0));
    EXPECT_EQ(word_window_look(*window).text, RGB(255, 255, 0));
    pixels = painted(hwnd);
    EXPECT_EQ(pixels.front(), RGB(0, 0, 0));
    EXPECT_TRUE(holds(pixels, RGB(255, 255, 0)));
    // Neither of the window's own colours may survive, which also catches a part that was not
    // repainted.
    EXPECT_FALSE(holds(pixels, dark));
    EXPECT_FALSE(holds(pixels, cream));

    // Another theme while on: the colours follow the system's.
    const INT text_element = COLOR_WINDOWTEXT;
    const COLORREF white = RGB(255, 255, 255);
    // No high-contrast notice is sent this time; the change of the system colour alone has to
    // reach the window.
    ASSERT_TRUE(::SetSysColors(1, &text_element, &white));
    EXPECT_EQ(word_window_look(*window).text, white);
    EXPECT_TRUE(holds(painted(hwnd), white));

    set_high_contrast(false);
    // The colours given at creation must have been kept while the system's were in use, since
    // nothing sets them again here.
    EXPECT_EQ(brush_colour(word_window_look(*window).background), dark);
    EXPECT_EQ(word_window_look(*window).text, cream);
    pixels = painted(hwnd);
    EXPECT_EQ(pixels.front(), dark);
    EXPECT_TRUE(holds(pixels, cream));

    window.reset();
    loop.destroy_root();
}

TEST_F(HighContrast, TheTrayPictureTakesTheSystemsColoursKeepingTheSmoothing) {
    Picture drawn(64, 64, ICON_BACKGROUND);
    drawn.set(5, 7, ICON_INK);
    // An edge pixel halfway between the two.
    const Rgba half{(32 + 245) / 2, (32 + 230) / 2, (36 + 200) / 2, 255};
    // With the integer divisions above, this pixel is (138, 131, 118).
    drawn.set(6, 7, half);

    HICON plain = make_hicon(drawn);
    ASSERT_NE(plain, nullptr);
    const Picture before = icon_pixels(plain);
    ::DestroyIcon(plain);
    EXPECT_EQ(before, drawn) << "off: the picture as drawn";

    set_high_contrast(true);
    // Made anew from the same drawing, because the colours are chosen when the icon is made.
    HICON contrast = make_hicon(drawn);
    ASSERT_NE(contrast, nullptr);
    const Picture after = icon_pixels(contrast);
    ::DestroyIcon(contrast);
    EXPECT_EQ(after.at(0, 0), rgba(RGB(0, 0, 0)));
    EXPECT_EQ(after.at(63, 63), rgba(RGB(0, 0, 0)));
    EXPECT_EQ(after.at(5, 7), rgba(RGB(255, 255, 0)));
    const Rgba edge = after.at(6, 7);
    // Halfway from black to yellow is 127.5 in red and green; the tolerance accepts 126 to 130 and
    // so allows for rounding. Blue is 0 at both ends, so it must be exact.
    EXPECT_NEAR(edge.r, 128, 2);
    EXPECT_NEAR(edge.g, 128, 2);
    EXPECT_EQ(edge.b, 0);
}
