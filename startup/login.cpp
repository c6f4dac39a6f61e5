#include "startup/login.h"

#include <optional>

#include "common/types.h"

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

std::string desktop_exec_command(const std::string& program) {
    if (!is_utf8(program)) throw RegistryError("the program's path is not UTF-8");
    // The quoting of an argument, with field codes kept out...
    std::string quoted = "\"";
    for (const char c : program) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '=') throw RegistryError("an Exec program path cannot hold '='");
        if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F)
            throw RegistryError("the program's path holds a control character");
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // ...then the escapes of a string value, which readers undo first.
    std::string value;
    for (const char c : quoted) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    return value;
}

std::string login_item_command(const LoginStore& store) {
    if (store.command_form() == LoginCommandForm::desktop_exec) {
        const std::u8string path = executable_path().u8string();
        return desktop_exec_command(std::string(path.begin(), path.end()));
    }
    return login_item_command();
}

bool read_login_at_startup(LoginStore* store) {
    if (!store) return false;
    try {
        return store->value_exists(RUN_KEY, RUN_NAME);
    } catch (const RegistryError&) {
        return false;
    }
}

void set_login_at_startup(LoginStore* store, bool enabled) {
    if (!store) return;
    if (enabled) {
        if (in_temporary_folder(executable_path()))
            throw RegistryError("the program runs from the temporary folder");
        store->set_string(RUN_KEY, RUN_NAME, login_item_command(*store));
    } else {
        store->delete_value(RUN_KEY, RUN_NAME);
    }
}

bool follow_login_at_startup(LoginStore* store) {
    if (!read_login_at_startup(store)) return false;
    try {
        const std::optional<std::string> registered = store->read_string(RUN_KEY, RUN_NAME);
        if (registered && *registered != login_item_command(*store)) set_login_at_startup(store, true);
    } catch (const RegistryError&) {
        // Left as it was; it still counts as on.
    }
    return read_login_at_startup(store);
}

}  // namespace lumivale
