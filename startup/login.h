// Open at login: the value in the user's Run key on Windows, the program's
// autostart entry on Linux, both reached through the LoginStore.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/login_store.h"

namespace lumivale {

inline constexpr const char* RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RUN_NAME = "Lumivale";
// Windows' record of whether a Run value may start its program at logon,
// which the start-up lists of Task Manager and of Settings write: a value of
// the same name, 12 bytes of REG_BINARY. Windows keeps the Run value when
// the user turns it off there.
inline constexpr const char* STARTUP_APPROVED_KEY =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// What a record says. Windows writes 02 (or 06) and eleven zero bytes for
// an entry turned on, 03 (or 07) and the time it was turned off otherwise:
// the low bit of the first byte says off. A record of any other length is
// not recognised, and stops nothing.
enum class StartupApproval { none, enabled, disabled, unrecognised };
StartupApproval startup_approval(const std::optional<std::vector<std::uint8_t>>& record);

// The program always runs as its own executable: its full path in double
// quotes, nothing else.
std::string login_item_command();
// The Exec value of a desktop entry that runs `program` (UTF-8) with no
// arguments: the path in double quotes with `"`, backquote, `$` and `\`
// escaped by a backslash, `%` doubled, and then the escapes of a string value
// applied. Throws RegistryError for a path no desktop entry can hold (not
// UTF-8, "=", control characters other than tab, line feed and return).
std::string desktop_exec_command(const std::string& program);
// A desktop entry's string value for `text`: backslash, line feed, tab and
// return escaped.
std::string desktop_string_value(std::string_view text);
// The login command in the form `store` keeps, naming the program by the
// store's launch path.
std::string login_item_command(const LoginStore& store);
// True when the store's value_exists says so (on Windows the value, whatever
// its type and data) and no start-up approval record says off (only Windows
// keeps them); false on any error and where there is no store (null).
bool read_login_at_startup(LoginStore* store);
// Writes the entry when `enabled` and deletes a record that says off, so
// that Windows starts the program again; deletes the entry and any record
// otherwise. Throws RegistryError when the entry cannot be written or, on
// Windows, its key cannot be opened for writing, and when the program runs
// from the temporary folder (an entry there would outlive the folder); a
// failing deletion is ignored, and so is a record that cannot be deleted.
// Writes nothing where there is no store (null).
void set_login_at_startup(LoginStore* store, bool enabled);
// At start: the state, as read_login_at_startup gives it, after an entry
// that is on but names another command (the program has moved) has been
// rewritten to this program's, as turning it on would. An entry that is off
// or missing is never written, nor any from the temporary folder; a refused
// write leaves the entry as it was.
bool follow_login_at_startup(LoginStore* store);

}  // namespace lumivale
