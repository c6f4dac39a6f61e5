#include "startup/login.h"

#include <optional>

#include "platform/folders.h"

namespace lumivale {

std::string login_item_command() {
    // UTF-8 on every system; path::string() would use the ANSI code page on
    // Windows and lose characters outside it.
    const std::u8string path = executable_path().u8string();
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + string
    // in an optimised build.
    std::string command(1, '"');
    command.append(path.begin(), path.end());
    command += '"';
    return command;
}

std::string login_item_command(const LoginStore& store) {
    const std::u8string path = executable_path().u8string();
    return store.command_for(std::string(path.begin(), path.end()));
}

bool read_login_at_startup(LoginStore* store) {
    if (!store) return false;
    try {
        return store->registered() && !store->switched_off();
    } catch (const LoginEntryError&) {
        return false;
    }
}

void set_login_at_startup(LoginStore* store, bool enabled) {
    if (!store) return;
    if (enabled) {
        if (in_temporary_folder(executable_path()))
            throw LoginEntryError("the program runs from the temporary folder");
        store->register_command(login_item_command(*store));
    } else {
        store->unregister();
    }
}

bool follow_login_at_startup(LoginStore* store) {
    if (!read_login_at_startup(store)) return false;
    try {
        const std::optional<std::string> registered = store->registered_command();
        if (registered && *registered != login_item_command(*store)) set_login_at_startup(store, true);
    } catch (const LoginEntryError&) {
        // Left as it was; it still counts as on.
    }
    return read_login_at_startup(store);
}

}  // namespace lumivale
