// The Windows edition's adapters.
#include "platform/platform.h"
#include "platform/std_adapters.h"
#include "platform/win32/http.h"
#include "platform/win32/login_store.h"
#include "platform/win32/shell.h"
#include "platform/win32/text_renderer.h"
#include "platform/win32/tray.h"
#include "platform/win32/ui_loop.h"

namespace lumivale {

Platform& edition_platform() {
    // Never destroyed: detached threads may use them until the process ends.
    static Platform* platform = [] {
        return new Platform{.ui = *new win32::Win32UiLoop(),
                            .tray = *new win32::Win32TrayFactory(),
                            .text = *new win32::GdiplusTextRenderer(),
                            .login = new win32::LoginStore(),
                            .taskbar = new win32::ShellTaskbarQuery(),
                            .browser = *new win32::ShellBrowser(),
                            .http = *new win32::WinHttpClient(),
                            .clock = *new SystemClock(),
                            .random = *new SystemRandom(),
                            .threads = *new DetachedThreads(),
                            .desktop = nullptr};  // the shell's taskbar query says where the bar is
    }();
    return *platform;
}

}  // namespace lumivale
