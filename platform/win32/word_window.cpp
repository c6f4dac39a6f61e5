#include "platform/win32/word_window.h"

#include <string>

#include "platform/win32/utf.h"
#include "platform/win32/soak_counts.h"
#include "platform/win32/termination.h"

namespace lumivale::win32 {

namespace {

constexpr wchar_t WORD_CLASS[] = L"LumivaleWord";

class Win32Label final : public TextLabel {
public:
    explicit Win32Label(HWND hwnd) : hwnd_(hwnd) {}
    ~Win32Label() override {
        if (font_) LUMIVALE_FREED(fonts, ::DeleteObject(font_));
        if (background_) LUMIVALE_FREED(brushes, ::DeleteObject(background_));
    }

    void set_text(const std::string& text) override { text_ = widen(text); }
    void set_font(const std::string& family, int points) override {
        family_ = widen(family);
        points_ = points;
        font_dpi_ = 0;  // made again at the next layout
    }
    void set_padding(int pad_x, int pad_y) override {
        pad_x_ = pad_x;
        pad_y_ = pad_y;
    }
    void on_left_press(std::function<void()> handler) override { left_ = std::move(handler); }
    void on_right_press(std::function<void()> handler) override { right_ = std::move(handler); }

    void set_colours(const std::string& background, const std::string& foreground) {
        if (background_) LUMIVALE_FREED(brushes, ::DeleteObject(background_));
        background_ = LUMIVALE_MADE(brushes, ::CreateSolidBrush(parse_colour(background)));
        foreground_ = parse_colour(foreground);
    }

    // The font for the window's current DPI: points become pixels there.
    HFONT font() {
        const UINT window_dpi = ::GetDpiForWindow(hwnd_);
        const UINT dpi = window_dpi ? window_dpi : 96;
        if (!font_ || font_dpi_ != dpi) {
            if (font_) LUMIVALE_FREED(fonts, ::DeleteObject(font_));
            LOGFONTW lf{};
            lf.lfHeight = -::MulDiv(points_, static_cast<int>(dpi), 72);
            lf.lfWeight = FW_NORMAL;
            lf.lfCharSet = DEFAULT_CHARSET;
            lf.lfQuality = CLEARTYPE_QUALITY;
            wcsncpy_s(lf.lfFaceName, LF_FACESIZE, family_.c_str(), _TRUNCATE);
            font_ = LUMIVALE_MADE(fonts, ::CreateFontIndirectW(&lf));
            font_dpi_ = dpi;
        }
        return font_;
    }

    SIZE measure() {
        HDC dc = LUMIVALE_MADE(dcs, ::GetDC(hwnd_));
        HGDIOBJ old = ::SelectObject(dc, font());
        RECT r{0, 0, 0, 0};
        // Measured the way it is painted, so the text fits exactly.
        ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &r,
                    DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, old);
        LUMIVALE_FREED(dcs, ::ReleaseDC(hwnd_, dc));
        return SIZE{r.right - r.left + 2 * pad_x_, r.bottom - r.top + 2 * pad_y_};
    }

    void paint(HDC dc, const RECT& client) {
        if (background_) ::FillRect(dc, &client, background_);
        HGDIOBJ old = ::SelectObject(dc, font());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, foreground_);
        RECT r{client.left + pad_x_, client.top + pad_y_, client.right - pad_x_, client.bottom - pad_y_};
        ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, old);
    }

    void left_press() {
        if (left_) left_();
    }
    void right_press() {
        if (right_) right_();
    }

private:
    HWND hwnd_;
    std::wstring text_, family_;
    int points_ = 0, pad_x_ = 0, pad_y_ = 0;
    HFONT font_ = nullptr;
    UINT font_dpi_ = 0;
    HBRUSH background_ = nullptr;
    COLORREF foreground_ = RGB(255, 255, 255);
    std::function<void()> left_, right_;
};

class Win32WordWindow final : public WordWindow {
public:
    explicit Win32WordWindow(HWND hwnd) : hwnd_(hwnd) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Win32WordWindow() override {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        LUMIVALE_FREED(windows, ::DestroyWindow(hwnd_));
        if (background_) LUMIVALE_FREED(brushes, ::DeleteObject(background_));
    }

    void set_undecorated() override {
        // WS_POPUP has no caption, frame or border; nothing is added later.
        const LONG_PTR visible = ::GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE;
        ::SetWindowLongPtrW(hwnd_, GWL_STYLE, WS_POPUP | visible);
        ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    void set_topmost() override {
        ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    void set_background(const std::string& colour) override {
        if (background_) LUMIVALE_FREED(brushes, ::DeleteObject(background_));
        background_ = LUMIVALE_MADE(brushes, ::CreateSolidBrush(parse_colour(colour)));
    }
    TextLabel& create_label(const LabelSetup& setup) override {
        label_ = std::make_unique<Win32Label>(hwnd_);
        label_->set_text(setup.text);
        label_->set_font(setup.family, setup.points);
        label_->set_padding(setup.pad_x, setup.pad_y);
        label_->set_colours(setup.background, setup.foreground);
        return *label_;
    }
    void layout_now() override {
        if (label_) {
            const SIZE s = label_->measure();
            ::SetWindowPos(hwnd_, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (!::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        ::InvalidateRect(hwnd_, nullptr, FALSE);
        ::UpdateWindow(hwnd_);
    }
    Size size() override {
        RECT r{};
        ::GetWindowRect(hwnd_, &r);
        return Size{r.right - r.left, r.bottom - r.top};
    }
    void move_to(int x, int y) override {
        ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HWND handle() const { return hwnd_; }

    LRESULT handle_message(UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(hwnd_, &ps);
                RECT client;
                ::GetClientRect(hwnd_, &client);
                if (background_) ::FillRect(dc, &client, background_);
                if (label_) label_->paint(dc, client);
                ::EndPaint(hwnd_, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;  // painted whole in WM_PAINT
            case WM_MOUSEACTIVATE:
                return MA_NOACTIVATE;  // a click never takes the focus from the user's work
            // The class has no CS_DBLCLKS, so the second press of a double
            // click comes as a press; a double-click message counts as one too.
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                if (label_) label_->left_press();
                return 0;
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
                if (label_) label_->right_press();
                return 0;
            case WM_DPICHANGED:
                // Size and position follow at the next layout.
                return 0;
            case WM_CLOSE:
                // Closing any window of the program (taskkill without /f)
                // ends it the way "終了" does.
                if (request_termination()) return 0;
                return ::DefWindowProcW(hwnd_, msg, wp, lp);
            default:
                return ::DefWindowProcW(hwnd_, msg, wp, lp);
        }
    }

private:
    HWND hwnd_;
    HBRUSH background_ = nullptr;
    std::unique_ptr<Win32Label> label_;
};

LRESULT CALLBACK word_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Win32WordWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        try {
            return self->handle_message(msg, wp, lp);
        } catch (...) {
            // A failing handler is abandoned; the loop goes on.
            return 0;
        }
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

std::unique_ptr<WordWindow> make_word_window(HWND owner) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = word_window_proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = WORD_CLASS;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    HWND hwnd = LUMIVALE_MADE(windows, ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WORD_CLASS,
                                                          L"Lumivale", WS_POPUP, 0, 0, 1, 1, owner, nullptr,
                                                          wc.hInstance, nullptr));
    if (!hwnd) return nullptr;
    return std::make_unique<Win32WordWindow>(hwnd);
}

HWND word_window_handle(WordWindow& window) { return static_cast<Win32WordWindow&>(window).handle(); }

}  // namespace lumivale::win32
