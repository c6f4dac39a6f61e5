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

namespace lumivale {

// The first call builds the set and later calls return the same one. That first call changes the
// process environment for a moment, so it must come before other threads start.
Platform& edition_platform() {
    // Never destroyed: detached threads may use them until the process ends.
    static Platform* platform = [] {
        auto* ui = [] {
            // Lives until this inner lambda returns, so the variable it may set is there while the
            // loop's constructor runs and is gone afterwards. With DISPLAY=:0 and QT_QPA_PLATFORM
            // unset, it is set and then removed; a QT_QPA_PLATFORM the user chose stays untouched.
            const qt::X11PlatformChoice choice;
            return new qt::QtUiLoop();
        }();
        return new Platform{.ui = *ui,
                            .tray = *new qt::QtTrayFactory(),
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
