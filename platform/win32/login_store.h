// Open at login on Windows: the value RUN_NAME in the user's Run key, whose
// command the logon starts, and the record of the same name that Task
// Manager and Settings keep when the user turns the value off there.
// Through the registry functions of advapi32; text is UTF-8 on the
// program's side and UTF-16 on the registry's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/login_store.h"

namespace lumivale::win32 {

inline constexpr const char* RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RUN_NAME = "Lumivale";
// Windows' record of whether a Run value may start its program at logon: a
// value of the same name, 12 bytes of REG_BINARY. Windows keeps the Run
// value when the user turns it off there.
inline constexpr const char* STARTUP_APPROVED_KEY =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// What a record says. Windows writes 02 (or 06) and eleven zero bytes for
// an entry turned on, 03 (or 07) and the time it was turned off otherwise:
// the low bit of the first byte says off. A record of any other length is
// not recognised, and stops nothing.
enum class StartupApproval { none, enabled, disabled, unrecognised };
StartupApproval startup_approval(const std::optional<std::vector<std::uint8_t>>& record);

// Keys below HKEY_CURRENT_USER, each opened for one operation and closed
// again, never created: where the Run key is missing the entry reads off and
// cannot be written.
class LoginStore final : public lumivale::LoginStore {
public:
    // The keys and the value's name: the program's own unless a test moves
    // them below a scratch key.
    explicit LoginStore(std::string run_key = RUN_KEY, std::string approved_key = STARTUP_APPROVED_KEY,
                        std::string name = RUN_NAME);

    // The launch path in double quotes, nothing escaped (a Windows path
    // holds no double quote).
    std::string command_for(const std::string& program) const override;
    // The value, whatever its type and data.
    bool registered() override;
    // REG_SZ and REG_EXPAND_SZ data as they are (not expanded); empty for a
    // value of another type.
    std::optional<std::string> registered_command() override;
    // A REG_SZ value; then a record that says off is deleted, so that
    // Windows starts the program again (a failure there is left to the
    // read-back). Throws LoginEntryError when the Run key cannot be opened
    // for writing or the value cannot be written.
    void register_command(const std::string& command) override;
    // Deletes the value and any record of it. Throws LoginEntryError when
    // the Run key cannot be opened for writing; a failing deletion is left
    // to the read-back.
    void unregister() override;
    // A record that says off.
    bool switched_off() override;

    // The record's REG_BINARY data; nothing when it is missing or of
    // another type, and on any error.
    std::optional<std::vector<std::uint8_t>> approval_record() const;
    // The path itself below MAX_PATH characters; past it, its short (8.3)
    // form, since CreateProcessW, which starts a Run value's command at logon,
    // takes no longer program path. Throws LoginEntryError where the volume
    // keeps no short form that short.
    std::string launch_path(const std::string& program) const;

private:
    // Deletes the record; a failure is left to the read-back.
    void delete_record() const;

    std::string run_key_, approved_key_, name_;
};

}  // namespace lumivale::win32
