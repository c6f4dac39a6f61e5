// The notification icon: the popup menu built from the menu value, the
// tooltip, the icon picture and the tray thread's life.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/text.h"
#include "platform/picture.h"
#include "platform/tray_icon.h"
#include "platform/win32/tray.h"
#include "platform/win32/utf.h"
#include "tests/win32/pixels.h"
#include "tests/win32/test_access.h"

using namespace lumivale;
using namespace lumivale::win32;

namespace {

MENUITEMINFOW item_info(HMENU menu, UINT position, std::wstring& text) {
    wchar_t buffer[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = 255;
    EXPECT_TRUE(::GetMenuItemInfoW(menu, position, TRUE, &info));
    text = buffer;
    return info;
}

}  // namespace

TEST(TrayMenu, BuildsItemsSeparatorsSubmenusGreyingAndDefaults) {
    int picked = 0;
    auto sub = std::make_shared<Menu>();
    sub->items.push_back(MenuItem{"15 秒", [&] { picked = 15; }, nullptr, true, false});
    sub->items.push_back(MenuItem{"30 秒", [&] { picked = 30; }, nullptr, true, true});
    Menu menu;
    menu.items.push_back(MenuItem{"R&D 語", nullptr, nullptr, false, false});
    menu.items.push_back(MenuItem::make_separator());
    menu.items.push_back(MenuItem{"表示間隔", nullptr, sub, true, false});
    menu.items.push_back(MenuItem{"ログイン時に開く", [&] { picked = 1; }, nullptr, true, true});

    BuiltMenu built;
    build_popup_menu(menu, built);
    ASSERT_NE(built.menu.get(), nullptr);
    ASSERT_EQ(::GetMenuItemCount(built.menu.get()), 4);

    std::wstring text;
    MENUITEMINFOW first = item_info(built.menu.get(), 0, text);
    EXPECT_EQ(text, L"R&&D 語");  // shown as "R&D 語", no mnemonic
    EXPECT_TRUE(first.fState & MFS_GRAYED);
    EXPECT_FALSE(first.fState & MFS_DEFAULT);

    MENUITEMINFOW separator = item_info(built.menu.get(), 1, text);
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

    MENUITEMINFOW interval = item_info(built.menu.get(), 2, text);
    EXPECT_EQ(text, L"表示間隔");
    ASSERT_NE(interval.hSubMenu, nullptr);
    EXPECT_FALSE(interval.fState & MFS_GRAYED);
    ASSERT_EQ(::GetMenuItemCount(interval.hSubMenu), 2);
    MENUITEMINFOW fifteen = item_info(interval.hSubMenu, 0, text);
    EXPECT_EQ(text, L"15 秒");
    EXPECT_FALSE(fifteen.fState & MFS_DEFAULT);
    MENUITEMINFOW thirty = item_info(interval.hSubMenu, 1, text);
    EXPECT_TRUE(thirty.fState & MFS_DEFAULT);

    MENUITEMINFOW login = item_info(built.menu.get(), 3, text);
    EXPECT_TRUE(login.fState & MFS_DEFAULT);
    EXPECT_EQ(::GetMenuDefaultItem(built.menu.get(), TRUE, 0), 3u);

    // Each command id leads to its own action.
    ASSERT_GE(thirty.wID, 1u);
    ASSERT_LE(thirty.wID, built.actions.size());
    built.actions[thirty.wID - 1]();
    EXPECT_EQ(picked, 30);
    built.actions[login.wID - 1]();
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(built.actions[first.wID - 1]);
}

// The controller cuts the title to what the shell holds; the tray keeps it
// whole, to the last character of the last unit.
TEST(TrayTooltip, IsTheTitleWhole) {
    EXPECT_EQ(tooltip_text("Lumivale — 語彙"), L"Lumivale — 語彙");
    std::string edge(125, 'a');
    edge += "\xF0\xA0\x80\x8B";  // U+2000B, two UTF-16 units: 127 in all
    const std::wstring tip = tooltip_text(edge);
    EXPECT_EQ(tip.size(), 127u);
    EXPECT_TRUE(IS_HIGH_SURROGATE(tip[125]));
    EXPECT_TRUE(IS_LOW_SURROGATE(tip[126]));
}

TEST(TrayText, AWordWithMarkupAndATabShowsAsText) {
    // The label as the controller makes it: the tab inside the word a space.
    const std::string word = label_text("<b>x</b>&<img src=file:///etc/passwd>\tz");
    Menu menu;
    MenuItem item;
    item.label = word;
    item.enabled = false;
    menu.items.push_back(item);
    BuiltMenu built;
    build_popup_menu(menu, built);
    wchar_t text[128] = {};
    ASSERT_GT(::GetMenuStringW(built.menu.get(), 0, text, 128, MF_BYPOSITION), 0);
    // No tab to open a shortcut column; '&' doubled so that it is no mnemonic.
    EXPECT_EQ(std::wstring(text), L"<b>x</b>&&<img src=file:///etc/passwd> z");
    EXPECT_EQ(tooltip_text("Lumivale — " + word), L"Lumivale — <b>x</b>&<img src=file:///etc/passwd> z");
}

TEST(TrayPicture, BecomesA64By64IconWithItsColours) {
    Picture picture(64, 64, Rgba{32, 32, 36, 255});
    picture.set(5, 7, Rgba{245, 230, 200, 255});
    HICON icon = make_hicon(picture);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP bm{};
    ::GetObjectW(info.hbmColor, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 64);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Read the colours back through a top-down 32-bit DIB.
    std::vector<std::uint8_t> bits;
    ASSERT_EQ(lumivale::test::icon_bits(info.hbmColor, bits), 64);
    auto px = [&](int x, int y) { return bits.data() + (y * 64 + x) * 4; };  // B, G, R, A
    EXPECT_EQ(px(0, 0)[0], 36);
    EXPECT_EQ(px(0, 0)[2], 32);
    EXPECT_EQ(px(5, 7)[0], 200);
    EXPECT_EQ(px(5, 7)[1], 230);
    EXPECT_EQ(px(5, 7)[2], 245);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
}

// Run with LUMIVALE_EXPECT_DPI set to the prefix's LogPixels: the picture
// is drawn at the small-icon size of that DPI (16 px at 100 %, 32 at 200 %).
TEST(TrayIconSide, IsTheSmallIconSizeOfTheDpi) {
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const char* expected = std::getenv("LUMIVALE_EXPECT_DPI");
    const int dpi = expected ? std::atoi(expected) : 96;
    EXPECT_EQ(small_icon_side(), ::MulDiv(16, dpi, 96));
    Win32TrayFactory factory;
    EXPECT_EQ(factory.picture_sides(), std::vector<int>{small_icon_side()});
}

TEST(TrayIcon, RunsOnItsOwnThreadTakesUpdatesFromAnotherAndStops) {
    Win32TrayFactory factory;
    Menu menu;
    menu.items.push_back(MenuItem{"語", nullptr, nullptr, false, false});
    auto icon = factory.create("Lumivale", Picture(64, 64, Rgba{32, 32, 36, 255}), "Lumivale — 語", menu);
    ASSERT_TRUE(icon);
    icon->run_detached();
    HWND tray_window = ::FindWindowW(L"LumivaleTray", L"Lumivale");
    ASSERT_NE(tray_window, nullptr);
    EXPECT_NE(::GetWindowThreadProcessId(tray_window, nullptr), ::GetCurrentThreadId());
    // The UI thread's updates, as the controller makes them.
    std::thread ui([&] {
        icon->set_title("Lumivale — " + std::string(300, 'x'));
        icon->set_picture(Picture(64, 64, Rgba{1, 2, 3, 255}));
        icon->set_menu(menu);
        icon->update_menu();
    });
    ui.join();
    icon->stop();
    EXPECT_FALSE(::IsWindow(tray_window));
    icon->stop();  // a second stop changes nothing
}

namespace {

// The visible popup menu window of this process, if one is open.
HWND open_popup_menu() {
    struct Search {
        HWND found = nullptr;
    } search;
    ::EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            wchar_t name[16] = {};
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(hwnd)) return TRUE;
            ::GetClassNameW(hwnd, name, 16);
            if (std::wstring(name) != L"#32768") return TRUE;
            reinterpret_cast<Search*>(lp)->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls the desktop until `done` holds or five seconds have passed.
template <typename F>
bool within_five_seconds(F done) {
    const ULONGLONG end = ::GetTickCount64() + 5000;
    while (!done()) {
        if (::GetTickCount64() > end) return false;
        ::Sleep(20);
    }
    return true;
}

}  // namespace

// A left click and the keyboard (Enter or Space on the selected icon)
// activate the icon: told to, it opens the menu as the right click does, at
// the anchor version 4 passes in wParam.
TEST(TrayIcon, SelectingTheIconByKeyOrLeftClickOpensTheMenuAtItsAnchorWhenTold) {
    Win32TrayFactory factory;
    Menu menu;
    menu.items.push_back(MenuItem{"語", nullptr, nullptr, false, false});
    menu.items.push_back(MenuItem{"終了", [] {}, nullptr, true, false});
    auto icon = factory.create("Lumivale", Picture(64, 64, Rgba{32, 32, 36, 255}), "Lumivale — 語", menu);
    ASSERT_TRUE(icon);
    std::atomic<IconActivation> answer{IconActivation::open_menu};
    std::atomic<int> asked{0};
    icon->on_activate([&] {
        ++asked;
        return answer.load();
    });
    icon->run_detached();
    HWND tray_window = ::FindWindowW(L"LumivaleTray", L"Lumivale");
    ASSERT_NE(tray_window, nullptr);

    const struct {
        const char* name;
        UINT event;
        POINT anchor;
    } cases[] = {{"NIN_KEYSELECT", NIN_KEYSELECT, {300, 200}}, {"NIN_SELECT", NIN_SELECT, {120, 340}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(open_popup_menu(), nullptr);
        ::PostMessageW(tray_window, TRAY_NOTIFY_MESSAGE, MAKEWPARAM(c.anchor.x, c.anchor.y),
                       MAKELPARAM(c.event, TRAY_ICON_ID));
        HWND popup = nullptr;
        ASSERT_TRUE(within_five_seconds([&] { return (popup = open_popup_menu()) != nullptr; })) << "no menu opened";
        RECT at{};
        ::GetWindowRect(popup, &at);
        EXPECT_EQ(at.left, c.anchor.x);
        EXPECT_EQ(at.top, c.anchor.y);
        // Esc closes it, as it would for the user.
        ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(within_five_seconds([] { return open_popup_menu() == nullptr; })) << "the menu stayed open";
    }
    EXPECT_EQ(asked.load(), 2);

    // Told that activating does nothing, a left click opens no menu: the
    // right click after it opens the one menu, at its own anchor.
    answer = IconActivation::nothing;
    ::PostMessageW(tray_window, TRAY_NOTIFY_MESSAGE, MAKEWPARAM(120, 340), MAKELPARAM(NIN_SELECT, TRAY_ICON_ID));
    ::PostMessageW(tray_window, TRAY_NOTIFY_MESSAGE, MAKEWPARAM(260, 180), MAKELPARAM(WM_CONTEXTMENU, TRAY_ICON_ID));
    HWND popup = nullptr;
    ASSERT_TRUE(within_five_seconds([&] { return (popup = open_popup_menu()) != nullptr; })) << "no menu opened";
    RECT at{};
    ::GetWindowRect(popup, &at);
    EXPECT_EQ(at.left, 260);
    EXPECT_EQ(at.top, 180);
    EXPECT_EQ(asked.load(), 3);
    ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(within_five_seconds([] { return open_popup_menu() == nullptr; })) << "the menu stayed open";

    // Told to open the menu at a point, from the UI thread.
    icon->open_menu_at({200, 150});
    ASSERT_TRUE(within_five_seconds([&] { return (popup = open_popup_menu()) != nullptr; })) << "no menu opened";
    ::GetWindowRect(popup, &at);
    EXPECT_EQ(at.left, 200);
    EXPECT_EQ(at.top, 150);
    ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(within_five_seconds([] { return open_popup_menu() == nullptr; })) << "the menu stayed open";
    icon->stop();
    EXPECT_FALSE(::IsWindow(tray_window));
}
