#include "startup/login.h"

#include <optional>

#include "common/text.h"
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
    return desktop_string_value(quoted);
}

std::string desktop_string_value(std::string_view text) {
    std::string value;
    for (const char c : text) {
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
    const std::u8string path = executable_path().u8string();
    const std::string launch = store.launch_path(std::string(path.begin(), path.end()));
    if (store.command_form() == LoginCommandForm::desktop_exec) return desktop_exec_command(launch);
    std::string command(1, '"');
    command += launch;
    command += '"';
    return command;
}

StartupApproval startup_approval(const std::optional<std::vector<std::uint8_t>>& record) {
    if (!record) return StartupApproval::none;
    if (record->size() != 12) return StartupApproval::unrecognised;
    return ((*record)[0] & 1) ? StartupApproval::disabled : StartupApproval::enabled;
}

namespace {

std::optional<std::vector<std::uint8_t>> approval_record(LoginStore& store) {
    try {
        return store.read_binary(STARTUP_APPROVED_KEY, RUN_NAME);
    } catch (const RegistryError&) {
        return std::nullopt;
    }
}

// The read-back decides whether it went.
void delete_approval_record(LoginStore& store) {
    try {
        store.delete_value(STARTUP_APPROVED_KEY, RUN_NAME);
    } catch (const RegistryError&) {
    }
}

}  // namespace

bool read_login_at_startup(LoginStore* store) {
    if (!store) return false;
    try {
        if (!store->value_exists(RUN_KEY, RUN_NAME)) return false;
    } catch (const RegistryError&) {
        return false;
    }
    return startup_approval(approval_record(*store)) != StartupApproval::disabled;
}

void set_login_at_startup(LoginStore* store, bool enabled) {
    if (!store) return;
    if (enabled) {
        if (in_temporary_folder(executable_path()))
            throw RegistryError("the program runs from the temporary folder");
        store->set_string(RUN_KEY, RUN_NAME, login_item_command(*store));
        if (startup_approval(approval_record(*store)) == StartupApproval::disabled) delete_approval_record(*store);
    } else {
        store->delete_value(RUN_KEY, RUN_NAME);
        // No record stays behind for a value that is gone.
        if (approval_record(*store)) delete_approval_record(*store);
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
