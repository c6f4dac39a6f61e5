// One notification-area icon and one label, nothing else. The icon is a
// 64 x 64 picture of two characters drawn by GDI+ in the tray picture's
// font; the label is an undecorated topmost window above the taskbar,
// Japanese in the word window's font and size. A hidden root window owns
// both and takes the icon's messages.
//   minimal_win32              runs until its windows are closed
//   minimal_win32 --rounds N   N rounds of a tick's work at full speed, then
//                              prints "cpu_ms/round X" and ends
// One round: a new picture, NIM_MODIFY with the new icon and tip, the label
// measured, sized and placed with one SetWindowPos, and painted.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The label and the tip show the whole word, the icon its first two characters: 句読点 has three, so
// its icon reads 句読.
const wchar_t* const WORDS[] = {L"語彙", L"推敲", L"文体", L"行間", L"余白", L"句読点"};
constexpr int WORD_COUNT = sizeof(WORDS) / sizeof(WORDS[0]);
constexpr UINT WM_APP_ROUND = WM_APP + 1;
constexpr UINT WM_APP_ICON = WM_APP + 2;

// One thread creates both windows and handles their messages, so the state below needs no lock.
// root owns label: destroying root destroys label with it.
HWND root, label;
Gdiplus::Font* icon_font;
HFONT label_font;
HDC measuring;  // the label's font selected, for its size
HBRUSH label_background;
// The icon the tray shows now. It is owned here: next_word destroys it once it is replaced, and
// main destroys the last one.
HICON icon;
// Kept for the whole run: hWnd and uID, set once in main, name the same icon again for NIM_MODIFY
// and NIM_DELETE.
NOTIFYICONDATAW tray{};
// Stays all zero when the shell gives no position; place_label takes that as having no taskbar.
RECT taskbar{};
UINT dpi = 96;
int word = 0;
// rounds_left counts down to 0; rounds_total keeps the number asked for, to divide by at the end.
long rounds_left = 0, rounds_total = 0;
double cpu_start = 0;

// Processor time of all the process's threads, not time on the clock, so waiting between messages
// does not count.
double cpu_seconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    // A FILETIME counts steps of 100 ns in two 32-bit halves: a low half of 25,000,000 with a high
    // half of 0 is 2.5 s. The high half is widened before the shift, as a 32-bit value cannot be
    // shifted by 32.
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The first two characters of the word, centred on the tray picture's colours.
HICON draw_icon(const wchar_t* text) {
    Gdiplus::Bitmap bitmap(64, 64, PixelFormat32bppARGB);
    {
        // The block ends the Graphics, and with it its hold on the bitmap, before the bitmap is
        // turned into an icon.
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(255, 32, 32, 36));
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        Gdiplus::StringFormat centred;
        centred.SetAlignment(Gdiplus::StringAlignmentCenter);
        centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        Gdiplus::SolidBrush ink(Gdiplus::Color(255, 245, 230, 200));
        g.DrawString(text, static_cast<INT>(std::min<size_t>(2, wcslen(text))), icon_font,
                     Gdiplus::RectF(0, 0, 64, 64), &centred, &ink);
    }
    // Each call makes a new icon, which the caller must destroy.
    HICON made = nullptr;
    bitmap.GetHICON(&made);
    return made;
}

// The label fitted to its text, centred above the taskbar, shown and painted.
void place_label(const wchar_t* text) {
    ::SetWindowTextW(label, text);
    // DT_CALCRECT draws nothing. It stretches the rectangle from the origin, so right and bottom
    // become the text's width and height.
    RECT r{};
    ::DrawTextW(measuring, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The margins grow with the scale: 14 pixels a side at 96 dpi, 21 at 144 dpi, where the label
    // is thus 42 wider than its text and 18 higher.
    const int width = r.right + 2 * ::MulDiv(14, static_cast<int>(dpi), 96);
    const int height = r.bottom + 2 * ::MulDiv(6, static_cast<int>(dpi), 96);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    // The label's lower edge meets the taskbar's top: with the taskbar at 1040 and a height of 32,
    // y is 1008. Without a taskbar the screen's lower edge is used.
    const int y = (taskbar.bottom > taskbar.top ? taskbar.top : ::GetSystemMetrics(SM_CYSCREEN)) - height;
    ::SetWindowPos(label, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(label, nullptr, FALSE);
    ::UpdateWindow(label);
}

void next_word() {
    // main has shown word 0 already, so the first round shows word 1; after word 5 comes word 0
    // again.
    word = (word + 1) % WORD_COUNT;
    const wchar_t* text = WORDS[word];
    HICON fresh = draw_icon(text);
    tray.uFlags = NIF_ICON | NIF_TIP;
    tray.hIcon = fresh;
    std::swprintf(tray.szTip, sizeof(tray.szTip) / sizeof(wchar_t), L"minimal — %ls", text);
    ::Shell_NotifyIconW(NIM_MODIFY, &tray);
    ::DestroyIcon(icon);
    // The previous icon was destroyed only after the tray had been given this one; the handle is
    // kept for the next round to destroy.
    icon = fresh;
    place_label(text);
}

// Rounds drive themselves: each handles one WM_APP_ROUND and posts the next, so other messages
// still get their turn between rounds.
LRESULT CALLBACK root_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_APP_ROUND:
            // Tested before counting down: for N = 2 the messages find 2, 1 and 0, which makes two
            // rounds and then the result. The division is by at least 1, as main posts the first
            // message only for a positive total.
            if (rounds_left == 0) {
                std::printf("cpu_ms/round %.3f\n",
                            1000.0 * (cpu_seconds() - cpu_start) / static_cast<double>(rounds_total));
                std::fflush(stdout);
                ::DestroyWindow(hwnd);
                return 0;
            }
            --rounds_left;
            next_word();
            ::PostMessageW(hwnd, WM_APP_ROUND, 0, 0);
            return 0;
        case WM_CLOSE:
            ::DestroyWindow(hwnd);
            return 0;
        // Every way out comes through here: the last round, closing root and closing the label.
        // The icon is removed while its window handle still exists, then the message loop is told
        // to end.
        case WM_DESTROY:
            ::Shell_NotifyIconW(NIM_DELETE, &tray);
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT CALLBACK label_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT client;
            ::GetClientRect(hwnd, &client);
            ::FillRect(dc, &client, label_background);
            HGDIOBJ old = ::SelectObject(dc, label_font);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, RGB(245, 230, 200));
            // A longer text would be cut to 63 characters and the closing null.
            wchar_t text[64];
            ::GetWindowTextW(hwnd, text, 64);
            ::DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            ::SelectObject(dc, old);
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        // Says the background is done: WM_PAINT fills the whole client area itself, and erasing
        // first would flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        // Closes the program, not only the label, which goes with its owner.
        case WM_CLOSE:
            ::DestroyWindow(root);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without the option the total stays 0 and the program runs until it is closed; the same holds
    // for text that atol reads as 0.
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds_total = rounds_left = std::atol(argv[2]);
    if (rounds_total < 0) return 2;

    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr) != Gdiplus::Ok) return 1;

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.hInstance = instance;
    wc.lpfnWndProc = root_proc;
    wc.lpszClassName = L"MinimalRoot";
    ::RegisterClassExW(&wc);
    // The structure is used again for the second class, so the instance and size set above hold
    // for both.
    wc.lpfnWndProc = label_proc;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = L"MinimalLabel";
    ::RegisterClassExW(&wc);

    root = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"MinimalRoot", L"minimal", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                             nullptr, instance, nullptr);
    // Made hidden and 1 x 1; place_label gives it its size and shows it. The text is empty until
    // then.
    label = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"MinimalLabel", L"", WS_POPUP, 0,
                              0, 1, 1, root, nullptr, instance, nullptr);
    if (!root || !label) return 1;
    // Needed before the font is made and the label placed, as both scale by it.
    dpi = ::GetDpiForWindow(label) ? ::GetDpiForWindow(label) : 96;
    LOGFONTW lf{};
    // A negative height asks for the size of the characters without the internal leading. 14
    // points are 19 pixels at 96 dpi and 28 at 144 dpi.
    lf.lfHeight = -::MulDiv(14, static_cast<int>(dpi), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Yu Gothic UI");
    label_font = ::CreateFontIndirectW(&lf);
    label_background = ::CreateSolidBrush(RGB(40, 40, 48));
    measuring = ::CreateCompatibleDC(nullptr);
    ::SelectObject(measuring, label_font);

    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) taskbar = bar.rc;
    // The label first: its start time is the least there is.
    place_label(WORDS[0]);

    Gdiplus::FontFamily family(L"Yu Gothic UI");
    icon_font =
        new Gdiplus::Font(family.GetLastStatus() == Gdiplus::Ok ? &family : Gdiplus::FontFamily::GenericSansSerif(),
                          28, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    icon = draw_icon(WORDS[0]);
    tray.cbSize = sizeof(tray);
    tray.hWnd = root;
    tray.uID = 1;
    tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray.uCallbackMessage = WM_APP_ICON;
    tray.hIcon = icon;
    std::swprintf(tray.szTip, sizeof(tray.szTip) / sizeof(wchar_t), L"minimal — %ls", WORDS[0]);
    ::Shell_NotifyIconW(NIM_ADD, &tray);

    if (rounds_total > 0) {
        // Taken after all the set-up, so that only the rounds are measured.
        cpu_start = cpu_seconds();
        ::PostMessageW(root, WM_APP_ROUND, 0, 0);
    }
    MSG msg;
    // 0 is WM_QUIT and -1 an error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::DestroyIcon(icon);
    // GDI+ objects must be gone before GDI+ is shut down.
    delete icon_font;
    Gdiplus::GdiplusShutdown(gdiplus);
    return 0;
}
