// The login seam: where the entry that opens the program at login is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivale {

struct RegistryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a login entry names the program: a command line with the path in
// double quotes and nothing escaped (Windows' Run key), or the Exec value of
// a freedesktop desktop entry, quoted and escaped as those entries require.
enum class LoginCommandForm { quoted_path, desktop_exec };

// Where the login entry is kept. On Windows: values below HKEY_CURRENT_USER,
// each call opening the key for its one operation and closing it again, the
// key never created. On Linux: the program's own freedesktop autostart
// entry, the one entry the store holds; the key and the value name select
// nothing there. RegistryError is the failure of either.
class LoginStore {
public:
    virtual ~LoginStore() = default;
    virtual LoginCommandForm command_form() const { return LoginCommandForm::quoted_path; }
    // Whether the entry is there: on Windows the value, whatever its type
    // and data; on Linux the entry, unless it is switched off in itself
    // (Hidden, X-GNOME-Autostart-enabled). Any error means false.
    virtual bool value_exists(const std::string& key, const std::string& name) = 0;
    // Writes the entry: a REG_SZ value on Windows, the whole autostart entry
    // on Linux. Throws RegistryError on failure.
    virtual void set_string(const std::string& key, const std::string& name, const std::string& data) = 0;
    // Removes the entry. Windows throws RegistryError when the key cannot be
    // opened; a failing deletion is ignored on both.
    virtual void delete_value(const std::string& key, const std::string& name) = 0;
    // The data of a REG_BINARY value (Windows); nullopt when the value is
    // missing or of another type, and on any error. A store that keeps no
    // such values (Linux's) has none.
    virtual std::optional<std::vector<std::uint8_t>> read_binary(const std::string& key, const std::string& name) {
        (void)key;
        (void)name;
        return std::nullopt;
    }
    // The command the value holds, as text: empty for a value that holds no
    // text; nothing when it is missing or cannot be read (and where the store
    // cannot tell, so that what it holds is never rewritten).
    virtual std::optional<std::string> read_string(const std::string&, const std::string&) { return std::nullopt; }
    // The path by which a login starts `program` (UTF-8): the path itself,
    // or another name of the same file where what starts programs at login
    // would not find it by that path. Throws RegistryError where there is
    // no such name: the value is then never written.
    virtual std::string launch_path(const std::string& program) const { return program; }
};

}  // namespace lumivale
