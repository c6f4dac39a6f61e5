// The owning type frees each kind of handle with its own call, once.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/win32/owned.h"

using namespace lumivale::win32;

namespace {

// GetObjectType returns 0 for a handle that names no live GDI object. Windows may hand a freed
// value out again, so each check belongs right after the free, before anything new is created.
bool gdi_object_alive(HGDIOBJ object) { return ::GetObjectType(object) != 0; }

}  // namespace

TEST(Owned, FreesGdiObjectsWhenItGoesIsResetOrMovedOnto) {
    HBRUSH first = ::CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH second = ::CreateSolidBrush(RGB(4, 5, 6));
    ASSERT_TRUE(first && second);
    {
        OwnedBrush a(first);
        OwnedBrush b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), first);
        // The temporary gives its brush away and dies empty, so the end of this statement deletes
        // only the first brush; the second lives until b leaves the block.
        b = OwnedBrush(second);  // the first goes, the second is held
        EXPECT_FALSE(gdi_object_alive(first));
        EXPECT_TRUE(gdi_object_alive(second));
    }
    EXPECT_FALSE(gdi_object_alive(second));

    HFONT font = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    HBITMAP bitmap = ::CreateBitmap(4, 4, 1, 1, nullptr);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_TRUE(font && bitmap && dc);
    {
        OwnedFont f(font);
        OwnedBitmap b(bitmap);
        OwnedMemoryDc d(dc);
        // An early reset leaves the font and the DC to the end of the block. Neither was selected
        // into the other, so the order in which they are freed does not matter.
        b.reset();
        EXPECT_FALSE(gdi_object_alive(bitmap));
        EXPECT_TRUE(gdi_object_alive(font));
    }
    EXPECT_FALSE(gdi_object_alive(font));
    EXPECT_FALSE(gdi_object_alive(dc));
}

TEST(Owned, FreesIconsMenusAndWindows) {
    // One mask of 16 by 16 pixels at 1 bit each takes 2 bytes a row, 2 * 16 = 32 in all; the same
    // zeros serve as both masks.
    const BYTE bits[32] = {};
    HICON icon = ::CreateIcon(nullptr, 16, 16, 1, 1, bits, bits);
    HMENU menu = ::CreatePopupMenu();
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(icon && menu && window);
    {
        OwnedIcon i(icon);
        OwnedMenu m(menu);
        // DestroyWindow works only on the thread that created the window, so this owner must end
        // on the test's own thread.
        OwnedWindow w(window);
    }
    ICONINFO info{};
    // On success GetIconInfo would create bitmaps that the caller has to delete; the expected
    // failure leaves none behind.
    EXPECT_FALSE(::GetIconInfo(icon, &info));
    EXPECT_FALSE(::IsMenu(menu));
    EXPECT_FALSE(::IsWindow(window));
}

TEST(Owned, ASubmenuGivenToItsMenuLivesUntilTheMenuGoes) {
    OwnedMenu menu(::CreatePopupMenu());
    OwnedMenu sub(::CreatePopupMenu());
    ASSERT_TRUE(menu && sub);
    const HMENU given = sub.get();
    ASSERT_TRUE(::AppendMenuW(menu.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(given), L"sub"));
    // Once appended, the submenu belongs to its parent, and destroying the parent destroys it too.
    // Without the release, sub would destroy the same handle a second time.
    EXPECT_EQ(sub.release(), given);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(::IsMenu(given));
    menu.reset();
    EXPECT_FALSE(::IsMenu(given));
}

TEST(Owned, ClosesKernelHandlesAndRegistryKeys) {
    // A named mutex is gone with its last handle: the name is free again.
    const std::wstring name = L"Local\\lumivale-owned-test-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE raw = nullptr;
    {
        OwnedHandle mutex(::CreateMutexW(nullptr, FALSE, name.c_str()));
        ASSERT_TRUE(mutex);
        raw = mutex.get();
        DWORD flags = 0;
        EXPECT_TRUE(::GetHandleInformation(raw, &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags));
    EXPECT_EQ(::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);

    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    { OwnedKey owned(key); }
    EXPECT_EQ(::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
}

TEST(Owned, AFileThatDidNotOpenIsNoneAndCloseSaysWhetherItClosed) {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, which is not null, so owned_file has
    // to turn it into an empty owner.
    EXPECT_FALSE(owned_file(INVALID_HANDLE_VALUE));

    wchar_t folder[MAX_PATH];
    // The returned folder ends in a backslash, so the file name can be appended directly.
    ASSERT_GT(::GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"lumivale-owned-" + std::to_wstring(::GetCurrentProcessId());
    OwnedHandle file = owned_file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(file);
    const HANDLE raw = file.get();
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file);
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags));
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);  // closed: deleted with it
    EXPECT_TRUE(file.close());                                               // nothing held, nothing to fail
}
