// The Windows edition's adapters.
#include "platform/std_adapters.h"
#include "platform/win32/edges.h"
#include "platform/win32/text_renderer.h"
#include "platform/win32/tray.h"
#include "platform/win32/ui_loop.h"
#include "platform/win32/win32_login_store.h"

namespace lumivale {

Platform& edition_platform() {
    // Never destroyed: detached threads may use them until the process ends.
    static Platform* platform = [] {
        static win32::ShellTaskbarQuery taskbar;
        return new Platform{*new win32::Win32UiLoop(),
                            *new win32::Win32TrayFactory(),
                            *new win32::GdiplusTextRenderer(),
                            *new Win32LoginStore(),
                            &taskbar,
                            *new win32::ShellBrowser(),
                            *new win32::WinHttpClient(),
                            *new SystemClock(),
                            *new SystemRandom(),
                            *new DetachedThreads()};
    }();
    return *platform;
}

}  // namespace lumivale
