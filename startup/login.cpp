#include "startup/login.h"

#include "app/lumivale_tray.h"

namespace lumivale {

std::string login_item_command() { return "\"" + executable_path().string() + "\""; }

bool read_login_at_startup(LoginStore& store) {
    if (!store.supported()) return false;
    return store.value_exists(RUN_KEY, RUN_NAME);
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
        set_login_at_startup(platform.login, !open_at_login.load());
        open_at_login = read_login_at_startup(platform.login);
        _persist_settings();
        _sync_ui();
    });
}

}  // namespace lumivale
