// The menu's open-at-login toggle: the login entry decides what it shows.
#include <exception>

#include "app/lumivale_tray.h"
#include "startup/login.h"

namespace lumivale {

void LumivaleTray::toggle_open_at_login() {
    post_to_ui([this] {
        // The opposite of what the menu showed; a refused write throws and
        // ends the step here, with nothing changed.
        set_login_at_startup(platform.login, !open_at_login.load());
        // The login entry decides, whatever the write did.
        open_at_login = read_login_at_startup(platform.login);
        try {
            _persist_settings();
        } catch (const std::exception&) {
            // The file only records the state and is never read back; the
            // mark must still follow the login entry.
        }
        _sync_ui();
    });
}

}  // namespace lumivale
