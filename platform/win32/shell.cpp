#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "common/web_address.h"
#include "platform/geometry.h"
#include "platform/win32/shell.h"
#include "platform/win32/utf.h"
#include "window/taskbar.h"

namespace lumivale::win32 {

static_assert(sizeof(void*) != 8 || sizeof(APPBARDATA) == 48, "APPBARDATA is 48 bytes in a 64-bit process");
// The shell's edge code goes to the logic as it comes: the logic's names for
// the codes hold the shell's values.
static_assert(ABM_GETTASKBARPOS == 5);
static_assert(ABE_LEFT == EDGE_LEFT && ABE_TOP == EDGE_TOP && ABE_RIGHT == EDGE_RIGHT && ABE_BOTTOM == EDGE_BOTTOM);

std::uint32_t ShellTaskbarQuery::appbar_size() { return sizeof(APPBARDATA); }

AppBarAnswer ShellTaskbarQuery::query() {
    APPBARDATA data{};
    data.cbSize = sizeof(data);
    // The answer is what the structure holds afterwards, filled or not.
    ::SHAppBarMessage(ABM_GETTASKBARPOS, &data);
    AppBarAnswer answer;
    answer.left = data.rc.left;
    answer.top = data.rc.top;
    answer.right = data.rc.right;
    answer.bottom = data.rc.bottom;
    answer.edge = data.uEdge;
    // A bar that hides leaves a sliver where it is and shows thicker: where
    // it shows is worked out from its monitor, the room the other appbars
    // leave there and the monitor's DPI.
    APPBARDATA state{};
    state.cbSize = sizeof(state);
    answer.auto_hide = (::SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE) != 0;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (HMONITOR monitor = ::MonitorFromRect(&data.rc, MONITOR_DEFAULTTOPRIMARY);
        monitor && ::GetMonitorInfoW(monitor, &mi)) {
        answer.monitor = ScreenRect{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
        answer.work_area = ScreenRect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
    }
    // The taskbar's own DPI is its monitor's; the system's where it has none.
    HWND bar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    const UINT dpi = bar ? ::GetDpiForWindow(bar) : 0;
    answer.dpi = dpi ? dpi : ::GetDpiForSystem();
    return answer;
}

void ShellBrowser::open(const std::string& url) {
    if (!may_open_in_browser(url)) return;
    // The shell may hand the address to COM-based handlers: each calling
    // thread joins an apartment once.
    thread_local const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    (void)com;
    const std::wstring wide = to_utf16(url);
    // The right to come forward goes on to the browser, which otherwise may
    // only flash on the taskbar: the word window never activates, and the
    // press or the pick that got here is this process's input.
    ::AllowSetForegroundWindow(ASFW_ANY);
    ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace lumivale::win32
