#include "platform/win32/tray.h"

#include <shellapi.h>
#include <windowsx.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/guarded.h"
#include "platform/win32/high_contrast.h"
#include "platform/win32/termination.h"
#include "platform/win32/utf.h"
#include "platform/win32/window.h"
#include "tray/icon.h"
#include "tray/names.h"

namespace lumivale::win32 {

namespace {

constexpr wchar_t TRAY_CLASS[] = L"LumivaleTray";
constexpr UINT WM_APP_NOTIFY = TRAY_NOTIFY_MESSAGE;  // from the shell
constexpr UINT WM_APP_UPDATE = WM_APP + 2;           // title or picture changed
constexpr UINT WM_APP_STOP = WM_APP + 3;
constexpr UINT WM_APP_OPEN_MENU = WM_APP + 4;  // open_menu_at: x and y in wParam and lParam
constexpr UINT ICON_ID = TRAY_ICON_ID;

// The window of the icon the shell holds, for remove_tray_icon_at_exit.
std::atomic<HWND> icon_in_shell{nullptr};

void append_items(HMENU menu, const Menu& value, std::vector<std::function<void()>>& actions) {
    UINT position = 0;
    for (const MenuItem& item : value.items) {
        if (item.separator) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ++position;
            continue;
        }
        const UINT state = item.enabled ? MF_ENABLED : MF_GRAYED;
        const std::wstring label = to_utf16(menu_item_text(item.label));
        if (item.submenu) {
            OwnedMenu sub(::CreatePopupMenu());
            append_items(sub.get(), *item.submenu, actions);
            // The menu takes the submenu: it is destroyed with it.
            if (::AppendMenuW(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(sub.get()),
                              label.c_str()))
                sub.release();
        } else {
            actions.push_back(item.action);
            ::AppendMenuW(menu, MF_STRING | state, actions.size(), label.c_str());
        }
        // Windows draws the default item in bold.
        if (item.is_default) ::SetMenuDefaultItem(menu, position, TRUE);
        ++position;
    }
}

}  // namespace

void build_popup_menu(const Menu& menu, BuiltMenu& out) {
    out.menu.reset(::CreatePopupMenu());
    out.actions.clear();
    append_items(out.menu.get(), menu, out.actions);
}

std::wstring tooltip_text(const std::string& title) { return to_utf16(title); }

namespace {

// The picture's RGBA pixels as the section's BGRA, row for row.
void copy_as_bgra(const Picture& picture, std::uint8_t* out) {
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    for (std::size_t i = 0; i < pixels && i * 4 + 3 < picture.rgba.size(); ++i) {
        out[i * 4 + 0] = picture.rgba[i * 4 + 2];
        out[i * 4 + 1] = picture.rgba[i * 4 + 1];
        out[i * 4 + 2] = picture.rgba[i * 4 + 0];
        out[i * 4 + 3] = picture.rgba[i * 4 + 3];
    }
}

}  // namespace

bool IconMaker::make_bitmaps(int width, int height) {
    colour_.reset();
    mask_.reset();
    bits_ = nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = width;
    header.bV5Height = -height;  // rows top to bottom, like the picture
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    {
        const ScreenDc screen(::GetDC(nullptr));
        colour_.reset(::CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                         &bits_, nullptr, 0));
    }
    if (!colour_) return false;
    // The alpha channel decides; the mask is only there because the call
    // needs one, and is given defined (zeroed) bits. Rows of a 1-bit
    // bitmap are padded to 16 bits.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>((width + 15) / 16 * 2) * height);
    mask_.reset(::CreateBitmap(width, height, 1, 1, zeros.data()));
    width_ = width;
    height_ = height;
    return true;
}

HICON IconMaker::make(const Picture& drawn) {
    if (drawn.width <= 0 || drawn.height <= 0) return nullptr;
    // A high-contrast theme gets the picture in its own colours.
    const Picture picture = high_contrast_on() ? in_system_colours(drawn, ICON_BACKGROUND, ICON_INK) : drawn;
    if ((!colour_ || width_ != picture.width || height_ != picture.height) &&
        !make_bitmaps(picture.width, picture.height))
        return nullptr;
    // Nothing may still be drawing into the section while it is written.
    ::GdiFlush();
    copy_as_bgra(picture, static_cast<std::uint8_t*>(bits_));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask_.get();
    info.hbmColor = colour_.get();
    // The icon gets copies of both bitmaps, so they serve the next icon too.
    return ::CreateIconIndirect(&info);
}

int small_icon_side() {
    using MonitorDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    // Loaded at first use: neither is in every system, and shcore is no
    // known DLL, so it comes from System32 only.
    static const MonitorDpi monitor_dpi = [] {
        HMODULE lib = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return lib ? reinterpret_cast<MonitorDpi>(
                         reinterpret_cast<void (*)()>(::GetProcAddress(lib, "GetDpiForMonitor")))
                   : nullptr;
    }();
    static const MetricsForDpi metrics_for_dpi = [] {
        HMODULE lib = ::GetModuleHandleW(L"user32.dll");
        return lib ? reinterpret_cast<MetricsForDpi>(
                         reinterpret_cast<void (*)()>(::GetProcAddress(lib, "GetSystemMetricsForDpi")))
                   : nullptr;
    }();
    if (monitor_dpi && metrics_for_dpi) {
        constexpr int MDT_EFFECTIVE_DPI = 0;
        const HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        UINT dpi_x = 0, dpi_y = 0;
        if (primary && SUCCEEDED(monitor_dpi(primary, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x > 0) {
            const int side = metrics_for_dpi(SM_CXSMICON, dpi_x);
            if (side > 0) return side;
        }
    }
    const int side = ::GetSystemMetrics(SM_CXSMICON);
    return side > 0 ? side : 16;
}

void remove_tray_icon_at_exit() {
    HWND window = icon_in_shell.exchange(nullptr);
    if (!window) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = ICON_ID;
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}

namespace {

class Win32TrayIcon final : public TrayIcon, private WindowHandler {
public:
    Win32TrayIcon(std::string name, const IconPictures& pictures, const std::string& title, const Menu& menu)
        : name_(to_utf16(name)), tip_(tooltip_text(title)), pictures_(pictures),
          menu_(std::make_shared<const Menu>(menu)) {}

    ~Win32TrayIcon() override { stop(); }

    // The shell is told only what differs from what it has: two words may
    // share their picture, and the tip and the picture of one tick go in
    // one update.
    void set_title(const std::string& title) override {
        std::wstring tip = tooltip_text(title);
        std::lock_guard lock(lock_);
        if (tip == tip_) return;
        tip_ = std::move(tip);
        request_update();
    }
    void set_picture(const IconPictures& pictures) override {
        std::lock_guard lock(lock_);
        if (pictures == pictures_) return;
        pictures_ = pictures;
        picture_changed_ = true;
        request_update();
    }
    void on_picture_sides_change(std::function<void()> handler) override {
        std::lock_guard lock(lock_);
        sides_changed_ = std::move(handler);
    }
    void set_menu(const Menu& menu) override {
        std::lock_guard lock(lock_);
        pending_menu_ = std::make_shared<const Menu>(menu);
    }
    void update_menu() override {
        // The next opening builds its popup from this value; an open one stays.
        std::lock_guard lock(lock_);
        if (pending_menu_) menu_ = std::move(pending_menu_);
    }
    void open_menu_at(ScreenPoint where) override {
        // The popup belongs to the tray thread, whose window it reports to.
        std::lock_guard lock(lock_);
        if (hwnd_)
            ::PostMessageW(hwnd_, WM_APP_OPEN_MENU, static_cast<WPARAM>(static_cast<std::uint32_t>(where.x)),
                           static_cast<LPARAM>(static_cast<std::uint32_t>(where.y)));
    }
    void on_activate(std::function<IconActivation()> decide) override {
        std::lock_guard lock(lock_);
        activation_ = std::move(decide);
    }

    // The shell's taskbar always has its notification area; while Explorer
    // restarts the icon is re-added as soon as it is back.
    bool in_notification_area() override { return true; }

    void run_detached() override {
        std::unique_lock lock(lock_);
        if (thread_.joinable()) return;
        thread_ = std::thread([this] { thread_main(); });
        // Returns once the icon is added (or could not be), so that stop()
        // always finds the window.
        started_cv_.wait(lock, [this] { return started_; });
    }

    void stop() override {
        HWND hwnd;
        {
            std::lock_guard lock(lock_);
            if (!thread_.joinable()) return;
            hwnd = hwnd_;
        }
        if (std::this_thread::get_id() == thread_.get_id()) {
            // From a menu action: the loop ends once the action returns.
            if (hwnd) ::PostMessageW(hwnd, WM_APP_STOP, 0, 0);
            thread_.detach();
            return;
        }
        if (hwnd) ::PostMessageW(hwnd, WM_APP_STOP, 0, 0);
        std::unique_lock lock(lock_);
        // A menu action still running (a browser starting) may hold the
        // thread; the icon is gone by then or soon after, and the process
        // does not wait longer for it.
        if (ended_cv_.wait_for(lock, std::chrono::seconds(5), [this] { return ended_; })) {
            lock.unlock();
            thread_.join();
        } else {
            thread_.detach();
        }
    }

private:
    // Tray thread: what the controller says activating the icon does.
    bool activation_opens_menu() {
        std::function<IconActivation()> decide;
        {
            std::lock_guard lock(lock_);
            decide = activation_;
        }
        return decide && guarded(decide, IconActivation::nothing) == IconActivation::open_menu;
    }

    // Called with lock_ held. One update message at a time: the tray thread
    // takes everything changed by then when it handles it.
    void request_update() {
        if (hwnd_ && !update_posted_) update_posted_ = ::PostMessageW(hwnd_, WM_APP_UPDATE, 0, 0) != 0;
    }

    NOTIFYICONDATAW base_data() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = window_.get();
        data.uID = ICON_ID;
        return data;
    }

    // Adds the icon; again after the shell has restarted.
    void add_icon() {
        NOTIFYICONDATAW data = base_data();
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
        data.uCallbackMessage = WM_APP_NOTIFY;
        data.hIcon = hicon_.get();
        {
            std::lock_guard lock(lock_);
            wcsncpy_s(data.szTip, tip_.c_str(), _TRUNCATE);
        }
        ::Shell_NotifyIconW(NIM_DELETE, &data);
        added_ = ::Shell_NotifyIconW(NIM_ADD, &data);
        if (added_) icon_in_shell = window_.get();
        sent_tip_ = added_ ? data.szTip : L"";
        data.uVersion = NOTIFYICON_VERSION_4;
        version4_ = added_ && ::Shell_NotifyIconW(NIM_SETVERSION, &data);
    }

    // The picture drawn for the side the shell shows now; while none is
    // drawn there yet (the DPI just changed), the next larger one.
    HICON make_icon_now() {
        side_ = small_icon_side();
        Picture picture;
        {
            std::lock_guard lock(lock_);
            if (const Picture* p = pictures_.for_side(side_)) picture = *p;
        }
        return maker_.make(picture);
    }

    // Tray thread: when the side the shell shows has changed, the icon is
    // made again at once and the controller asked for a picture drawn there.
    void follow_side() {
        if (removed_ || small_icon_side() == side_) return;
        {
            std::lock_guard lock(lock_);
            picture_changed_ = true;
        }
        modify_icon();
        std::function<void()> changed;
        {
            std::lock_guard lock(lock_);
            changed = sides_changed_;
        }
        if (changed) changed();
    }

    void modify_icon() {
        NOTIFYICONDATAW data = base_data();
        bool picture_changed;
        {
            std::lock_guard lock(lock_);
            update_posted_ = false;
            if (removed_) return;
            wcsncpy_s(data.szTip, tip_.c_str(), _TRUNCATE);
            picture_changed = picture_changed_;
            picture_changed_ = false;
        }
        bool icon_changed = false;
        if (picture_changed) {
            if (HICON fresh = make_icon_now()) {
                hicon_.reset(fresh);
                icon_changed = true;
            }
        }
        if (!added_) {
            add_icon();
            return;
        }
        const bool tip_changed = sent_tip_ != data.szTip;
        if (!tip_changed && !icon_changed) return;
        // NIF_SHOWTIP each time: it keeps the standard tooltip of version 4.
        data.uFlags = NIF_SHOWTIP | (tip_changed ? NIF_TIP : 0u) | (icon_changed ? NIF_ICON : 0u);
        data.hIcon = hicon_.get();
        if (::Shell_NotifyIconW(NIM_MODIFY, &data)) sent_tip_ = data.szTip;
    }

    // For good: no later update or shell restart adds it again.
    void remove_icon() {
        removed_ = true;
        HWND expected = window_.get();
        icon_in_shell.compare_exchange_strong(expected, nullptr);
        NOTIFYICONDATAW data = base_data();
        ::Shell_NotifyIconW(NIM_DELETE, &data);
        added_ = false;
    }

    void show_menu(POINT at) {
        // The menu loop dispatches what the shell sends while the menu is
        // open, a second click or key among it: one menu is enough.
        if (menu_open_) return;
        std::shared_ptr<const Menu> value;
        {
            std::lock_guard lock(lock_);
            value = menu_;
        }
        if (!value) return;
        BuiltMenu built;
        build_popup_menu(*value, built);
        // Without the foreground the menu would not close on a click elsewhere.
        ::SetForegroundWindow(window_.get());
        const UINT flags = TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY |
                           (::GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
        menu_open_ = true;
        const UINT id =
            static_cast<UINT>(::TrackPopupMenuEx(built.menu.get(), flags, at.x, at.y, window_.get(), nullptr));
        menu_open_ = false;
        ::PostMessageW(window_.get(), WM_NULL, 0, 0);
        if (id == 0) {
            // Dismissed: the keyboard goes back to the notification area,
            // where the user was, unless a click elsewhere took it already.
            if (::GetForegroundWindow() == window_.get()) {
                NOTIFYICONDATAW data = base_data();
                ::Shell_NotifyIconW(NIM_SETFOCUS, &data);
            }
            return;
        }
        if (id > built.actions.size()) return;
        const auto& action = built.actions[id - 1];
        if (!action) return;
        // The action runs here, on the tray thread; one that fails is abandoned.
        guarded(action);
    }

    LRESULT handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == taskbar_created_ && taskbar_created_) {
            if (!removed_) add_icon();
            return 0;
        }
        switch (msg) {
            case WM_APP_NOTIFY: {
                const UINT event = version4_ ? LOWORD(lp) : static_cast<UINT>(lp);
                // Version 4 reports the right click and the keyboard's menu key
                // as WM_CONTEXTMENU; older shells send the button itself. A
                // left click (NIN_SELECT) and Enter or Space on the selected
                // icon (NIN_KEYSELECT) activate the icon: the controller says
                // what that does.
                const bool context = event == WM_CONTEXTMENU || (!version4_ && event == WM_RBUTTONUP);
                const bool activated = event == NIN_SELECT || event == NIN_KEYSELECT;
                if (context || (activated && activation_opens_menu())) {
                    POINT at;
                    if (version4_) {
                        // The anchor: the pointer, or the icon itself for the keyboard.
                        at.x = GET_X_LPARAM(wp);
                        at.y = GET_Y_LPARAM(wp);
                    } else {
                        ::GetCursorPos(&at);
                    }
                    show_menu(at);
                }
                return 0;
            }
            case WM_APP_UPDATE:
                modify_icon();
                return 0;
            case WM_APP_OPEN_MENU:
                show_menu(POINT{static_cast<LONG>(static_cast<std::int32_t>(wp)),
                                static_cast<LONG>(static_cast<std::int32_t>(lp))});
                return 0;
            case WM_SYSCOLORCHANGE:
            case WM_SETTINGCHANGE:
                // The picture again, in the colours of the setting now.
                if (msg == WM_SYSCOLORCHANGE || wp == SPI_SETHIGHCONTRAST) {
                    {
                        std::lock_guard lock(lock_);
                        picture_changed_ = true;
                    }
                    modify_icon();
                }
                // A scale changed in the settings comes as a setting change
                // to windows that are not shown.
                follow_side();
                return ::DefWindowProcW(hwnd, msg, wp, lp);
            case WM_DPICHANGED:
            case WM_DISPLAYCHANGE:
                follow_side();
                return ::DefWindowProcW(hwnd, msg, wp, lp);
            case WM_APP_STOP:
                remove_icon();
                window_.reset();
                return 0;
            case WM_CLOSE:
                // taskkill without /f closes every window of the program:
                // it ends the way "終了" does, which takes the icon away.
                // Without a handler the icon goes with the window.
                if (request_termination()) return 0;
                remove_icon();
                window_.reset();
                return 0;
            case WM_DESTROY:
                ::PostQuitMessage(0);
                return 0;
            default:
                return ::DefWindowProcW(hwnd, msg, wp, lp);
        }
    }

    // No icon is left behind in the notification area.
    void end_session() override { remove_icon(); }

    void thread_main() {
        // Made below or not at all.
        register_window_class(TRAY_CLASS);
        taskbar_created_ = ::RegisterWindowMessageW(L"TaskbarCreated");
        // Top-level, never shown: the shell's TaskbarCreated broadcast does
        // not reach message-only windows.
        window_.reset(
            create_window(*this, WS_EX_TOOLWINDOW, TRAY_CLASS, name_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr));
        const HWND hwnd = window_.get();
        if (hwnd) {
            // Run as administrator, the message filter would keep a restarted
            // shell's TaskbarCreated out, and the icon would not come back.
            ::ChangeWindowMessageFilterEx(hwnd, taskbar_created_, MSGFLT_ALLOW, nullptr);
            {
                std::lock_guard lock(lock_);
                picture_changed_ = false;
            }
            hicon_.reset(make_icon_now());
            add_icon();
        }
        {
            std::lock_guard lock(lock_);
            hwnd_ = hwnd;
            started_ = true;
        }
        started_cv_.notify_all();
        if (hwnd) {
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        hicon_.reset();
        // Gone already unless the loop ended on its own; then it goes here,
        // on its thread, as it would with the thread.
        window_.reset();
        {
            std::lock_guard lock(lock_);
            hwnd_ = nullptr;
            ended_ = true;
        }
        ended_cv_.notify_all();
    }

    const std::wstring name_;
    std::mutex lock_;
    std::condition_variable started_cv_, ended_cv_;
    // Guarded by lock_:
    std::wstring tip_;
    IconPictures pictures_;
    bool picture_changed_ = false;
    std::function<void()> sides_changed_;
    std::function<IconActivation()> activation_;
    std::shared_ptr<const Menu> menu_, pending_menu_;
    HWND hwnd_ = nullptr;  // for posting from other threads
    bool update_posted_ = false;
    bool started_ = false, ended_ = false;
    // Tray thread only:
    OwnedWindow window_;
    OwnedIcon hicon_;
    IconMaker maker_;
    int side_ = 0;           // of the icon the shell was given
    std::wstring sent_tip_;  // the tip the shell holds
    UINT taskbar_created_ = 0;
    bool added_ = false, version4_ = false, removed_ = false, menu_open_ = false;

    std::thread thread_;
};

}  // namespace

std::unique_ptr<TrayIcon> Win32TrayFactory::create(const std::string& name, const IconPictures& pictures,
                                                   const std::string& title, const Menu& menu) {
    return std::make_unique<Win32TrayIcon>(name, pictures, title, menu);
}

}  // namespace lumivale::win32
