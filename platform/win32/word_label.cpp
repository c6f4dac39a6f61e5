#include "platform/win32/word_label.h"

#include <utility>

#include "platform/win32/colour.h"
#include "platform/win32/utf.h"

namespace lumivale::win32 {

namespace {

// Points and spacing are given for 96 DPI, the system's 100 %.
int scaled(int value, UINT dpi) { return ::MulDiv(value, static_cast<int>(dpi), 96); }

}  // namespace

void Win32Label::set_text(const std::string& text) {
    std::wstring fresh = to_utf16(text);
    if (fresh == text_) return;
    text_ = std::move(fresh);
    changed();
    // The window's text is its accessible name: a screen reader reads the word.
    ::SetWindowTextW(hwnd_, text_.c_str());
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_WINDOW, CHILDID_SELF);
}

void Win32Label::set_font(const std::string& family, int points) {
    family_ = to_utf16(family);
    points_ = points;
    font_dpi_ = 0;  // made again at the next measuring
    changed();
}

void Win32Label::set_padding(int pad_x, int pad_y) {
    pad_x_ = pad_x;
    pad_y_ = pad_y;
    changed();
}

void Win32Label::set_colours(const std::string& background, const std::string& foreground) {
    background_.reset(::CreateSolidBrush(parse_colour(background)));
    foreground_ = parse_colour(foreground);
    changed();
}

// The font for the window's DPI: points become pixels there.
HFONT Win32Label::font() {
    if (!font_ || font_dpi_ != dpi_) {
        LOGFONTW lf{};
        lf.lfHeight = -::MulDiv(points_, static_cast<int>(dpi_), 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = CLEARTYPE_QUALITY;
        wcsncpy_s(lf.lfFaceName, LF_FACESIZE, family_.c_str(), _TRUNCATE);
        font_.reset(::CreateFontIndirectW(&lf));
        font_dpi_ = dpi_;
    }
    return font_.get();
}

// Measured on a memory DC of the label's own, made once: the same font
// gives the same extent there as on the window's DC, without asking
// the system for the window's DC at every tick.
SIZE Win32Label::measure() {
    if (measured_) return size_;
    if (!measuring_) measuring_.reset(::CreateCompatibleDC(nullptr));
    RECT r{0, 0, 0, 0};
    if (measuring_) {
        HGDIOBJ old = ::SelectObject(measuring_.get(), font());
        // Measured the way it is painted, so the text fits exactly.
        ::DrawTextW(measuring_.get(), text_.c_str(), static_cast<int>(text_.size()), &r,
                    DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        // Not left selected: a font is only deleted once no DC holds it.
        ::SelectObject(measuring_.get(), old);
        measured_ = true;
    }
    size_ = SIZE{r.right - r.left + 2 * scaled(pad_x_, dpi_), r.bottom - r.top + 2 * scaled(pad_y_, dpi_)};
    return size_;
}

bool Win32Label::take_changed() {
    const bool was = repaint_;
    repaint_ = false;
    return was;
}

void Win32Label::paint(HDC dc, const RECT& client, HBRUSH background, COLORREF foreground) {
    if (background) ::FillRect(dc, &client, background);
    HGDIOBJ old = ::SelectObject(dc, font());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, foreground);
    const int pad_x = scaled(pad_x_, dpi_), pad_y = scaled(pad_y_, dpi_);
    RECT r{client.left + pad_x, client.top + pad_y, client.right - pad_x, client.bottom - pad_y};
    ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

}  // namespace lumivale::win32
