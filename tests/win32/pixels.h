// Reading back pixels in the Win32 tests: an icon's colours, what a window
// paints, what the screen shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace lumivale::test {

// The pixels (0x00RRGGBB, rows from the top) of a width x height bitmap
// selected into a memory DC that `fill` draws into.
template <class Fill>
std::vector<std::uint32_t> pixels_of(int width, int height, Fill fill) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    fill(dc);
    ::GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> out;
    for (long i = 0; i < static_cast<long>(width) * height; ++i) out.push_back(p[i] & 0xFFFFFF);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return out;
}

// Reads a 64 x 64 bitmap's colours into `bits` as a top-down 32-bit DIB
// (B, G, R, A for each pixel); the rows GetDIBits copied.
inline int icon_bits(HBITMAP bitmap, std::vector<std::uint8_t>& bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 64;
    bi.bmiHeader.biHeight = -64;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bits.assign(64 * 64 * 4, 0);
    HDC dc = ::GetDC(nullptr);
    const int rows = ::GetDIBits(dc, bitmap, 0, 64, bits.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    return rows;
}

// What the window paints in its client area.
inline std::vector<std::uint32_t> client_painted(HWND hwnd) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    return pixels_of(r.right, r.bottom, [&](HDC dc) {
        ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
}

}  // namespace lumivale::test
