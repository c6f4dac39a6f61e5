// The Linux edition's adapters.
#include "platform/curl/http.h"
#include "platform/platform.h"
#include "platform/posix/browser.h"
#include "platform/posix/login_store.h"
#include "platform/qt/desktop.h"
#include "platform/qt/platform_choice.h"
#include "platform/qt/text_renderer.h"
#include "platform/qt/tray.h"
#include "platform/qt/ui_loop.h"
#include "platform/std_adapters.h"

#include <QPoint>

namespace lumivale {

Platform& edition_platform() {
    // Never destroyed: detached threads may use them until the process ends.
    static Platform* platform = [] {
        auto* ui = [] {
            const qt::X11PlatformChoice choice;
            return new qt::QtUiLoop();
        }();
        auto* tray = new qt::QtTrayFactory();
        // Without a notification area the word window is the way to the menu.
        ui->set_right_press_extra([tray](const QPoint& where) { tray->open_menu_without_area(where); });
        return new Platform{.ui = *ui,
                            .tray = *tray,
                            .text = *new qt::QtTextRenderer(),
                            .login = posix::autostart_store(posix::autostart_entry_path()).release(),
                            .taskbar = nullptr,  // the panels are asked through `desktop`
                            .browser = *new posix::XdgBrowser(),
                            .http = *new curl::CurlHttpClient(),
                            .clock = *new SystemClock(),
                            .random = *new SystemRandom(),
                            .threads = *new DetachedThreads(),
                            .desktop = new qt::QtDesktopQuery()};
    }();
    return *platform;
}

}  // namespace lumivale
