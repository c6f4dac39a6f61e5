// The Linux edition's adapters.
#include "platform/curl/curl_http.h"
#include "platform/posix/browser.h"
#include "platform/posix/login_store.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_platform_choice.h"
#include "platform/qt/qt_text_renderer.h"
#include "platform/qt/qt_tray.h"
#include "platform/qt/qt_ui_loop.h"
#include "platform/std_adapters.h"

#include <QPoint>

namespace lumivale {

Platform& edition_platform() {
    // Never destroyed: detached threads may use them until the process ends.
    static Platform* platform = [] {
        auto* ui = [] {
            const X11PlatformChoice choice;
            return new QtUiLoop();
        }();
        auto* tray = new QtTrayFactory();
        // Without a notification area the word window is the way to the menu.
        ui->set_right_press_extra([tray](const QPoint& where) { tray->open_menu_without_area(where); });
        return new Platform{.ui = *ui,
                            .tray = *tray,
                            .text = *new QtTextRenderer(),
                            .login = autostart_store(autostart_entry_path()).release(),
                            .taskbar = nullptr,  // the panels are asked through `desktop`
                            .browser = *new XdgBrowser(),
                            .http = *new CurlHttpClient(),
                            .clock = *new SystemClock(),
                            .random = *new SystemRandom(),
                            .threads = *new DetachedThreads(),
                            .desktop = new QtDesktopQuery()};
    }();
    return *platform;
}

}  // namespace lumivale
