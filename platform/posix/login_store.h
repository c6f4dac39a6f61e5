// Open at login on freedesktop desktops: the program's own autostart entry.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folders.h"
#include "platform/login_store.h"

namespace lumivale::posix {

// `$XDG_CONFIG_HOME/autostart/lumivale.desktop`, with `~/.config` standing
// in for an unset or empty (or relative) XDG_CONFIG_HOME; nullopt when not
// even HOME is set.
std::optional<std::filesystem::path> autostart_entry_path();

// The whole text of the entry that runs `exec`, an Exec value as a desktop
// entry holds it.
std::string autostart_entry_text(const std::string& exec);

// The Exec value of a desktop entry that runs `program` (UTF-8) with no
// arguments: the path in double quotes with `"`, backquote, `$` and `\`
// escaped by a backslash, `%` doubled, and then the escapes of a string value
// applied. Throws LoginEntryError for a path no desktop entry can hold (not
// UTF-8, "=", control characters other than tab, line feed and return).
std::string desktop_exec_command(const std::string& program);
// A desktop entry's string value for `text`: backslash, line feed, tab and
// return escaped.
std::string desktop_string_value(std::string_view text);

// The one entry at `entry`. The user switches it off without deleting it
// with Hidden=true, or GNOME's session settings with
// X-GNOME-Autostart-enabled=false.
//
// Launchers look for the Exec program before they undo its escapes (gio and
// systemd's generator with `%`, the generator with `\`, dex with any), so a
// program whose path needs escapes is started through a link of its own
// whose path needs none: `<config>/Lumivale/login/lumivale-<hash of the
// path>`, beside the configuration folder that holds the entry.
class XdgAutostartStore final : public LoginStore {
public:
    // `program`: what the entry starts, the running executable unless a
    // test names another.
    explicit XdgAutostartStore(std::filesystem::path entry, std::filesystem::path program = executable_path())
        : entry_(std::move(entry)), program_(std::move(program)) {}
    // The Exec value that runs the program by its launch path.
    std::string command_for(const std::string& program) const override;
    // A file there that can be read.
    bool registered() override;
    // The Exec value of the entry's main group as written there (the first
    // one; empty when there is none).
    std::optional<std::string> registered_command() override;
    // Makes the program's link where it needs one, then writes the whole
    // entry, with `command` as its Exec value, in one replacement, creating
    // its folder (a switch-off goes with the old text); throws
    // LoginEntryError when that fails, leaving the old entry as it was.
    void register_command(const std::string& command) override;
    // Deletes the entry and, once it is gone, the program's links; a
    // failure is left to the read-back.
    void unregister() override;
    // Hidden=true or X-GNOME-Autostart-enabled=false in the main group (the
    // first of each key).
    bool switched_off() override;
    // The program's own path when it needs no escapes in Exec, else its link.
    // Throws LoginEntryError where the link's own path would need them.
    std::string launch_path(const std::string& program) const;
    // Where the links are.
    std::filesystem::path links_dir() const;

private:
    // The entry's text; nothing when it is not a file that can be read.
    std::optional<std::string> text() const;
    // Makes the link for program_ when it needs one, and removes any other.
    void link_program() const;
    void remove_links(const std::filesystem::path& keep) const;

    std::filesystem::path entry_;
    std::filesystem::path program_;
};

// The store for `entry`; null without one, where no autostart entry can be
// kept at all.
std::unique_ptr<LoginStore> autostart_store(std::optional<std::filesystem::path> entry);

}  // namespace lumivale::posix
