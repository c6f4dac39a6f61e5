// The login seam: where the entry that opens the program at login is kept.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace lumivale {

// The login entry cannot be written, or no login would find the program.
struct LoginEntryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program's login entry: the command the system starts when the user
// logs in. Each edition's adapter keeps it in its system's own place and
// reads there whether the user switched it off outside the program (the
// entry kept, but not started): on Windows a value in the user's Run key,
// switched off in Task Manager or Settings; on Linux a freedesktop autostart
// entry, switched off within itself.
class LoginStore {
public:
    virtual ~LoginStore() = default;
    // The command that starts `program` (UTF-8) at login, in the form the
    // entry holds it. Throws LoginEntryError where nothing that starts
    // programs at login would find it: no entry is then written.
    virtual std::string command_for(const std::string& program) const = 0;
    // Whether there is an entry, whatever it holds. Any error means false.
    virtual bool registered() = 0;
    // The command the entry holds as text: empty when it holds none;
    // nothing when there is no entry or it cannot be read, so that what it
    // holds is never rewritten.
    virtual std::optional<std::string> registered_command() = 0;
    // Makes `command` the entry, over whatever was there, and takes back a
    // switch-off kept for it, so that the next login starts it. Throws
    // LoginEntryError when the entry cannot be written.
    virtual void register_command(const std::string& command) = 0;
    // Removes the entry and any switch-off kept for it. Throws
    // LoginEntryError where the place of entries cannot be written at all; a
    // removal that fails otherwise is left to the read-back.
    virtual void unregister() = 0;
    // Whether the user switched the entry off outside the program. Any error
    // means false.
    virtual bool switched_off() = 0;
};

}  // namespace lumivale
