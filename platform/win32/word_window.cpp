#include "platform/win32/word_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/colour.h"
#include "platform/win32/high_contrast.h"
#include "platform/win32/owned.h"
#include "platform/win32/termination.h"
#include "platform/win32/utf.h"
#include "platform/win32/window.h"
#include "window/raise_budget.h"

namespace lumivale::win32 {

namespace {

constexpr wchar_t WORD_CLASS[] = L"LumivaleWord";
constexpr UINT WM_APP_PLACE = WM_APP + 1;  // place the window anew
constexpr UINT WM_APP_RAISE = WM_APP + 2;  // another window came forward: back on top if covered
constexpr UINT WM_APP_APPBAR = WORD_APPBAR_MESSAGE;  // the shell's notices to appbars
constexpr UINT_PTR RAISE_RETRY_TIMER = 1;  // the raise budget has come back: look again

// Which word window each foreground hook speaks for. The hook's procedure
// gets only the hook's handle.
std::mutex hooks_lock;
std::map<HWINEVENTHOOK, HWND> hooked_windows;

void CALLBACK on_foreground(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    HWND word = nullptr;
    {
        std::lock_guard lock(hooks_lock);
        const auto it = hooked_windows.find(hook);
        if (it != hooked_windows.end()) word = it->second;
    }
    // Looked at from the window's own loop, once the change has settled;
    // a menu that opens or closes counts as a change too.
    if (word) ::PostMessageW(word, WM_APP_RAISE, 0, 0);
}

// Windows that are the shell's own, not the user's work: the desktop (it
// covers the monitor) and the taskbars.
bool is_shell_window(HWND hwnd) {
    if (hwnd == ::GetShellWindow() || hwnd == ::GetDesktopWindow()) return true;
    wchar_t name[32];
    if (!::GetClassNameW(hwnd, name, 32)) return false;
    for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (::lstrcmpW(name, shell) == 0) return true;
    return false;
}

// A pop-up menu.
bool is_menu(HWND hwnd) {
    wchar_t name[8];
    return ::GetClassNameW(hwnd, name, 8) && ::lstrcmpW(name, L"#32768") == 0;
}

// The part of `hwnd` its content covers, on the screen: a framed window's
// client area (a maximized one leaves the taskbar and its own caption free),
// a pop-up's whole rectangle.
bool content_rect(HWND hwnd, RECT& out) {
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    if ((style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME)) return ::GetWindowRect(hwnd, &out) != 0;
    POINT corners[2] = {};
    RECT client;
    if (!::GetClientRect(hwnd, &client)) return false;
    corners[1] = POINT{client.right, client.bottom};
    if (::MapWindowPoints(hwnd, nullptr, corners, 2) == 0 && ::GetLastError() != 0) return false;
    out = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return true;
}

// Points and spacing are given for 96 DPI, the system's 100 %.
int scaled(int value, UINT dpi) { return ::MulDiv(value, static_cast<int>(dpi), 96); }

class Win32Label final : public TextLabel {
public:
    Win32Label(HWND hwnd, UINT dpi) : hwnd_(hwnd), dpi_(dpi) {}

    void set_text(const std::string& text) override {
        std::wstring fresh = to_utf16(text);
        if (fresh == text_) return;
        text_ = std::move(fresh);
        changed();
        // The window's text is its accessible name: a screen reader reads the word.
        ::SetWindowTextW(hwnd_, text_.c_str());
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_WINDOW, CHILDID_SELF);
    }
    void set_font(const std::string& family, int points) override {
        family_ = to_utf16(family);
        points_ = points;
        font_dpi_ = 0;  // made again at the next measuring
        changed();
    }
    void set_padding(int pad_x, int pad_y) override {
        pad_x_ = pad_x;
        pad_y_ = pad_y;
        changed();
    }
    void on_left_press(std::function<void()> handler) override { left_ = std::move(handler); }
    void on_right_press(std::function<void(ScreenPoint)> handler) override { right_ = std::move(handler); }

    void set_colours(const std::string& background, const std::string& foreground) {
        background_.reset(::CreateSolidBrush(parse_colour(background)));
        foreground_ = parse_colour(foreground);
        changed();
    }
    HBRUSH background() const { return background_.get(); }
    COLORREF foreground() const { return foreground_; }

    void set_dpi(UINT dpi) {
        dpi_ = dpi;
        changed();
    }
    UINT dpi() const { return dpi_; }

    // The font for the window's DPI: points become pixels there.
    HFONT font() {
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
    SIZE measure() {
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

    // Whether what the label paints changed since the last call.
    bool take_changed() {
        const bool was = repaint_;
        repaint_ = false;
        return was;
    }

    void paint(HDC dc, const RECT& client, HBRUSH background, COLORREF foreground) {
        if (background) ::FillRect(dc, &client, background);
        HGDIOBJ old = ::SelectObject(dc, font());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, foreground);
        const int pad_x = scaled(pad_x_, dpi_), pad_y = scaled(pad_y_, dpi_);
        RECT r{client.left + pad_x, client.top + pad_y, client.right - pad_x, client.bottom - pad_y};
        ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, old);
    }

    void left_press() {
        if (left_) left_();
    }
    void right_press(POINT screen) {
        if (right_) right_(ScreenPoint{screen.x, screen.y});
    }

private:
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

class Win32WordWindow final : public ShownWordWindow, private WindowHandler {
public:
    Win32WordWindow()
        : taskbar_created_(::RegisterWindowMessageW(L"TaskbarCreated")), high_contrast_(high_contrast_on()) {}
    ~Win32WordWindow() override {
        stop_watching_process();
        unregister_appbar();
        for (HWINEVENTHOOK hook : hooks_) {
            if (!hook) continue;
            ::UnhookWinEvent(hook);
            std::lock_guard lock(hooks_lock);
            hooked_windows.erase(hook);
        }
        // Its last messages find no object.
        if (hwnd_) detach_window(hwnd_.get());
        hwnd_.reset();
        background_.reset();
    }

    // False when the window cannot be made.
    bool create(HWND owner) {
        // Titled until the first word replaces the title.
        hwnd_.reset(create_window(*this, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WORD_CLASS, L"Lumivale",
                                  WS_POPUP, 0, 0, 1, 1, owner));
        if (!hwnd_) return false;
        // Run as administrator, the message filter would keep a restarted
        // shell's TaskbarCreated from this window.
        ::ChangeWindowMessageFilterEx(hwnd_.get(), taskbar_created_, MSGFLT_ALLOW, nullptr);
        const UINT dpi = ::GetDpiForWindow(hwnd_.get());
        dpi_ = dpi ? dpi : 96;
        hook_foreground();
        register_appbar();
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
        stop_watching_process();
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
        watch_front_process();
    }
    FrontState front_state() override {
        reported_ = current_front();
        return reported_;
    }
    void on_front_change(std::function<void()> handler) override { front_changed_ = std::move(handler); }
    void on_display_change(std::function<void()> handler) { place_ = std::move(handler); }

private:
    HWND handle() const override { return hwnd_.get(); }
    int raises() const override { return raised_; }

    WordWindowLook look() const override {
        if (high_contrast_) return {::GetSysColorBrush(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT), dpi_};
        return {label_ ? label_->background() : background_.get(), label_ ? label_->foreground() : RGB(255, 255, 255),
                dpi_};
    }

    LRESULT handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == taskbar_created_ && taskbar_created_) {
            // The shell's taskbar is new, and above this window; the new
            // shell knows no appbar of ours.
            appbar_ = false;
            appbar_full_screen_ = false;
            register_appbar();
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
                if (front_changed_ && current_front() != reported_) front_changed_();
                raise_if_covered();
                return 0;
            case WM_APP_APPBAR:
                if (wp == ABN_FULLSCREENAPP) {
                    appbar_full_screen_ = lp != 0;
                    ::PostMessageW(hwnd_.get(), WM_APP_RAISE, 0, 0);
                } else if (wp == ABN_STATECHANGE || wp == ABN_POSCHANGED) {
                    // The taskbar began or stopped hiding, or an appbar moved.
                    place_soon();
                }
                return 0;
            case WM_TIMER:
                if (wp != RAISE_RETRY_TIMER) return ::DefWindowProcW(hwnd, msg, wp, lp);
                ::KillTimer(hwnd, RAISE_RETRY_TIMER);
                if (front_changed_ && current_front() != reported_) front_changed_();
                raise_if_covered();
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

    // The shell's taskbar rises over every topmost window at each click on
    // it, and so does any topmost window that is activated. Each time a
    // window comes forward the window looks whether it is covered. The
    // closing of a menu (EVENT_SYSTEM_MENUPOPUPEND, the end of the first
    // range) is when a menu that was opened over it, often from the tray,
    // stops holding it back. The focus that moves with an activation is
    // heard too: Wine reports no change of the foreground window.
    void hook_foreground() {
        const DWORD ranges[2][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MENUPOPUPEND},
                                    {EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS}};
        for (int i = 0; i < 2; ++i) {
            hooks_[i] = ::SetWinEventHook(ranges[i][0], ranges[i][1], nullptr, on_foreground, 0, 0,
                                          WINEVENT_OUTOFCONTEXT);
            if (!hooks_[i]) continue;
            std::lock_guard lock(hooks_lock);
            hooked_windows[hooks_[i]] = hwnd_.get();
        }
    }

    // Back at the top of the topmost band when a window stands over it,
    // with no move, no resize and no focus taken; within the budget only,
    // so that a window that raises itself in turn does not fight it for
    // ever. A raise the budget refuses is tried once more when it comes
    // back: after a burst of clicks on the taskbar nothing else may come.
    // Full-screen work in front has had the window hidden by then.
    void raise_if_covered() {
        if (!::IsWindowVisible(hwnd_.get())) return;
        if (cover() != Cover::window) return;
        const auto now = RaiseBudget::Clock::now();
        if (!raises_.try_raise(now)) {
            if (const auto at = raises_.refilled_at()) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*at - now).count() + 1;
                ::SetTimer(hwnd_.get(), RAISE_RETRY_TIMER,
                           static_cast<UINT>(std::max<long long>(USER_TIMER_MINIMUM, wait)), nullptr);
            }
            return;
        }
        ::SetWindowPos(hwnd_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ++raised_;
    }

    // The user's window in front and what the shell says of full-screen work.
    FrontState current_front() const {
        FrontState state;
        HWND front = ::GetForegroundWindow();
        RECT r;
        if (front && front != hwnd_.get() && !is_menu(front) && !is_shell_window(front) &&
            ::IsWindowVisible(front) && !::IsIconic(front) && content_rect(front, r))
            state.front = ScreenRect{r.left, r.top, r.right, r.bottom};
        QUERY_USER_NOTIFICATION_STATE q{};
        if (SUCCEEDED(::SHQueryUserNotificationState(&q))) {
            state.shell_full_screen = q == QUNS_BUSY || q == QUNS_RUNNING_D3D_FULL_SCREEN;
            state.presentation = q == QUNS_PRESENTATION_MODE;
        }
        state.shell_full_screen = state.shell_full_screen || appbar_full_screen_;
        return state;
    }

    // Hidden for the program in front: its end is a change in front too,
    // heard when no notice of the shell comes (Wine sends none across
    // processes). A wait of the system's thread pool, no polling.
    void watch_front_process() {
        stop_watching_process();
        DWORD pid = 0;
        if (HWND front = ::GetForegroundWindow()) ::GetWindowThreadProcessId(front, &pid);
        if (!pid || pid == ::GetCurrentProcessId()) return;
        front_process_ = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (!front_process_) return;
        if (!::RegisterWaitForSingleObject(
                &front_wait_, front_process_,
                [](void* word, BOOLEAN) { ::PostMessageW(static_cast<HWND>(word), WM_APP_RAISE, 0, 0); },
                hwnd_.get(), INFINITE, WT_EXECUTEONLYONCE))
            front_wait_ = nullptr;
    }
    void stop_watching_process() {
        // Waits for a callback under way, so that none outlives the window.
        if (front_wait_) ::UnregisterWaitEx(front_wait_, INVALID_HANDLE_VALUE);
        front_wait_ = nullptr;
        if (front_process_) ::CloseHandle(front_process_);
        front_process_ = nullptr;
    }

    // An appbar of no size, for the shell's notice that a full-screen
    // program opens or closes. Registering reserves no room (only a
    // position set afterwards would): should a shell take some all the
    // same, the registration is withdrawn at once.
    void register_appbar() {
        if (appbar_) return;
        RECT before{}, after{};
        const bool known = ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &before, 0);
        APPBARDATA data{};
        data.cbSize = sizeof(data);
        data.hWnd = hwnd_.get();
        data.uCallbackMessage = WM_APP_APPBAR;
        appbar_ = ::SHAppBarMessage(ABM_NEW, &data) != 0;
        if (appbar_ && known && ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &after, 0) &&
            !::EqualRect(&before, &after))
            unregister_appbar();
    }
    void unregister_appbar() {
        if (!appbar_) return;
        APPBARDATA data{};
        data.cbSize = sizeof(data);
        data.hWnd = hwnd_.get();
        ::SHAppBarMessage(ABM_REMOVE, &data);
        appbar_ = false;
    }

    // What stands above this window and overlaps it: nothing, a window,
    // or an open menu, which keeps its place over it.
    enum class Cover { none, window, menu };
    Cover cover() const {
        RECT mine;
        if (!::GetWindowRect(hwnd_.get(), &mine)) return Cover::none;
        Cover found = Cover::none;
        for (HWND w = ::GetWindow(hwnd_.get(), GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
            RECT theirs, shared;
            if (!::IsWindowVisible(w) || !::GetWindowRect(w, &theirs) || !::IntersectRect(&shared, &mine, &theirs))
                continue;
            if (is_menu(w)) return Cover::menu;
            found = Cover::window;
        }
        return found;
    }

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
    HWINEVENTHOOK hooks_[2] = {nullptr, nullptr};
    RaiseBudget raises_;
    int raised_ = 0;
    std::function<void()> front_changed_;
    FrontState reported_;             // what front_state() last answered
    HANDLE front_process_ = nullptr;  // the program in front while hidden for it
    HANDLE front_wait_ = nullptr;
    bool appbar_ = false;
    bool appbar_full_screen_ = false;  // the shell's last notice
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
