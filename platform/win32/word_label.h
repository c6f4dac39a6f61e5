// The word window's label: one line of text in a font scaled to the
// window's DPI, measured and painted with GDI, and the presses on it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/owned.h"
#include "platform/word_window.h"

namespace lumivale::win32 {

class Win32Label final : public TextLabel {
public:
    Win32Label(HWND hwnd, UINT dpi) : hwnd_(hwnd), dpi_(dpi) {}

    void set_text(const std::string& text) override;
    void set_font(const std::string& family, int points) override;
    void set_padding(int pad_x, int pad_y) override;
    void on_left_press(std::function<void()> handler) override { left_ = std::move(handler); }
    void on_right_press(std::function<void(ScreenPoint)> handler) override { right_ = std::move(handler); }

    void set_colours(const std::string& background, const std::string& foreground);
    HBRUSH background() const { return background_.get(); }
    COLORREF foreground() const { return foreground_; }

    void set_dpi(UINT dpi) {
        dpi_ = dpi;
        changed();
    }
    UINT dpi() const { return dpi_; }

    // The size the text takes with its padding, in the window's pixels.
    SIZE measure();
    // Whether what the label paints changed since the last call.
    bool take_changed();
    void paint(HDC dc, const RECT& client, HBRUSH background, COLORREF foreground);

    void left_press() {
        if (left_) left_();
    }
    void right_press(POINT screen) {
        if (right_) right_(ScreenPoint{screen.x, screen.y});
    }

private:
    HFONT font();
    void changed() {
        measured_ = false;
        repaint_ = true;
    }

    HWND hwnd_;
    UINT dpi_;
    OwnedMemoryDc measuring_;
    SIZE size_{0, 0};
    bool measured_ = false, repaint_ = true;
    std::wstring text_, family_;
    int points_ = 0, pad_x_ = 0, pad_y_ = 0;
    OwnedFont font_;
    UINT font_dpi_ = 0;
    OwnedBrush background_;
    COLORREF foreground_ = RGB(255, 255, 255);
    std::function<void()> left_;
    std::function<void(ScreenPoint)> right_;
};

}  // namespace lumivale::win32
