#include "startup/login.h"

#include <exception>

#include "app/lumivale_tray.h"

namespace lumivale {

std::string login_item_command() {
    // UTF-8 on every system; path::string() would use the ANSI code page on
    // Windows and lose characters outside it.
    const std::u8string path = executable_path().u8string();
    return "\"" + std::string(path.begin(), path.end()) + "\"";
}

bool read_login_at_startup(LoginStore& store) {
    if (!store.supported()) return false;
    try {
        return store.value_exists(RUN_KEY, RUN_NAME);
    } catch (const RegistryError&) {
        return false;
    }
}

void set_login_at_startup(LoginStore& store, bool enabled) {
    if (!store.supported()) return;
    if (enabled)
        store.set_string(RUN_KEY, RUN_NAME, login_item_command());
    else
        store.delete_value(RUN_KEY, RUN_NAME);
}

void LumivaleTray::toggle_open_at_login() {
    post_to_ui([this] {
        // The opposite of what the menu showed; a refused write throws and
        // ends the step here, with nothing changed.
        set_login_at_startup(platform.login, !open_at_login.load());
        // The registry decides, whatever the write did.
        open_at_login = read_login_at_startup(platform.login);
        try {
            _persist_settings();
        } catch (const std::exception&) {
            // The file only records the state and is never read back; the
            // mark must still follow the registry.
        }
        _sync_ui();
    });
}

}  // namespace lumivale
