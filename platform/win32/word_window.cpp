#include "platform/win32/word_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <string>
#include <utility>

#include "platform/geometry.h"
#include "platform/win32/appbar.h"
#include "platform/win32/back_on_top.h"
#include "platform/win32/colour.h"
#include "platform/win32/front_watch.h"
#include "platform/win32/high_contrast.h"
#include "platform/win32/owned.h"
#include "platform/win32/termination.h"
#include "platform/win32/window.h"
#include "platform/win32/word_label.h"

namespace lumivale::win32 {

namespace {

constexpr wchar_t WORD_CLASS[] = L"LumivaleWord";
constexpr UINT WM_APP_PLACE = WM_APP + 1;            // place the window anew
constexpr UINT WM_APP_RAISE = WM_APP + 2;            // another window came forward: back on top if covered
constexpr UINT WM_APP_APPBAR = WORD_APPBAR_MESSAGE;  // the shell's notices to appbars
constexpr UINT_PTR RAISE_RETRY_TIMER = 1;            // the raise budget has come back: look again

class Win32WordWindow final : public ShownWordWindow, private WindowHandler {
public:
    Win32WordWindow()
        : taskbar_created_(::RegisterWindowMessageW(L"TaskbarCreated")), high_contrast_(high_contrast_on()) {}
    ~Win32WordWindow() override {
        // All of it while the window is still there.
        front_process_.stop();
        appbar_.unregister();
        hooks_.stop();
        // Its last messages find no object.
        if (hwnd_) detach_window(hwnd_.get());
        hwnd_.reset();
        background_.reset();
    }

    // False when the window cannot be made.
    bool create(HWND owner) {
        // Titled until the first word replaces the title.
        hwnd_.reset(create_window(*this, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WORD_CLASS,
                                  L"Lumivale", WS_POPUP, 0, 0, 1, 1, owner));
        if (!hwnd_) return false;
        // Run as administrator, the message filter would keep a restarted
        // shell's TaskbarCreated from this window.
        ::ChangeWindowMessageFilterEx(hwnd_.get(), taskbar_created_, MSGFLT_ALLOW, nullptr);
        const UINT dpi = ::GetDpiForWindow(hwnd_.get());
        dpi_ = dpi ? dpi : 96;
        hooks_.start(hwnd_.get(), WM_APP_RAISE);
        appbar_.register_window(hwnd_.get(), WM_APP_APPBAR);
        return true;
    }

    void set_undecorated() override {
        // WS_POPUP has no caption, frame or border; nothing is added later.
        const LONG_PTR visible = ::GetWindowLongPtrW(hwnd_.get(), GWL_STYLE) & WS_VISIBLE;
        ::SetWindowLongPtrW(hwnd_.get(), GWL_STYLE, WS_POPUP | visible);
        ::SetWindowPos(hwnd_.get(), nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    void set_topmost() override {
        ::SetWindowPos(hwnd_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    void set_background(const std::string& colour) override {
        background_.reset(::CreateSolidBrush(parse_colour(colour)));
    }
    TextLabel& create_label(const LabelSetup& setup) override {
        label_ = std::make_unique<Win32Label>(hwnd_.get(), dpi_);
        label_->set_text(setup.text);
        label_->set_font(setup.family, setup.points);
        label_->set_padding(setup.pad_x, setup.pad_y);
        label_->set_colours(setup.background, setup.foreground);
        return *label_;
    }
    Size fitted_size() override {
        if (!label_) return {};
        const SIZE s = label_->measure();
        return Size{s.cx, s.cy};
    }
    void place(int x, int y, Size size) override {
        // Size, position and the top of the topmost band in one call: the
        // shell's taskbar is topmost too and rises above the window at each
        // click on it.
        front_process_.stop();
        const bool repaint = label_ && label_->take_changed();
        const RECT rect{x, y, x + size.width, y + size.height};
        const bool visible = ::IsWindowVisible(hwnd_.get());
        // Placed again with nothing changed (a refresh places it twice) while
        // no window at all stands above it: there is nothing to do.
        RECT now{};
        if (visible && !repaint && ::GetWindowRect(hwnd_.get(), &now) && ::EqualRect(&rect, &now) &&
            !::GetWindow(hwnd_.get(), GW_HWNDPREV))
            return;
        UINT flags = SWP_NOACTIVATE;
        if (!visible) flags |= SWP_SHOWWINDOW;
        // The whole window is painted anew below; nothing old is worth copying.
        if (repaint) flags |= SWP_NOCOPYBITS;
        ::SetWindowPos(hwnd_.get(), HWND_TOPMOST, x, y, size.width, size.height, flags);
        // Painted at the loop's next pass, together with anything else
        // that asks for it by then.
        if (repaint) ::InvalidateRect(hwnd_.get(), nullptr, FALSE);
    }
    void hide() override {
        if (!::IsWindowVisible(hwnd_.get())) return;
        ::SetWindowPos(hwnd_.get(), nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Hidden for the program in front: its end is a change in front too.
        front_process_.start(hwnd_.get(), WM_APP_RAISE);
    }
    FrontState front_state() override {
        reported_ = current_front();
        return reported_;
    }
    void on_front_change(std::function<void()> handler) override { front_changed_ = std::move(handler); }
    void on_display_change(std::function<void()> handler) { place_ = std::move(handler); }

private:
    HWND handle() const override { return hwnd_.get(); }
    int raises() const override { return back_on_top_.raises(); }

    WordWindowLook look() const override {
        if (high_contrast_) return {::GetSysColorBrush(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT), dpi_};
        return {label_ ? label_->background() : background_.get(),
                label_ ? label_->foreground() : RGB(255, 255, 255), dpi_};
    }

    LRESULT handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == taskbar_created_ && taskbar_created_) {
            // The shell's taskbar is new, and above this window; the new
            // shell knows no appbar of ours.
            appbar_.shell_restarted(hwnd_.get(), WM_APP_APPBAR);
            place_soon();
            return 0;
        }
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(hwnd_.get(), &ps);
                paint(dc);
                ::EndPaint(hwnd_.get(), &ps);
                return 0;
            }
            case WM_PRINTCLIENT:
                paint(reinterpret_cast<HDC>(wp));
                return 0;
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
                if (label_) {
                    POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                    ::ClientToScreen(hwnd, &at);
                    label_->right_press(at);
                }
                return 0;
            case WM_DPICHANGED:
                // Font and spacing follow the new DPI; the placement measures
                // the window again there.
                dpi_ = LOWORD(wp) ? LOWORD(wp) : 96;
                if (label_) label_->set_dpi(dpi_);
                place_soon();
                return 0;
            case WM_DISPLAYCHANGE:
                place_soon();
                return ::DefWindowProcW(hwnd, msg, wp, lp);
            case WM_SETTINGCHANGE:
                if (wp == SPI_SETWORKAREA) place_soon();
                if (wp == SPI_SETHIGHCONTRAST) follow_colours();
                return ::DefWindowProcW(hwnd, msg, wp, lp);
            case WM_SYSCOLORCHANGE:
                follow_colours();
                return ::DefWindowProcW(hwnd, msg, wp, lp);
            case WM_APP_PLACE:
                place_pending_ = false;
                if (place_) place_();
                return 0;
            case WM_APP_RAISE:
                // What came forward may be full-screen work: the logic has
                // its say before the window puts itself back on top.
                front_may_have_changed();
                return 0;
            case WM_APP_APPBAR:
                if (wp == ABN_FULLSCREENAPP) {
                    appbar_.set_full_screen(lp != 0);
                    ::PostMessageW(hwnd_.get(), WM_APP_RAISE, 0, 0);
                } else if (wp == ABN_STATECHANGE || wp == ABN_POSCHANGED) {
                    // The taskbar began or stopped hiding, or an appbar moved.
                    place_soon();
                }
                return 0;
            case WM_TIMER:
                if (wp != RAISE_RETRY_TIMER) return ::DefWindowProcW(hwnd, msg, wp, lp);
                ::KillTimer(hwnd, RAISE_RETRY_TIMER);
                front_may_have_changed();
                return 0;
            case WM_CLOSE:
                // Closing any window of the program (taskkill without /f)
                // ends it the way "終了" does.
                if (request_termination()) return 0;
                return ::DefWindowProcW(hwnd, msg, wp, lp);
            default:
                return ::DefWindowProcW(hwnd, msg, wp, lp);
        }
    }

    void front_may_have_changed() {
        if (front_changed_ && current_front() != reported_) front_changed_();
        // Full-screen work in front has had the window hidden by then.
        back_on_top_.raise_if_covered(hwnd_.get(), RAISE_RETRY_TIMER);
    }

    FrontState current_front() const { return front_state_of(hwnd_.get(), appbar_.full_screen()); }

    // Posted, not done inside the notice: a burst of them (a new display
    // sends several) makes one placement, and none runs inside another
    // program's broadcast.
    void place_soon() {
        if (!place_pending_) place_pending_ = ::PostMessageW(hwnd_.get(), WM_APP_PLACE, 0, 0) != 0;
    }

    void follow_colours() {
        high_contrast_ = high_contrast_on();
        ::InvalidateRect(hwnd_.get(), nullptr, FALSE);
    }

    void paint(HDC dc) {
        RECT client;
        ::GetClientRect(hwnd_.get(), &client);
        const WordWindowLook colours = look();
        // The label fills the window itself.
        if (label_)
            label_->paint(dc, client, colours.background, colours.text);
        else if (colours.background)
            ::FillRect(dc, &client, colours.background);
    }

    OwnedWindow hwnd_;
    UINT taskbar_created_;
    bool high_contrast_;
    UINT dpi_ = 96;
    OwnedBrush background_;
    std::unique_ptr<Win32Label> label_;
    std::function<void()> place_;
    bool place_pending_ = false;
    ForegroundHooks hooks_;
    BackOnTop back_on_top_;
    std::function<void()> front_changed_;
    FrontState reported_;             // what front_state() last answered
    FrontProcessWait front_process_;  // the program in front while hidden for it
    NoticeAppbar appbar_;
};

}  // namespace

std::unique_ptr<WordWindow> make_word_window(HWND owner) {
    if (!register_window_class(WORD_CLASS, ::LoadCursorW(nullptr, IDC_HAND))) return nullptr;
    auto window = std::make_unique<Win32WordWindow>();
    if (!window->create(owner)) return nullptr;
    return window;
}

void on_display_change(WordWindow& window, std::function<void()> handler) {
    static_cast<Win32WordWindow&>(window).on_display_change(std::move(handler));
}

}  // namespace lumivale::win32
