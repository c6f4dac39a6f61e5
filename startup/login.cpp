#include "startup/login.h"


namespace lumivale {

std::string login_item_command() {
    // UTF-8 on every system; path::string() would use the ANSI code page on
    // Windows and lose characters outside it.
    const std::u8string path = executable_path().u8string();
    return "\"" + std::string(path.begin(), path.end()) + "\"";
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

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
    if (enabled)
        store->set_string(RUN_KEY, RUN_NAME, login_item_command(*store));
    else
        store->delete_value(RUN_KEY, RUN_NAME);
}

}  // namespace lumivale
