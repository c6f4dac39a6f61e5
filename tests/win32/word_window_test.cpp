// The word window on a real Win32 message loop: its kind of window, its size,
// what it paints and the presses it reports; then among other windows and
// the desktop's notices: its place at the top of the topmost band, the
// notices that place it anew, its DPI, and what assistive technology reads
// from it.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/win32/ui_loop.h"
#include "platform/win32/word_window.h"
#include "platform/word_window.h"
#include "tests/win32/pixels.h"
#include "tests/win32/pump.h"
#include "tests/win32/test_access.h"

using lumivale::LabelSetup;
using lumivale::Size;
using lumivale::TextLabel;
using lumivale::win32::Win32UiLoop;
using lumivale::win32::word_window_look;

namespace {

const LabelSetup OVERLAY{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6};

// Handles what is waiting for this thread, posted messages included.
using lumivale::test::pump;

// `upper` comes before `lower` in the z-order of top-level windows.
bool above(HWND upper, HWND lower) {
    for (HWND w = ::GetWindow(upper, GW_HWNDNEXT); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

POINT centre_of(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The window's size for OVERLAY at `dpi`, measured apart from the adapter:
// the text in the font at that DPI, and the spacing scaled from 96 DPI.
Size overlay_size_at(UINT dpi) {
    HFONT font = ::CreateFontW(-::MulDiv(OVERLAY.points, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                               FALSE, FALSE, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Yu Gothic UI");
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, L"語彙", 2, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    const int d = static_cast<int>(dpi);
    return Size{r.right - r.left + 2 * ::MulDiv(OVERLAY.pad_x, d, 96),
                r.bottom - r.top + 2 * ::MulDiv(OVERLAY.pad_y, d, 96)};
}

class WordWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loop.create_root());
        window = loop.create_window();
        ASSERT_TRUE(window);
        hwnd = lumivale::win32::word_window_handle(*window);
    }
    void TearDown() override {
        window.reset();
        loop.destroy_root();
    }
    Win32UiLoop loop;
    std::unique_ptr<lumivale::WordWindow> window;
    HWND hwnd = nullptr;
};

// The word window, placed with its label as the overlay shows it.
class PlacedWordWindow : public WordWindowTest {
protected:
    void SetUp() override {
        WordWindowTest::SetUp();
        if (HasFatalFailure()) return;
        window->set_undecorated();
        window->set_topmost();
        label = &window->create_label(OVERLAY);
        window->place(100, 100, window->fitted_size());
        pump();
    }
    void TearDown() override {
        WordWindowTest::TearDown();
        pump();
    }
    TextLabel* label = nullptr;
};

}  // namespace

TEST_F(PlacedWordWindow, IsBackAboveAnotherTopmostWindowAfterTheNextPlacementWithoutTakingTheFocus) {
    const POINT centre = centre_of(hwnd);
    ASSERT_EQ(::WindowFromPoint(centre), hwnd);
    RECT r;
    ::GetWindowRect(hwnd, &r);
    // Another topmost window over it, raised as a click on the taskbar raises
    // the taskbar. SS_NOTIFY: a plain static lets the point fall through.
    HWND bar = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"bar", WS_POPUP | SS_NOTIFY,
                                 r.left - 20, r.top - 20, r.right - r.left + 40, r.bottom - r.top + 40, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(bar);
    ::ShowWindow(bar, SW_SHOWNOACTIVATE);
    ::SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pump();
    EXPECT_EQ(::WindowFromPoint(centre), bar);
    EXPECT_TRUE(above(bar, hwnd));

    const HWND foreground = ::GetForegroundWindow();
    window->place(r.left, r.top, window->fitted_size());
    pump();
    EXPECT_EQ(::WindowFromPoint(centre), hwnd);
    EXPECT_TRUE(above(hwnd, bar));
    EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(::GetForegroundWindow(), foreground);
    EXPECT_NE(::GetActiveWindow(), hwnd);
    ::DestroyWindow(bar);
}

TEST_F(PlacedWordWindow, EachDisplayNoticePlacesItAgainOnceAfterTheNotice) {
    int placed = 0;
    lumivale::win32::on_display_change(*window, [&] { ++placed; });
    const UINT taskbar_created = ::RegisterWindowMessageW(L"TaskbarCreated");
    RECT suggested;
    ::GetWindowRect(hwnd, &suggested);
    const UINT dpi = word_window_look(*window).dpi;
    struct Notice {
        const char* name;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        int placements;
    };
    const Notice notices[] = {
        {"display", WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768), 1},
        {"work area", WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, 1},
        {"taskbar re-created", taskbar_created, 0, 0, 1},
        {"DPI", WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested), 1},
        {"another setting", WM_SETTINGCHANGE, SPI_SETDOUBLECLICKTIME, 0, 0},
    };
    for (const Notice& n : notices) {
        SCOPED_TRACE(n.name);
        placed = 0;
        ::SendMessageW(hwnd, n.msg, n.wp, n.lp);
        EXPECT_EQ(placed, 0) << "placed inside the notice";
        pump();
        EXPECT_EQ(placed, n.placements);
    }
    // A new display sends several notices at once: one placement.
    placed = 0;
    ::SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    ::SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    ::SendMessageW(hwnd, taskbar_created, 0, 0);
    pump();
    EXPECT_EQ(placed, 1);

    // As the system sends it: broadcast to every top-level window.
    placed = 0;
    DWORD_PTR result;
    ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, SMTO_ABORTIFHUNG, 2000, &result);
    pump();
    EXPECT_EQ(placed, 1);
}

TEST_F(PlacedWordWindow, ADpiChangeScalesTheFontAndTheSpacingTogether) {
    const UINT from = word_window_look(*window).dpi;
    EXPECT_EQ(window->fitted_size(), overlay_size_at(from));
    const UINT to = from * 2;
    RECT suggested{100, 100, 300, 200};
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(word_window_look(*window).dpi, to);
    const Size twice = overlay_size_at(to);
    EXPECT_EQ(window->fitted_size(), twice);
    std::printf("word window at %u DPI: %dx%d; at %u DPI: %dx%d\n", from, overlay_size_at(from).width,
                overlay_size_at(from).height, to, twice.width, twice.height);
}

// Run with LUMIVALE_EXPECT_DPI set to the prefix's LogPixels: the window
// starts at the system's DPI, with font and spacing scaled to it.
TEST(WordWindowDpi, StartsAtTheSystemsDpiWithFontAndSpacingScaled) {
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const char* expected = std::getenv("LUMIVALE_EXPECT_DPI");
    const UINT dpi = expected ? static_cast<UINT>(std::atoi(expected)) : ::GetDpiForSystem();
    Win32UiLoop loop;
    ASSERT_TRUE(loop.create_root());
    auto window = loop.create_window();
    ASSERT_TRUE(window);
    window->create_label(OVERLAY);
    EXPECT_EQ(word_window_look(*window).dpi, dpi);
    EXPECT_EQ(window->fitted_size(), overlay_size_at(dpi));
    window.reset();
    loop.destroy_root();
}

namespace {
int name_changes = 0;
HWND name_watched = nullptr;
void CALLBACK on_name_change(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (event == EVENT_OBJECT_NAMECHANGE && hwnd == name_watched && object == OBJID_WINDOW && child == CHILDID_SELF)
        ++name_changes;
}

std::wstring window_text(HWND hwnd) {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

// What the accessibility library answers for the name of the window's
// `object`, and the name.
std::pair<HRESULT, std::wstring> accessible_name(HWND hwnd, LONG object) {
    IAccessible* acc = nullptr;
    HRESULT hr = ::AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(object), __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&acc));
    if (FAILED(hr) || !acc) return {hr, L""};
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    hr = acc->get_accName(self, &name);
    std::wstring out = name ? std::wstring(name, ::SysStringLen(name)) : L"";
    if (name) ::SysFreeString(name);
    acc->Release();
    return {hr, out};
}
}  // namespace

TEST_F(PlacedWordWindow, ItsTextAndAccessibleNameAreTheWordAndEachNewWordIsAnnounced) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    name_changes = 0;
    name_watched = hwnd;
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, on_name_change,
                                           ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(hook);
    EXPECT_EQ(window_text(hwnd), L"語彙");

    // Two picks, and the same word set again (a tick that keeps it).
    for (const char* word : {"次の語", "次の語", "三つ目"}) {
        label->set_text(word);
        window->place(100, 100, window->fitted_size());
    }
    pump();
    EXPECT_EQ(window_text(hwnd), L"三つ目");
    EXPECT_EQ(name_changes, 2) << "one announcement for each new word";

    const auto client = accessible_name(hwnd, OBJID_CLIENT);
    ASSERT_EQ(client.first, S_OK);
    EXPECT_EQ(client.second, L"三つ目");
    const auto whole = accessible_name(hwnd, OBJID_WINDOW);
    if (whole.first == S_OK)
        EXPECT_EQ(whole.second, L"三つ目");
    else
        std::printf("the window object's name is not given here (0x%08lx); the client's is\n", whole.first);

    ::UnhookWinEvent(hook);
    name_watched = nullptr;
    ::CoUninitialize();
}

// What the window paints for its label now, and what the screen shows of it.
std::vector<std::uint32_t> as_painted(HWND hwnd) { return lumivale::test::client_painted(hwnd); }
std::vector<std::uint32_t> on_screen(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return lumivale::test::pixels_of(r.right - r.left, r.bottom - r.top, [&](HDC dc) {
        HDC screen = ::GetDC(nullptr);
        ::BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
        ::ReleaseDC(nullptr, screen);
    });
}

Size window_size(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return Size{r.right - r.left, r.bottom - r.top};
}

TEST_F(WordWindowTest, IsABorderlessTopmostToolWindowThatTakesNoFocus) {
    window->set_undecorated();
    window->set_topmost();
    window->create_label(LabelSetup{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    window->place(10, 10, window->fitted_size());
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), lumivale::win32::TestAccess::root(loop));
}

TEST_F(WordWindowTest, FittedSizeFollowsTextFontAndSpacingAndPlacingGivesSizeAndPositionAtOnce) {
    auto& label = window->create_label(LabelSetup{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    const Size overlay = window->fitted_size();
    EXPECT_GT(overlay.width, 28);
    EXPECT_GT(overlay.height, 12);

    // The taskbar style: smaller font and spacing make a smaller window.
    label.set_font("Yu Gothic UI", 11);
    label.set_padding(8, 2);
    const Size taskbar = window->fitted_size();
    EXPECT_LT(taskbar.width, overlay.width);
    EXPECT_LT(taskbar.height, overlay.height);

    // Spacing alone: exactly twice the change in each direction.
    label.set_padding(18, 12);
    EXPECT_EQ(window->fitted_size(), (Size{taskbar.width + 20, taskbar.height + 20}));

    label.set_text("語彙語彙語彙");
    const Size longer = window->fitted_size();
    EXPECT_GT(longer.width, taskbar.width + 20);
    // Measuring alone leaves the window as it is.
    EXPECT_EQ(window_size(hwnd), (Size{1, 1}));
    EXPECT_FALSE(::IsWindowVisible(hwnd));

    window->place(37, 41, longer);
    RECT r;
    ::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 37);
    EXPECT_EQ(r.top, 41);
    EXPECT_EQ(window_size(hwnd), longer);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// Each new word is on screen after the loop's next pass, also when it has
// the size of the one before and the window keeps its place.
TEST_F(WordWindowTest, TheScreenShowsEachNewWordAfterItsPlacement) {
    window->set_undecorated();
    window->set_topmost();
    auto& label = window->create_label(LabelSetup{"語彙", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    std::vector<std::uint32_t> before;
    for (const char* word : {"語彙", "推敲", "推敲", "余白の語"}) {
        SCOPED_TRACE(word);
        label.set_text(word);
        window->place(40, 40, window->fitted_size());
        std::vector<std::uint32_t> wanted, shown;
        bool same = false;
        for (int i = 0; i < 100 && !same; ++i) {
            pump();
            wanted = as_painted(hwnd);
            shown = on_screen(hwnd);
            same = shown == wanted;
            if (!same) ::Sleep(20);
        }
        EXPECT_TRUE(same) << "the screen does not show what the label paints";
        if (!before.empty() && std::string(word) != "推敲") {
            EXPECT_NE(shown, before);
        }
        before = shown;
    }
}

TEST_F(WordWindowTest, EveryPressIsReportedOnceIncludingBothPressesOfADoubleClick) {
    auto& label = window->create_label(LabelSetup{"語", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    int left = 0, right = 0;
    lumivale::ScreenPoint right_at;
    label.on_left_press([&] { ++left; });
    label.on_right_press([&](lumivale::ScreenPoint where) {
        ++right;
        right_at = where;
    });
    window->place(0, 0, window->fitted_size());
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 1);
    // The right press tells where it was on the screen.
    POINT at{3, 3};
    ::ClientToScreen(hwnd, &at);
    EXPECT_EQ(right_at, (lumivale::ScreenPoint{at.x, at.y}));
    // The class asks for no double-click messages: the second press is a press.
    EXPECT_FALSE(::GetClassLongPtrW(hwnd, GCL_STYLE) & CS_DBLCLKS);
}

TEST_F(WordWindowTest, DestroyingTheObjectDestroysTheWindow) {
    window->create_label(LabelSetup{"語", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    window->place(0, 0, window->fitted_size());
    window.reset();
    EXPECT_FALSE(::IsWindow(hwnd));
}
